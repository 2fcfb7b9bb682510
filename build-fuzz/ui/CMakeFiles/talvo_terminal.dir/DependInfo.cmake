
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/wt/layers/ui/terminal/command.cpp" "ui/CMakeFiles/talvo_terminal.dir/terminal/command.cpp.o" "gcc" "ui/CMakeFiles/talvo_terminal.dir/terminal/command.cpp.o.d"
  "/work/wt/layers/ui/terminal/console.cpp" "ui/CMakeFiles/talvo_terminal.dir/terminal/console.cpp.o" "gcc" "ui/CMakeFiles/talvo_terminal.dir/terminal/console.cpp.o.d"
  "/work/wt/layers/ui/terminal/files.cpp" "ui/CMakeFiles/talvo_terminal.dir/terminal/files.cpp.o" "gcc" "ui/CMakeFiles/talvo_terminal.dir/terminal/files.cpp.o.d"
  "/work/wt/layers/ui/terminal/glyphs.cpp" "ui/CMakeFiles/talvo_terminal.dir/terminal/glyphs.cpp.o" "gcc" "ui/CMakeFiles/talvo_terminal.dir/terminal/glyphs.cpp.o.d"
  "/work/wt/layers/ui/terminal/keys.cpp" "ui/CMakeFiles/talvo_terminal.dir/terminal/keys.cpp.o" "gcc" "ui/CMakeFiles/talvo_terminal.dir/terminal/keys.cpp.o.d"
  "/work/wt/layers/ui/terminal/printer.cpp" "ui/CMakeFiles/talvo_terminal.dir/terminal/printer.cpp.o" "gcc" "ui/CMakeFiles/talvo_terminal.dir/terminal/printer.cpp.o.d"
  "/work/wt/layers/ui/terminal/signals.cpp" "ui/CMakeFiles/talvo_terminal.dir/terminal/signals.cpp.o" "gcc" "ui/CMakeFiles/talvo_terminal.dir/terminal/signals.cpp.o.d"
  "/work/wt/layers/ui/terminal/stderr.cpp" "ui/CMakeFiles/talvo_terminal.dir/terminal/stderr.cpp.o" "gcc" "ui/CMakeFiles/talvo_terminal.dir/terminal/stderr.cpp.o.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  "/work/wt/layers/build-fuzz/ui/CMakeFiles/talvo_ui.dir/DependInfo.cmake"
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")
