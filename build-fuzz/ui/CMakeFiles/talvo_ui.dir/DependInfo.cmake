
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/wt/layers/ui/console.cpp" "ui/CMakeFiles/talvo_ui.dir/console.cpp.o" "gcc" "ui/CMakeFiles/talvo_ui.dir/console.cpp.o.d"
  "/work/wt/layers/ui/cp437.cpp" "ui/CMakeFiles/talvo_ui.dir/cp437.cpp.o" "gcc" "ui/CMakeFiles/talvo_ui.dir/cp437.cpp.o.d"
  "/work/wt/layers/ui/keyboard.cpp" "ui/CMakeFiles/talvo_ui.dir/keyboard.cpp.o" "gcc" "ui/CMakeFiles/talvo_ui.dir/keyboard.cpp.o.d"
  "/work/wt/layers/ui/memory_console.cpp" "ui/CMakeFiles/talvo_ui.dir/memory_console.cpp.o" "gcc" "ui/CMakeFiles/talvo_ui.dir/memory_console.cpp.o.d"
  "/work/wt/layers/ui/pc_video.cpp" "ui/CMakeFiles/talvo_ui.dir/pc_video.cpp.o" "gcc" "ui/CMakeFiles/talvo_ui.dir/pc_video.cpp.o.d"
  "/work/wt/layers/ui/poplist.cpp" "ui/CMakeFiles/talvo_ui.dir/poplist.cpp.o" "gcc" "ui/CMakeFiles/talvo_ui.dir/poplist.cpp.o.d"
  "/work/wt/layers/ui/text_output.cpp" "ui/CMakeFiles/talvo_ui.dir/text_output.cpp.o" "gcc" "ui/CMakeFiles/talvo_ui.dir/text_output.cpp.o.d"
  "/work/wt/layers/ui/video_detect.cpp" "ui/CMakeFiles/talvo_ui.dir/video_detect.cpp.o" "gcc" "ui/CMakeFiles/talvo_ui.dir/video_detect.cpp.o.d"
  "/work/wt/layers/ui/windows.cpp" "ui/CMakeFiles/talvo_ui.dir/windows.cpp.o" "gcc" "ui/CMakeFiles/talvo_ui.dir/windows.cpp.o.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")
