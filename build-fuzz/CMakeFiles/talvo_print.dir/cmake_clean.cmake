file(REMOVE_RECURSE
  "CMakeFiles/talvo_print.dir/print/address_list.cpp.o"
  "CMakeFiles/talvo_print.dir/print/address_list.cpp.o.d"
  "CMakeFiles/talvo_print.dir/print/listings.cpp.o"
  "CMakeFiles/talvo_print.dir/print/listings.cpp.o.d"
  "CMakeFiles/talvo_print.dir/print/page_count.cpp.o"
  "CMakeFiles/talvo_print.dir/print/page_count.cpp.o.d"
  "CMakeFiles/talvo_print.dir/print/page_layout.cpp.o"
  "CMakeFiles/talvo_print.dir/print/page_layout.cpp.o.d"
  "CMakeFiles/talvo_print.dir/print/print_listings.cpp.o"
  "CMakeFiles/talvo_print.dir/print/print_listings.cpp.o.d"
  "CMakeFiles/talvo_print.dir/print/printer_dialog.cpp.o"
  "CMakeFiles/talvo_print.dir/print/printer_dialog.cpp.o.d"
  "CMakeFiles/talvo_print.dir/print/printer_fault.cpp.o"
  "CMakeFiles/talvo_print.dir/print/printer_fault.cpp.o.d"
  "CMakeFiles/talvo_print.dir/print/transmission_details.cpp.o"
  "CMakeFiles/talvo_print.dir/print/transmission_details.cpp.o.d"
  "libtalvo_print.a"
  "libtalvo_print.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/talvo_print.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
