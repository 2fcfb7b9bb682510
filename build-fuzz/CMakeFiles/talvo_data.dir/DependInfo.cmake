
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/wt/layers/data/address_file.cpp" "CMakeFiles/talvo_data.dir/data/address_file.cpp.o" "gcc" "CMakeFiles/talvo_data.dir/data/address_file.cpp.o.d"
  "/work/wt/layers/data/data_check.cpp" "CMakeFiles/talvo_data.dir/data/data_check.cpp.o" "gcc" "CMakeFiles/talvo_data.dir/data/data_check.cpp.o.d"
  "/work/wt/layers/data/data_codec.cpp" "CMakeFiles/talvo_data.dir/data/data_codec.cpp.o" "gcc" "CMakeFiles/talvo_data.dir/data/data_codec.cpp.o.d"
  "/work/wt/layers/data/data_file.cpp" "CMakeFiles/talvo_data.dir/data/data_file.cpp.o" "gcc" "CMakeFiles/talvo_data.dir/data/data_file.cpp.o.d"
  "/work/wt/layers/data/item_reader.cpp" "CMakeFiles/talvo_data.dir/data/item_reader.cpp.o" "gcc" "CMakeFiles/talvo_data.dir/data/item_reader.cpp.o.d"
  "/work/wt/layers/data/qsort.cpp" "CMakeFiles/talvo_data.dir/data/qsort.cpp.o" "gcc" "CMakeFiles/talvo_data.dir/data/qsort.cpp.o.d"
  "/work/wt/layers/data/sort_station_table.cpp" "CMakeFiles/talvo_data.dir/data/sort_station_table.cpp.o" "gcc" "CMakeFiles/talvo_data.dir/data/sort_station_table.cpp.o.d"
  "/work/wt/layers/data/tables.cpp" "CMakeFiles/talvo_data.dir/data/tables.cpp.o" "gcc" "CMakeFiles/talvo_data.dir/data/tables.cpp.o.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  "/work/wt/layers/build-fuzz/ui/CMakeFiles/talvo_ui.dir/DependInfo.cmake"
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")
