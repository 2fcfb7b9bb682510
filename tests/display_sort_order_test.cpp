// The sort-order menu of General Display and the orders it puts the listing in.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "screen/pieces.h"
#include "app/startup.h"
#include "app_test_support.h"
#include "data/data_file.h"
#include "data/tables.h"
#include "display/general_display.h"
#include "screen/sort_order_menu.h"
#include "tests/fixtures/station_fixture.h"
#include "ui/keyboard.h"
#include "ui/memory_console.h"
#include "ui/windows.h"

namespace talvo {
namespace {

using testing::Repeat;
using testing::EveryTick;
using testing::Snapshot;
using ui::MemoryConsole;

constexpr TableSizes kSizes = testing::kFixtureSizes;

std::string Down() { return MemoryConsole::Extended(ui::kKeyDown); }

// The attributes of some cells, taken the first time the clock passes `at`.
struct AttributesAt {
  AttributesAt(MemoryConsole& mem, double at, std::vector<std::pair<int, int>> cells)
      : watch(mem, [this, &mem, at, cells] {
          if (seen.empty() && mem.Seconds() >= at)
            for (auto [row, column] : cells) seen.push_back(mem.Attribute(row, column));
        }) {}
  std::vector<int> seen;
  EveryTick watch;
};

// Columns 1-50 of every StationTable entry: its place in the order, whatever
// the Pw rule wrote into columns 51-52.
std::vector<std::string> Placing(const Program& p) {
  std::vector<std::string> placing;
  for (const std::string& line : p.StationTable) placing.emplace_back(Field(line, 1, 50));
  return placing;
}

// A program with the fixture's station lines in the table, in data-file
// (frequency) order, as the main menu loop leaves it on its first pass.
struct MenuTest {
  MenuTest() : program(std::make_unique<MemoryConsole>(), kSizes), mem(program.ConsoleAs<MemoryConsole>()) {
    testing::LoadFixture(program);
    program.SortedByFrequency = 1;
    program.MainChoice = MainMenuEntry::GeneralDisplay;
    BaseWindow(program);
  }
  // One pass of the main menu loop that chooses General Display.
  void GeneralDisplayPass() {
    TitleBox(program);
    FooterBar(program);
    MainMenuHints(program);
    ClearRows(program, 7, 20);
    GeneralDisplay(program);
  }
  Program program;
  MemoryConsole& mem;
};

TEST(SortOrderMenu, IsCentredWithItsTitleAndFourEntriesOverTheMainMenuHints) {
  MenuTest t;
  Snapshot menu(t.mem, 4.0);
  // Title, FREQUENCY (highlighted), STATION, frame.
  AttributesAt colours(t.mem, 4.0, {{10, 26}, {12, 26}, {13, 26}, {9, 25}});
  t.mem.TypeAt(5.0, "\x1b");
  t.GeneralDisplayPass();
  ASSERT_TRUE(menu.Taken());

  EXPECT_EQ(menu.Text(9, 25, 32), "╒" + Repeat("═", 30) + "╕");
  EXPECT_EQ(menu.Text(10, 25, 32), "│   ◄ GENERAL DISPLAY MENU ►   │");
  EXPECT_EQ(menu.Text(11, 25, 32), "│" + Repeat("═", 30) + "│");
  EXPECT_EQ(menu.Text(12, 25, 32), "│ Listing sorted by: FREQUENCY │");
  EXPECT_EQ(menu.Text(13, 25, 32), "│          -         STATION   │");
  EXPECT_EQ(menu.Text(14, 25, 32), "│          -         CALLSIGN  │");
  EXPECT_EQ(menu.Text(15, 25, 32), "│          -         COUNTRY   │");
  EXPECT_EQ(menu.Text(16, 25, 32), "╘" + Repeat("═", 30) + "╛");
  EXPECT_EQ(menu.Text(8, 25, 32), std::string(32, ' '));
  EXPECT_EQ(menu.Text(17, 25, 32), std::string(32, ' '));
  EXPECT_EQ(menu.Text(23, 19, 44), "Use ↑ and ↓ keys to select and press <Enter>");
  EXPECT_EQ(menu.Text(3, 20, 41), " TALVO v1.2 - Facsimile Weather Stations ");

  EXPECT_EQ(colours.seen, (std::vector<int>{127, 112, 15, 15}));
}

// Whether the table is in an order: by the order's keys, the station name
// coming second (and the frequency third for the country order).
using Before = std::function<bool(const std::string&, const std::string&)>;
Before ByColumns(std::vector<std::pair<int, int>> keys) {
  return [keys](const std::string& a, const std::string& b) {
    for (auto [start, length] : keys) {
      const auto ka = Field(a, start, length), kb = Field(b, start, length);
      if (ka != kb) return ka < kb;
    }
    return false;
  };
}

bool InOrder(const Program& p, const Before& before) {
  return std::is_sorted(p.StationTable.begin() + 1, p.StationTable.end(), before);
}

// The order flags: frequency, station, callsign, country.
std::vector<int16_t> Flags(const Program& p) {
  return {p.SortedByFrequency, p.SortedByStation, p.SortedByCallsign, p.SortedByCountry};
}

// The orders one after another on one program: the table sorts only when it
// is not in the chosen order yet, and the menu opens on FREQUENCY every time.
TEST(SortOrderMenu, SortsOnlyIntoAnOrderTheTableIsNotInAndNamesIt) {
  struct Step {
    const char* choice;
    int downs;  // -1: Esc
    int16_t sortOrder;
    bool sorts;
    std::string orderName;
    Before order;
  };
  const Before byFrequency = ByColumns({{34, 7}, {1, 25}});
  const Before byCountry = ByColumns({{26, 3}, {1, 25}, {34, 7}});
  const Before byStation = ByColumns({{1, 25}, {34, 7}});
  const Before byCallsign = ByColumns({{29, 5}, {1, 25}, {34, 7}});
  const std::vector<Step> steps = {
      {"FREQUENCY right after start-up", 0, 1, false, "FREQUENCY (QRG) ", byFrequency},
      {"COUNTRY", 3, 4, true, "COUNTRY (QTH) ", byCountry},
      {"COUNTRY again", 3, 4, false, "COUNTRY (QTH) ", byCountry},
      {"FREQUENCY after COUNTRY", 0, 1, true, "FREQUENCY (QRG) ", byFrequency},
      {"STATION", 1, 2, true, "STATION (NAME) ", byStation},
      {"STATION again", 1, 2, false, "STATION (NAME) ", byStation},
      {"CALLSIGN", 2, 3, true, "CALLSIGN (QRA) ", byCallsign},
      {"Esc", -1, 0, false, "CALLSIGN (QRA) ", byCallsign},
      {"CALLSIGN after Esc", 2, 3, false, "CALLSIGN (QRA) ", byCallsign},
      {"COUNTRY after CALLSIGN", 3, 4, true, "COUNTRY (QTH) ", byCountry},
      {"FREQUENCY after COUNTRY", 0, 1, true, "FREQUENCY (QRG) ", byFrequency},
  };

  MenuTest t;
  Program& p = t.program;
  ASSERT_TRUE(InOrder(p, byFrequency));
  double at = 0;
  for (const Step& step : steps) {
    at += 100;
    for (int i = 0; i < step.downs; ++i) t.mem.TypeAt(at, Down());
    t.mem.TypeAt(at, step.downs < 0 ? "\x1b" : "\r");
    if (step.downs >= 0) t.mem.TypeAt(at + 10, " ");  // leaves the listing

    AttributesAt menu(t.mem, at - 1, {{12, 26}, {13, 26}});
    Snapshot listing(t.mem, at + 5);
    bool sortingShown = false;
    EveryTick watch(t.mem, [&] { sortingShown = sortingShown || t.mem.Text(12, 22, 8) == " SORTING"; });
    const std::vector<std::string> before = Placing(p);
    const std::vector<int16_t> flagsBefore = Flags(p);

    t.GeneralDisplayPass();

    SCOPED_TRACE(step.choice);
    EXPECT_EQ(menu.seen, (std::vector<int>{112, 15})) << "FREQUENCY is the selected entry";
    EXPECT_EQ(p.SortOrder, StationOrder(step.sortOrder));
    EXPECT_EQ(sortingShown, step.sorts);
    EXPECT_EQ(Placing(p) != before, step.sorts);
    EXPECT_EQ(p.OrderName, step.orderName);
    EXPECT_TRUE(InOrder(p, step.order));
    std::vector<int16_t> expected(4, 0);
    if (step.sortOrder == 0)
      expected = flagsBefore;  // Esc leaves the flags as they were
    else
      expected[step.sortOrder - 1] = 1;
    EXPECT_EQ(Flags(p), expected);

    if (step.downs >= 0) {
      ASSERT_TRUE(listing.Taken());
      const std::string title = " Listing sorted by " + step.orderName;
      EXPECT_EQ(listing.Text(2, CenterColumn(41, int(title.size())), int(title.size())), title);
    }
    EXPECT_EQ(ui::OpenWindowCount(p), 1) << "only the base window is left open";
    for (int row = 7; row <= 20; ++row) EXPECT_EQ(t.mem.Text(row, 3, 76), std::string(76, ' ')) << row;
  }
}

// A data file whose end marker has an unknown callsign and a name that sorts
// first: every order, browsed from the first line to the last one by one,
// lists each real line exactly once and never the marker, and FREQUENCY
// gives the stored order back.
TEST(SortOrderMenu, EveryOrderListsEachRealLineOnceAndNeverTheEndMarker) {
  std::vector<std::string> plain = fixture::StationFixture(kSizes.stations, kSizes.details);
  std::string& marker = plain[std::size_t(kSizes.stations - 1)];
  marker.replace(0, 25, testing::Padded("-", 25));
  marker.replace(28, 5, "-----");
  MenuTest t;
  Program& p = t.program;
  t.mem.AddFile(kDataFileName, testing::ScrambledFile(plain));
  p.ScrambleKey = FormScrambleKey();
  LoadTables(p);
  ASSERT_EQ(p.StationTable[std::size_t(p.StationCount)], marker);

  // QRA and QRG as a listing row shows them.
  auto shown = [](std::string_view line) {
    return std::string(Field(line, 29, 5)) + " │ " + std::string(Field(line, 34, 7));
  };
  std::multiset<std::string> real;
  for (int i = 1; i < p.StationCount; ++i) real.insert(shown(plain[std::size_t(i - 1)]));
  const std::string markerRow = shown(marker);
  ASSERT_EQ(real.count(markerRow), 0u);

  const int shownCount = p.StationCount - 1, downs = shownCount - 13;
  double at = 100;
  for (const auto& [name, menuDowns] : {std::pair{"STATION", 1}, std::pair{"CALLSIGN", 2}, std::pair{"COUNTRY", 3},
                                        std::pair{"FREQUENCY", 0}}) {
    for (int i = 0; i < menuDowns; ++i) t.mem.TypeAt(at, Down());
    t.mem.TypeAt(at, "\r");
    // The first page, then the line each ↓ brings onto the bottom row.
    const double first = at + 10;
    for (int i = 1; i <= downs + 1; ++i) t.mem.TypeAt(first + 10 * i, Down());
    const double end = first + 10 * (downs + 2);
    t.mem.TypeAt(end, " ");
    at = end + 100;
    std::multiset<std::string> seen;
    std::vector<bool> taken(std::size_t(downs + 2), false);
    EveryTick watch(t.mem, [&] {
      const double since = t.mem.Seconds() - first - 5;
      if (since < 0 || t.mem.Seconds() >= end) return;
      const std::size_t slot = std::size_t(since / 10);
      if (slot >= taken.size() || taken[slot] || since - 10 * double(slot) > 1) return;
      taken[slot] = true;
      if (slot == 0)
        for (int row = 8; row <= 20; ++row) seen.insert(t.mem.Text(row, 38, 15));
      else if (slot <= std::size_t(downs))
        seen.insert(t.mem.Text(20, 38, 15));
      else  // a ↓ on the last line moves nothing
        EXPECT_EQ(t.mem.Text(20, 38, 15), shown(p.StationTable[std::size_t(shownCount)])) << name;
    });
    t.GeneralDisplayPass();
    SCOPED_TRACE(name);
    EXPECT_TRUE(std::all_of(taken.begin(), taken.end(), [](bool b) { return b; }));
    EXPECT_EQ(seen.count(markerRow), 0u);
    EXPECT_TRUE(seen == real) << seen.size() << " rows seen for " << real.size() << " lines";
    EXPECT_EQ(p.StationTable[std::size_t(p.StationCount)], marker) << "the marker stays last";
  }
  for (int i = 1; i <= p.StationCount; ++i)
    EXPECT_EQ(Field(p.StationTable[std::size_t(i)], 1, 50), Field(plain[std::size_t(i - 1)], 1, 50)) << "entry " << i;
}

// Esc in the menu: rows 7-20 blank and the FooterBar closed; the TitleBox
// is General Display's to close.
TEST(SortOrderMenu, EscClosesOnlyTheKeyHintWindow) {
  MenuTest t;
  TitleBox(t.program);
  FooterBar(t.program);
  t.mem.TypeAt(5.0, "\x1b");
  SortOrderMenu(t.program);
  EXPECT_EQ(t.program.SortOrder, StationOrder::None);
  EXPECT_EQ(ui::OpenWindowCount(t.program), 2);  // the base window and the TitleBox
  EXPECT_EQ(t.mem.Text(3, 20, 41), " TALVO v1.2 - Facsimile Weather Stations ");
  for (int row = 7; row <= 20; ++row) EXPECT_EQ(t.mem.Text(row, 3, 76), std::string(76, ' ')) << row;
  EXPECT_EQ(t.mem.Text(23, 3, 76), std::string(76, ' '));  // the FooterBar's hints are gone

}

TEST(GeneralDisplay, EscInTheMenuLeavesOnlyTheBaseWindow) {
  MenuTest t;
  const std::string baseRow2 = t.mem.RowText(2);
  t.mem.TypeAt(5.0, "\x1b");
  t.GeneralDisplayPass();
  EXPECT_EQ(ui::OpenWindowCount(t.program), 1);
  EXPECT_EQ(t.mem.RowText(2), baseRow2);
}

// Through the whole program: Esc in the sort-order menu brings the main menu
// back with its title and key hints; End Program still ends the run.
TEST(SortOrderMenu, EscReturnsToTheMainMenu) {
  testing::TestProgram t(kSizes);
  t.mem.AddFile(kDataFileName, testing::ScrambledFile(fixture::StationFixture(kSizes.stations, kSizes.details)));
  t.mem.TypeAt(20, "\r");
  t.mem.TypeAt(25, "\x1b");
  t.mem.TypeAt(30, "\x1b");
  Snapshot back(t.mem, 28);
  EXPECT_EQ(RunTalvo(t.program), 0);
  ASSERT_TRUE(back.Taken());
  EXPECT_EQ(back.Text(3, 20, 41), " TALVO v1.2 - Facsimile Weather Stations ");
  EXPECT_EQ(back.Text(11, 28, 25), "│  General Display      │");
  EXPECT_EQ(back.Text(23, 19, 44), "Use ↑ and ↓ keys to select and press <Enter>");
  EXPECT_EQ(t.program.SortOrder, StationOrder::None);
  EXPECT_EQ(t.program.SortedByFrequency, 1);
}

}  // namespace
}  // namespace talvo
