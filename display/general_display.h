// Main menu entry "General Display": the listing order, then the listing.
#pragma once

#include "context/program.h"

namespace talvo {

// Entered with the main menu's TitleBox and FooterBar open; returns with both closed.
void GeneralDisplay(Program& p);

}  // namespace talvo
