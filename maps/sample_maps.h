// Main menu entry "Sample Weather Maps".
#pragma once

#include "context/program.h"

namespace talvo {

// Entered with the main menu's TitleBox and FooterBar open; returns with both closed.
void SampleMaps(Program& p);

}  // namespace talvo
