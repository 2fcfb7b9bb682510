
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/wt/layers/app/main.cpp" "CMakeFiles/talvo.dir/app/main.cpp.o" "gcc" "CMakeFiles/talvo.dir/app/main.cpp.o.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  "/work/wt/layers/build-fuzz/CMakeFiles/talvo_app.dir/DependInfo.cmake"
  "/work/wt/layers/build-fuzz/ui/CMakeFiles/talvo_terminal.dir/DependInfo.cmake"
  "/work/wt/layers/build-fuzz/CMakeFiles/talvo_display.dir/DependInfo.cmake"
  "/work/wt/layers/build-fuzz/CMakeFiles/talvo_print.dir/DependInfo.cmake"
  "/work/wt/layers/build-fuzz/CMakeFiles/talvo_maps.dir/DependInfo.cmake"
  "/work/wt/layers/build-fuzz/CMakeFiles/talvo_screen.dir/DependInfo.cmake"
  "/work/wt/layers/build-fuzz/CMakeFiles/talvo_data.dir/DependInfo.cmake"
  "/work/wt/layers/build-fuzz/ui/CMakeFiles/talvo_ui.dir/DependInfo.cmake"
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")
