#include "display/general_display.h"

#include "display/listing_browser.h"
#include "screen/sort_order_menu.h"
#include "ui/windows.h"

namespace talvo {

void GeneralDisplay(Program& p) {
  SortOrderMenu(p);  // closes the FooterBar
  if (p.SortOrder == StationOrder::None) {
    ui::CloseWindow(p, 0);  // the TitleBox
    return;
  }
  ShowListingScreen(p);  // closes the TitleBox
}

}  // namespace talvo
