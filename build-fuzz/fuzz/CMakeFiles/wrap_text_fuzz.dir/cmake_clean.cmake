file(REMOVE_RECURSE
  "CMakeFiles/wrap_text_fuzz.dir/wrap_text_fuzz.cpp.o"
  "CMakeFiles/wrap_text_fuzz.dir/wrap_text_fuzz.cpp.o.d"
  "wrap_text_fuzz"
  "wrap_text_fuzz.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/wrap_text_fuzz.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
