file(REMOVE_RECURSE
  "CMakeFiles/address_file_fuzz.dir/address_file_fuzz.cpp.o"
  "CMakeFiles/address_file_fuzz.dir/address_file_fuzz.cpp.o.d"
  "address_file_fuzz"
  "address_file_fuzz.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/address_file_fuzz.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
