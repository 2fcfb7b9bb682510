// The help system the browser opens with F1: a small menu, then the general
// help, the station abbreviations and the ITU country codes.
#pragma once

#include "context/program.h"

namespace talvo {

// Opens the help menu and runs the help loop until Esc; returns with every
// help window closed, the mode's key-hint line back and LastKey 27.
void HelpMenu(Program& p);

// The key-hint line and the large window both general help texts share.
void ShowHelpFrame(Program& p);

}  // namespace talvo
