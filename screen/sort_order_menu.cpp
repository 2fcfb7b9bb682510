#include "screen/sort_order_menu.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "screen/pieces.h"
#include "screen/sorting.h"
#include "data/sort.h"
#include "ui/cp437.h"
#include "ui/poplist.h"
#include "ui/windows.h"

namespace talvo {

namespace {

// One listing order: its keys, its name in titles and printouts, and the flag
// that says the table is in it.
struct ListingOrder {
  int16_t sortOrder;
  SortKeyColumns keys;
  std::string_view orderName;
  int16_t Program::*sortedFlag;
};

constexpr std::array<ListingOrder, 4> kOrders = {{
    {1, {34, 7, 1, 25}, "FREQUENCY (QRG) ", &Program::SortedByFrequency},
    {2, {1, 25, 34, 7}, "STATION (NAME) ", &Program::SortedByStation},
    {3, {29, 5, 1, 25}, "CALLSIGN (QRA) ", &Program::SortedByCallsign},
    {4, {26, 3, 1, 25}, "COUNTRY (QTH) ", &Program::SortedByCountry},
}};

}  // namespace

void PutTableInOrder(Program& p, int16_t sortOrder) {
  for (const ListingOrder& order : kOrders) {
    if (order.sortOrder != sortOrder) continue;
    // Sorts only when the table is not in the order yet, so OrderName keeps
    // naming the order the table is in.
    if (p.*order.sortedFlag != 1) {
      p.SortKeys = order.keys;
      p.OrderName = std::string(order.orderName);
      SortStationTable(p);
    }
    for (const ListingOrder& other : kOrders) p.*other.sortedFlag = 0;
    p.*order.sortedFlag = 1;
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
    p.SortOrder = ui::ShowMenu(p, {.title = " ◄ GENERAL DISPLAY MENU ► "_cp, .entries = entries, .pageSize = 4});
  }
  ClearRows(p, 7, 20);  // the list's box stays on the screen otherwise
  ui::CloseWindow(p, 0);  // the caller's key-hint window

  PutTableInOrder(p, p.SortOrder);
}

}  // namespace talvo
