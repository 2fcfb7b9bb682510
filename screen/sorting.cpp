#include "screen/sorting.h"

#include <string>

#include "screen/pieces.h"
#include "ui/keyboard.h"
#include "ui/text_output.h"
#include "ui/windows.h"

namespace talvo {

namespace {

void OpenProgressWindow(Program& p) {
  const int a = int(p.OrderName.size()) + 27;
  ui::OpenWindow(p, ProgressWindow(11, CenterColumn(41, a), int16_t(a)));
  ui::PutText(p, 12, CenterColumn(43, a), " SORTING", ui::Attr::Busy);
  int textWidth = a;
  if (p.SortOrder == StationOrder::Callsign) textWidth += 1;
  // With the station order's name this puts the text right after " SORTING" too.
  if (p.SortOrder == StationOrder::Station || p.SortOrder == StationOrder::Country ||
      p.ListingKind == PrintedListing::CountryList)
    textWidth += 2;
  ui::PutText(p, 12, CenterColumn(52, textWidth), " data in " + p.OrderName + "order ", ui::Attr::Message);
}

}  // namespace

void SortStationTable(Program& p) {
  OpenProgressWindow(p);
  // A station's frequencies ascend within its country for the country order
  // the menu asks for, not for the print menu's country sort.
  OrderStationTable(p, p.SortKeys, p.SortOrder == StationOrder::Country);
  ui::PauseSeconds(p, 1);
  ui::CloseWindow(p, 0);
}

}  // namespace talvo
