file(REMOVE_RECURSE
  "CMakeFiles/talvo_data.dir/data/address_file.cpp.o"
  "CMakeFiles/talvo_data.dir/data/address_file.cpp.o.d"
  "CMakeFiles/talvo_data.dir/data/data_check.cpp.o"
  "CMakeFiles/talvo_data.dir/data/data_check.cpp.o.d"
  "CMakeFiles/talvo_data.dir/data/data_codec.cpp.o"
  "CMakeFiles/talvo_data.dir/data/data_codec.cpp.o.d"
  "CMakeFiles/talvo_data.dir/data/data_file.cpp.o"
  "CMakeFiles/talvo_data.dir/data/data_file.cpp.o.d"
  "CMakeFiles/talvo_data.dir/data/item_reader.cpp.o"
  "CMakeFiles/talvo_data.dir/data/item_reader.cpp.o.d"
  "CMakeFiles/talvo_data.dir/data/qsort.cpp.o"
  "CMakeFiles/talvo_data.dir/data/qsort.cpp.o.d"
  "CMakeFiles/talvo_data.dir/data/sort_station_table.cpp.o"
  "CMakeFiles/talvo_data.dir/data/sort_station_table.cpp.o.d"
  "CMakeFiles/talvo_data.dir/data/tables.cpp.o"
  "CMakeFiles/talvo_data.dir/data/tables.cpp.o.d"
  "libtalvo_data.a"
  "libtalvo_data.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/talvo_data.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
