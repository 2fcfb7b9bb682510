
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/wt/layers/data/address_file.cpp" "fuzz/CMakeFiles/talvo_fuzz_core.dir/__/data/address_file.cpp.o" "gcc" "fuzz/CMakeFiles/talvo_fuzz_core.dir/__/data/address_file.cpp.o.d"
  "/work/wt/layers/data/data_check.cpp" "fuzz/CMakeFiles/talvo_fuzz_core.dir/__/data/data_check.cpp.o" "gcc" "fuzz/CMakeFiles/talvo_fuzz_core.dir/__/data/data_check.cpp.o.d"
  "/work/wt/layers/data/data_codec.cpp" "fuzz/CMakeFiles/talvo_fuzz_core.dir/__/data/data_codec.cpp.o" "gcc" "fuzz/CMakeFiles/talvo_fuzz_core.dir/__/data/data_codec.cpp.o.d"
  "/work/wt/layers/data/data_file.cpp" "fuzz/CMakeFiles/talvo_fuzz_core.dir/__/data/data_file.cpp.o" "gcc" "fuzz/CMakeFiles/talvo_fuzz_core.dir/__/data/data_file.cpp.o.d"
  "/work/wt/layers/data/item_reader.cpp" "fuzz/CMakeFiles/talvo_fuzz_core.dir/__/data/item_reader.cpp.o" "gcc" "fuzz/CMakeFiles/talvo_fuzz_core.dir/__/data/item_reader.cpp.o.d"
  "/work/wt/layers/data/qsort.cpp" "fuzz/CMakeFiles/talvo_fuzz_core.dir/__/data/qsort.cpp.o" "gcc" "fuzz/CMakeFiles/talvo_fuzz_core.dir/__/data/qsort.cpp.o.d"
  "/work/wt/layers/data/sort_station_table.cpp" "fuzz/CMakeFiles/talvo_fuzz_core.dir/__/data/sort_station_table.cpp.o" "gcc" "fuzz/CMakeFiles/talvo_fuzz_core.dir/__/data/sort_station_table.cpp.o.d"
  "/work/wt/layers/data/tables.cpp" "fuzz/CMakeFiles/talvo_fuzz_core.dir/__/data/tables.cpp.o" "gcc" "fuzz/CMakeFiles/talvo_fuzz_core.dir/__/data/tables.cpp.o.d"
  "/work/wt/layers/print/page_layout.cpp" "fuzz/CMakeFiles/talvo_fuzz_core.dir/__/print/page_layout.cpp.o" "gcc" "fuzz/CMakeFiles/talvo_fuzz_core.dir/__/print/page_layout.cpp.o.d"
  "/work/wt/layers/ui/console.cpp" "fuzz/CMakeFiles/talvo_fuzz_core.dir/__/ui/console.cpp.o" "gcc" "fuzz/CMakeFiles/talvo_fuzz_core.dir/__/ui/console.cpp.o.d"
  "/work/wt/layers/ui/cp437.cpp" "fuzz/CMakeFiles/talvo_fuzz_core.dir/__/ui/cp437.cpp.o" "gcc" "fuzz/CMakeFiles/talvo_fuzz_core.dir/__/ui/cp437.cpp.o.d"
  "/work/wt/layers/ui/keyboard.cpp" "fuzz/CMakeFiles/talvo_fuzz_core.dir/__/ui/keyboard.cpp.o" "gcc" "fuzz/CMakeFiles/talvo_fuzz_core.dir/__/ui/keyboard.cpp.o.d"
  "/work/wt/layers/ui/memory_console.cpp" "fuzz/CMakeFiles/talvo_fuzz_core.dir/__/ui/memory_console.cpp.o" "gcc" "fuzz/CMakeFiles/talvo_fuzz_core.dir/__/ui/memory_console.cpp.o.d"
  "/work/wt/layers/ui/pc_video.cpp" "fuzz/CMakeFiles/talvo_fuzz_core.dir/__/ui/pc_video.cpp.o" "gcc" "fuzz/CMakeFiles/talvo_fuzz_core.dir/__/ui/pc_video.cpp.o.d"
  "/work/wt/layers/ui/poplist.cpp" "fuzz/CMakeFiles/talvo_fuzz_core.dir/__/ui/poplist.cpp.o" "gcc" "fuzz/CMakeFiles/talvo_fuzz_core.dir/__/ui/poplist.cpp.o.d"
  "/work/wt/layers/ui/terminal/keys.cpp" "fuzz/CMakeFiles/talvo_fuzz_core.dir/__/ui/terminal/keys.cpp.o" "gcc" "fuzz/CMakeFiles/talvo_fuzz_core.dir/__/ui/terminal/keys.cpp.o.d"
  "/work/wt/layers/ui/text_output.cpp" "fuzz/CMakeFiles/talvo_fuzz_core.dir/__/ui/text_output.cpp.o" "gcc" "fuzz/CMakeFiles/talvo_fuzz_core.dir/__/ui/text_output.cpp.o.d"
  "/work/wt/layers/ui/video_detect.cpp" "fuzz/CMakeFiles/talvo_fuzz_core.dir/__/ui/video_detect.cpp.o" "gcc" "fuzz/CMakeFiles/talvo_fuzz_core.dir/__/ui/video_detect.cpp.o.d"
  "/work/wt/layers/ui/windows.cpp" "fuzz/CMakeFiles/talvo_fuzz_core.dir/__/ui/windows.cpp.o" "gcc" "fuzz/CMakeFiles/talvo_fuzz_core.dir/__/ui/windows.cpp.o.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")
