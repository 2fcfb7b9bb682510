#include "app/startup.h"

#include <malloc.h>

#include "app/main_menu.h"
#include "app/opening_screens.h"
#include "data/address_file.h"
#include "data/data_file.h"
#include "data/tables.h"

namespace talvo {

int RunTalvo(Program& p) {
  p.console.ClearScreen();
  p.console.SetCursor(std::nullopt, std::nullopt, false);

  LoadDataFile(p, {.afterTrailerLines = [&] { OpeningScreens(p); }, .afterTables = [&] { LoadedScreens(p); }});
  LoadAddressFile(p);
  ClearingScreens(p);
  // What the loading read and let go (the data file's bytes as read) goes
  // back to the system: at rest the program holds its tables and no more.
  malloc_trim(0);

  FillAbbreviationTable(p);
  p.printout.FirstHeaderDone = false;

  MainMenuLoop(p);
  return 0;
}

}  // namespace talvo
