file(REMOVE_RECURSE
  "CMakeFiles/talvo_app.dir/app/data_lookup.cpp.o"
  "CMakeFiles/talvo_app.dir/app/data_lookup.cpp.o.d"
  "CMakeFiles/talvo_app.dir/app/main_menu.cpp.o"
  "CMakeFiles/talvo_app.dir/app/main_menu.cpp.o.d"
  "CMakeFiles/talvo_app.dir/app/opening_screens.cpp.o"
  "CMakeFiles/talvo_app.dir/app/opening_screens.cpp.o.d"
  "CMakeFiles/talvo_app.dir/app/startup.cpp.o"
  "CMakeFiles/talvo_app.dir/app/startup.cpp.o.d"
  "libtalvo_app.a"
  "libtalvo_app.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/talvo_app.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
