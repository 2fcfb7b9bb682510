
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/wt/layers/print/address_list.cpp" "CMakeFiles/talvo_print.dir/print/address_list.cpp.o" "gcc" "CMakeFiles/talvo_print.dir/print/address_list.cpp.o.d"
  "/work/wt/layers/print/listings.cpp" "CMakeFiles/talvo_print.dir/print/listings.cpp.o" "gcc" "CMakeFiles/talvo_print.dir/print/listings.cpp.o.d"
  "/work/wt/layers/print/page_count.cpp" "CMakeFiles/talvo_print.dir/print/page_count.cpp.o" "gcc" "CMakeFiles/talvo_print.dir/print/page_count.cpp.o.d"
  "/work/wt/layers/print/page_layout.cpp" "CMakeFiles/talvo_print.dir/print/page_layout.cpp.o" "gcc" "CMakeFiles/talvo_print.dir/print/page_layout.cpp.o.d"
  "/work/wt/layers/print/print_listings.cpp" "CMakeFiles/talvo_print.dir/print/print_listings.cpp.o" "gcc" "CMakeFiles/talvo_print.dir/print/print_listings.cpp.o.d"
  "/work/wt/layers/print/printer_dialog.cpp" "CMakeFiles/talvo_print.dir/print/printer_dialog.cpp.o" "gcc" "CMakeFiles/talvo_print.dir/print/printer_dialog.cpp.o.d"
  "/work/wt/layers/print/printer_fault.cpp" "CMakeFiles/talvo_print.dir/print/printer_fault.cpp.o" "gcc" "CMakeFiles/talvo_print.dir/print/printer_fault.cpp.o.d"
  "/work/wt/layers/print/transmission_details.cpp" "CMakeFiles/talvo_print.dir/print/transmission_details.cpp.o" "gcc" "CMakeFiles/talvo_print.dir/print/transmission_details.cpp.o.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  "/work/wt/layers/build-fuzz/CMakeFiles/talvo_screen.dir/DependInfo.cmake"
  "/work/wt/layers/build-fuzz/CMakeFiles/talvo_data.dir/DependInfo.cmake"
  "/work/wt/layers/build-fuzz/CMakeFiles/talvo_display.dir/DependInfo.cmake"
  "/work/wt/layers/build-fuzz/ui/CMakeFiles/talvo_ui.dir/DependInfo.cmake"
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")
