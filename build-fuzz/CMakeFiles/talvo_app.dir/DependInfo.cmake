
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/wt/layers/app/data_lookup.cpp" "CMakeFiles/talvo_app.dir/app/data_lookup.cpp.o" "gcc" "CMakeFiles/talvo_app.dir/app/data_lookup.cpp.o.d"
  "/work/wt/layers/app/main_menu.cpp" "CMakeFiles/talvo_app.dir/app/main_menu.cpp.o" "gcc" "CMakeFiles/talvo_app.dir/app/main_menu.cpp.o.d"
  "/work/wt/layers/app/opening_screens.cpp" "CMakeFiles/talvo_app.dir/app/opening_screens.cpp.o" "gcc" "CMakeFiles/talvo_app.dir/app/opening_screens.cpp.o.d"
  "/work/wt/layers/app/startup.cpp" "CMakeFiles/talvo_app.dir/app/startup.cpp.o" "gcc" "CMakeFiles/talvo_app.dir/app/startup.cpp.o.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  "/work/wt/layers/build-fuzz/CMakeFiles/talvo_display.dir/DependInfo.cmake"
  "/work/wt/layers/build-fuzz/CMakeFiles/talvo_print.dir/DependInfo.cmake"
  "/work/wt/layers/build-fuzz/CMakeFiles/talvo_maps.dir/DependInfo.cmake"
  "/work/wt/layers/build-fuzz/CMakeFiles/talvo_data.dir/DependInfo.cmake"
  "/work/wt/layers/build-fuzz/CMakeFiles/talvo_screen.dir/DependInfo.cmake"
  "/work/wt/layers/build-fuzz/ui/CMakeFiles/talvo_ui.dir/DependInfo.cmake"
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")
