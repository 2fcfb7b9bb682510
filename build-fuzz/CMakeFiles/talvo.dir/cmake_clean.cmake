file(REMOVE_RECURSE
  "CMakeFiles/talvo.dir/app/main.cpp.o"
  "CMakeFiles/talvo.dir/app/main.cpp.o.d"
  "talvo"
  "talvo.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/talvo.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
