// Main menu entry "Station Information": one station at a time.
#pragma once

#include "data/program.h"

namespace talvo {

// Entered after the main menu closed its TitleBox and FooterBar.
void StationInformation(Program& p);

// The Station Information key-hint line on row 23.
void StationHints(Program& p);

}  // namespace talvo
