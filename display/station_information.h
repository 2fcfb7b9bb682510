// Main menu entry "Station Information": one station at a time.
#pragma once

#include "data/program.h"

namespace talvo {

// Entered after the main menu closed its TitleBox and FooterBar.
void StationInformation(Program& p);

}  // namespace talvo
