/* Where the linker puts talvo's code: what the interactive program does only
   when asked (the subcommands and the radio, printing and handing a printout
   on, the help and station screens, the maps, the tests' memory console) and
   the compiler's unlikely paths go into a section of their own after the
   rest.  The kernel maps a program's code in blocks of up to 64 kB around
   each page it runs, so code that runs at start-up and at rest, kept
   together, is what stays in memory.  Added to the default script (INSERT);
   it only moves code.  A file named here that does run at rest costs memory,
   not correctness. */
SECTIONS
{
  .text.on_request :
  {
    *(.text.unlikely .text.*_unlikely .text.unlikely.*)
    *libtalvo_onair.a:*(.text)
    *libtalvo_schedule.a:*(.text)
    *libtalvo_rig.a:*(.text)
    *libtalvo_print.a:*(.text)
    *libtalvo_maps.a:*(.text)
    *libtalvo_terminal.a:printer.cpp.o(.text)
    *libtalvo_terminal.a:command.cpp.o(.text)
    *libtalvo_display.a:station_information.cpp.o(.text)
    *libtalvo_display.a:help.cpp.o(.text)
    *libtalvo_data.a:frequency_facts.cpp.o(.text)
    *libtalvo_data.a:disk_load.cpp.o(.text)
    *libtalvo_data.a:station_names.cpp.o(.text)
    *libtalvo_ui.a:memory_console.cpp.o(.text)
  }
}
INSERT AFTER .text;
