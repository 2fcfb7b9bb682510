file(REMOVE_RECURSE
  "CMakeFiles/terminal_keys_fuzz.dir/terminal_keys_fuzz.cpp.o"
  "CMakeFiles/terminal_keys_fuzz.dir/terminal_keys_fuzz.cpp.o.d"
  "terminal_keys_fuzz"
  "terminal_keys_fuzz.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/terminal_keys_fuzz.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
