file(REMOVE_RECURSE
  "CMakeFiles/data_check_fuzz.dir/data_check_fuzz.cpp.o"
  "CMakeFiles/data_check_fuzz.dir/data_check_fuzz.cpp.o.d"
  "data_check_fuzz"
  "data_check_fuzz.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/data_check_fuzz.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
