file(REMOVE_RECURSE
  "CMakeFiles/talvo_maps.dir/maps/sample_maps.cpp.o"
  "CMakeFiles/talvo_maps.dir/maps/sample_maps.cpp.o.d"
  "libtalvo_maps.a"
  "libtalvo_maps.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/talvo_maps.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
