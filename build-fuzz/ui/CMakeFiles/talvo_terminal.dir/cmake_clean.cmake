file(REMOVE_RECURSE
  "CMakeFiles/talvo_terminal.dir/terminal/command.cpp.o"
  "CMakeFiles/talvo_terminal.dir/terminal/command.cpp.o.d"
  "CMakeFiles/talvo_terminal.dir/terminal/console.cpp.o"
  "CMakeFiles/talvo_terminal.dir/terminal/console.cpp.o.d"
  "CMakeFiles/talvo_terminal.dir/terminal/files.cpp.o"
  "CMakeFiles/talvo_terminal.dir/terminal/files.cpp.o.d"
  "CMakeFiles/talvo_terminal.dir/terminal/glyphs.cpp.o"
  "CMakeFiles/talvo_terminal.dir/terminal/glyphs.cpp.o.d"
  "CMakeFiles/talvo_terminal.dir/terminal/keys.cpp.o"
  "CMakeFiles/talvo_terminal.dir/terminal/keys.cpp.o.d"
  "CMakeFiles/talvo_terminal.dir/terminal/printer.cpp.o"
  "CMakeFiles/talvo_terminal.dir/terminal/printer.cpp.o.d"
  "CMakeFiles/talvo_terminal.dir/terminal/signals.cpp.o"
  "CMakeFiles/talvo_terminal.dir/terminal/signals.cpp.o.d"
  "CMakeFiles/talvo_terminal.dir/terminal/stderr.cpp.o"
  "CMakeFiles/talvo_terminal.dir/terminal/stderr.cpp.o.d"
  "libtalvo_terminal.a"
  "libtalvo_terminal.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/talvo_terminal.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
