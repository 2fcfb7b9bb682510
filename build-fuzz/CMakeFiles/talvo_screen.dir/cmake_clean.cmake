file(REMOVE_RECURSE
  "CMakeFiles/talvo_screen.dir/screen/pieces.cpp.o"
  "CMakeFiles/talvo_screen.dir/screen/pieces.cpp.o.d"
  "libtalvo_screen.a"
  "libtalvo_screen.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/talvo_screen.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
