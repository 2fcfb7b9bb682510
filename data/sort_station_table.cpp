#include <string>

#include "data/sort.h"
#include "data/tables.h"
#include "ui/keyboard.h"
#include "ui/text_output.h"
#include "ui/windows.h"

namespace talvo {

namespace {

// The whole number nearest to k - x/2, an exact half going to the even one.
int16_t ColumnLessHalf(int k, int x) {
  if (x % 2 == 0) return int16_t(k - x / 2);
  const int below = k - (x + 1) / 2;  // the two neighbours of k - x/2
  return int16_t(below % 2 == 0 ? below : below + 1);
}

void OpenProgressWindow(Program& p) {
  const int a = int(p.OrderName.size()) + 27;
  ui::OpenWindow(p, 11, ColumnLessHalf(41, a), 2, int16_t(a), 127, 2, 2, 20);
  ui::PutText(p, 12, ColumnLessHalf(43, a), " SORTING", 240);
  int textWidth = a;
  if (p.SortOrder == 3) textWidth += 1;
  // With the station order's name this puts the text right after " SORTING" too.
  if (p.SortOrder == 2 || p.SortOrder == 4 || p.ListingKind == 2) textWidth += 2;
  ui::PutText(p, 12, ColumnLessHalf(52, textWidth), " data in " + p.OrderName + "order ", 120);
}

}  // namespace

void SortStationTable(Program& p) {
  const SortKeyColumns keys = p.SortKeys;
  OpenProgressWindow(p);
  QSORT(p.StationTable, keys.primaryStart, keys.primaryLength, 1, p.StationCount);
  SortGroups(p, keys.primaryStart, keys.primaryLength, keys.secondaryStart, keys.secondaryLength);
  // A station's frequencies ascend within its country (for the country order
  // the menu asks for, not the print menu's country sort), and under each of
  // its callsigns: there the runs are lines alike in name, QTH and callsign,
  // since one station may use several callsigns.
  using C = StationColumns;
  if (p.SortOrder == 4) SortGroups(p, keys.secondaryStart, keys.secondaryLength, C::kQrgStart, C::kQrgLength);
  if (keys.primaryStart == C::kQraStart)
    SortGroups(p, C::kNameStart, C::kQraStart + C::kQraLength - C::kNameStart, C::kQrgStart, C::kQrgLength);
  ui::PauseSeconds(p, 1);
  ui::CloseWindow(p, 0);
}

}  // namespace talvo
