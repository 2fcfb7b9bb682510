// What the user sees while the data file loads: the three screen points of
// the start-up sequence.
#pragma once

#include "context/program.h"

namespace talvo {

// After the first pass: base window, title box for two seconds, banner bar
// and the "ONE MOMENT" window.
void OpeningScreens(Program& p);

// After the second pass: the "FINISHED" window replaces banner and loading window.
void LoadedScreens(Program& p);

// After the file is closed: the work area is left blank inside the base window.
void ClearingScreens(Program& p);

}  // namespace talvo
