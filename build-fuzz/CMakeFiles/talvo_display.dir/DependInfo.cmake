
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/wt/layers/display/general_display.cpp" "CMakeFiles/talvo_display.dir/display/general_display.cpp.o" "gcc" "CMakeFiles/talvo_display.dir/display/general_display.cpp.o.d"
  "/work/wt/layers/display/help.cpp" "CMakeFiles/talvo_display.dir/display/help.cpp.o" "gcc" "CMakeFiles/talvo_display.dir/display/help.cpp.o.d"
  "/work/wt/layers/display/listing_browser.cpp" "CMakeFiles/talvo_display.dir/display/listing_browser.cpp.o" "gcc" "CMakeFiles/talvo_display.dir/display/listing_browser.cpp.o.d"
  "/work/wt/layers/display/sort_order_menu.cpp" "CMakeFiles/talvo_display.dir/display/sort_order_menu.cpp.o" "gcc" "CMakeFiles/talvo_display.dir/display/sort_order_menu.cpp.o.d"
  "/work/wt/layers/display/station_information.cpp" "CMakeFiles/talvo_display.dir/display/station_information.cpp.o" "gcc" "CMakeFiles/talvo_display.dir/display/station_information.cpp.o.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  "/work/wt/layers/build-fuzz/CMakeFiles/talvo_screen.dir/DependInfo.cmake"
  "/work/wt/layers/build-fuzz/CMakeFiles/talvo_data.dir/DependInfo.cmake"
  "/work/wt/layers/build-fuzz/CMakeFiles/talvo_print.dir/DependInfo.cmake"
  "/work/wt/layers/build-fuzz/ui/CMakeFiles/talvo_ui.dir/DependInfo.cmake"
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")
