file(REMOVE_RECURSE
  "CMakeFiles/talvo_display.dir/display/general_display.cpp.o"
  "CMakeFiles/talvo_display.dir/display/general_display.cpp.o.d"
  "CMakeFiles/talvo_display.dir/display/help.cpp.o"
  "CMakeFiles/talvo_display.dir/display/help.cpp.o.d"
  "CMakeFiles/talvo_display.dir/display/listing_browser.cpp.o"
  "CMakeFiles/talvo_display.dir/display/listing_browser.cpp.o.d"
  "CMakeFiles/talvo_display.dir/display/sort_order_menu.cpp.o"
  "CMakeFiles/talvo_display.dir/display/sort_order_menu.cpp.o.d"
  "CMakeFiles/talvo_display.dir/display/station_information.cpp.o"
  "CMakeFiles/talvo_display.dir/display/station_information.cpp.o.d"
  "libtalvo_display.a"
  "libtalvo_display.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/talvo_display.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
