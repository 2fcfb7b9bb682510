// Main menu entry "Print Listings".
#pragma once

#include "context/program.h"

namespace talvo {

// Entered with the main menu's TitleBox and FooterBar open; returns with both closed.
void PrintListings(Program& p);

}  // namespace talvo
