file(REMOVE_RECURSE
  "CMakeFiles/talvo_ui.dir/console.cpp.o"
  "CMakeFiles/talvo_ui.dir/console.cpp.o.d"
  "CMakeFiles/talvo_ui.dir/cp437.cpp.o"
  "CMakeFiles/talvo_ui.dir/cp437.cpp.o.d"
  "CMakeFiles/talvo_ui.dir/keyboard.cpp.o"
  "CMakeFiles/talvo_ui.dir/keyboard.cpp.o.d"
  "CMakeFiles/talvo_ui.dir/memory_console.cpp.o"
  "CMakeFiles/talvo_ui.dir/memory_console.cpp.o.d"
  "CMakeFiles/talvo_ui.dir/pc_video.cpp.o"
  "CMakeFiles/talvo_ui.dir/pc_video.cpp.o.d"
  "CMakeFiles/talvo_ui.dir/poplist.cpp.o"
  "CMakeFiles/talvo_ui.dir/poplist.cpp.o.d"
  "CMakeFiles/talvo_ui.dir/text_output.cpp.o"
  "CMakeFiles/talvo_ui.dir/text_output.cpp.o.d"
  "CMakeFiles/talvo_ui.dir/video_detect.cpp.o"
  "CMakeFiles/talvo_ui.dir/video_detect.cpp.o.d"
  "CMakeFiles/talvo_ui.dir/windows.cpp.o"
  "CMakeFiles/talvo_ui.dir/windows.cpp.o.d"
  "libtalvo_ui.a"
  "libtalvo_ui.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/talvo_ui.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
