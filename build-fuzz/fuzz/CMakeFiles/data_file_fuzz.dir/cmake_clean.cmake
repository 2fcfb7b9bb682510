file(REMOVE_RECURSE
  "CMakeFiles/data_file_fuzz.dir/data_file_fuzz.cpp.o"
  "CMakeFiles/data_file_fuzz.dir/data_file_fuzz.cpp.o.d"
  "data_file_fuzz"
  "data_file_fuzz.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/data_file_fuzz.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
