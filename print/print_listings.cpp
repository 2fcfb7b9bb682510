#include "print/print_listings.h"

#include "ui/windows.h"

namespace talvo {

// The print menu is not built yet: the entry goes straight back, closing what
// the main menu left open for it.
void PrintListings(Program& p) {
  ui::CloseWindow(p, 0);  // the FooterBar
  ui::CloseWindow(p, 0);  // the TitleBox
}

}  // namespace talvo
