// The program's run from start-up to the closing screen.
#pragma once

#include "context/program.h"

namespace talvo {

// Prepares the screen, loads the data file in its two passes under the opening
// and loading screens and runs the main menu loop.  Gives the exit status.
int RunTalvo(Program& p);

}  // namespace talvo
