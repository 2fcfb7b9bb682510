// The hub: the main menu loop and the closing screen that ends the run.
#pragma once

#include "context/program.h"

namespace talvo {

// Shows the main menu and runs the chosen entries until End Program or Esc,
// then the closing screen.  Returns when the program is to end.
void MainMenuLoop(Program& p);

// The closing screen: caption and banner for 3 to 7 seconds, then a blank
// light grey screen with the cursor shown at row 1, column 1.
void ClosingScreen(Program& p);

}  // namespace talvo
