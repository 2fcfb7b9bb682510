#include "screen/sort_order_menu.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "screen/pieces.h"
#include "screen/sorting.h"
#include "data/sort.h"
#include "data/tables.h"
#include "ui/cp437.h"
#include "ui/poplist.h"
#include "ui/windows.h"

namespace talvo {

namespace {

using C = StationColumns;

// One listing order: its keys, its name in titles and printouts, and the flag
// that says the table is in it.
struct ListingOrder {
  StationOrder sortOrder;
  SortKeyColumns keys;
  std::string_view orderName;
  bool Program::*sortedFlag;
};

constexpr std::array<ListingOrder, 4> kOrders = {{
    {StationOrder::Frequency, {C::kQrgStart, C::kQrgLength, C::kNameStart, C::kNameLength}, "FREQUENCY (QRG) ",
     &Program::SortedByFrequency},
    {StationOrder::Station, {C::kNameStart, C::kNameLength, C::kQrgStart, C::kQrgLength}, "STATION (NAME) ",
     &Program::SortedByStation},
    {StationOrder::Callsign, {C::kQraStart, C::kQraLength, C::kNameStart, C::kNameLength}, "CALLSIGN (QRA) ",
     &Program::SortedByCallsign},
    {StationOrder::Country, {C::kQthStart, C::kQthLength, C::kNameStart, C::kNameLength}, "COUNTRY (QTH) ",
     &Program::SortedByCountry},
}};

}  // namespace

void PutTableInOrder(Program& p, StationOrder sortOrder) {
  for (const ListingOrder& order : kOrders) {
    if (order.sortOrder != sortOrder) continue;
    // Sorts only when the table is not in the order yet, so OrderName keeps
    // naming the order the table is in.
    if (!(p.*order.sortedFlag)) {
      p.SortKeys = order.keys;
      p.OrderName = std::string(order.orderName);
      SortStationTable(p);
    }
    for (const ListingOrder& other : kOrders) p.*other.sortedFlag = false;
    p.*order.sortedFlag = true;
  }
}

void SortOrderMenu(Program& p) {
  {
    const std::vector<std::string> entries = {
        std::string(" Listing sorted by: FREQUENCY "_cp),
        std::string("          -         STATION   "_cp),
        std::string("          -         CALLSIGN  "_cp),
        std::string("          -         COUNTRY   "_cp),
    };
    p.SortOrder =
        StationOrder(ui::ShowMenu(p, {.title = " ◄ GENERAL DISPLAY MENU ► "_cp, .entries = entries, .pageSize = 4}));
  }
  ClearRows(p, 7, 20);  // the list's box stays on the screen otherwise
  ui::CloseWindow(p, 0);  // the caller's key-hint window

  PutTableInOrder(p, p.SortOrder);
}

}  // namespace talvo
