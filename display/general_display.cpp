#include "display/general_display.h"

#include "ui/windows.h"

namespace talvo {

// The sort-order menu and the listing browser are not built yet: the entry
// goes straight back, closing what the main menu left open for it.
void GeneralDisplay(Program& p) {
  ui::CloseWindow(p, 0);  // the FooterBar
  ui::CloseWindow(p, 0);  // the TitleBox
}

}  // namespace talvo
