// The General Display listing screen and its browser.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "screen/pieces.h"
#include "screen/sorting.h"
#include "app/startup.h"
#include "app_test_support.h"
#include "data/sort.h"
#include "data/tables.h"
#include "display/listing_browser.h"
#include "tests/fixtures/station_fixture.h"
#include "ui/keyboard.h"
#include "ui/memory_console.h"
#include "ui/text_output.h"
#include "ui/windows.h"

namespace talvo {
namespace {

using testing::Repeat;
using testing::EveryTick;
using testing::Snapshot;
using ui::MemoryConsole;

// The fixture's table sizes, for which the paging figures below hold.
constexpr TableSizes kSizes = testing::kFixtureSizes;

using testing::Key;
const std::string kEsc = "\x1b";

using testing::Padded;

// A station line whose QRG column shows `index`, so that a page on screen
// tells which entries it holds.
std::string IndexedLine(int index, const std::string& name = "", const std::string& pw = " 5") {
  std::string qrg = std::to_string(index);
  qrg.insert(0, 7 - std::min<std::size_t>(qrg.size(), 7), ' ');
  return Padded(name.empty() ? "Station " + std::to_string(index) : name, 25) + "D  TT001" + qrg + "0000-2400 " + pw +
         "120/576";
}

// A program in General Display as the sort-order menu leaves it for the
// listing screen: the base window and the main menu's TitleBox open.
struct ListingTest {
  explicit ListingTest(TableSizes sizes = kSizes)
      : program(std::make_unique<MemoryConsole>(), sizes), mem(program.ConsoleAs<MemoryConsole>()) {
    CreateTables(program);
    for (int i = 1; i <= program.StationCount; ++i) program.StationTable[i] = IndexedLine(i);
    program.MainChoice = MainMenuEntry::GeneralDisplay;
    BaseWindow(program);
    TitleBox(program);
  }
  void UseFixture() { testing::LoadFixture(program); }
  Program program;
  MemoryConsole& mem;
};

// The screen as ShowListingScreen builds it, row by row, and its colours.
TEST(ListingScreen, TitleColumnHeaderListingAndHints) {
  ListingTest t;
  t.UseFixture();
  Snapshot shot(t.mem, 5);
  std::vector<int> colours;
  EveryTick watch(t.mem, [&] {
    if (colours.empty() && t.mem.Seconds() >= 5)
      for (auto [row, column] : {std::pair{2, 24}, {1, 22}, {5, 6}, {4, 4}, {8, 6}, {8, 75}, {8, 76}, {23, 3},
                                 {23, 18}, {23, 25}, {23, 44}, {23, 54}, {23, 57}, {23, 61}, {23, 78}})
        colours.push_back(t.mem.Attribute(row, column));
  });
  t.mem.TypeAt(10, " ");
  ShowListingScreen(t.program);
  ASSERT_TRUE(shot.Taken());

  const std::vector<std::string> golden = {
      " ┌───────────────────┌─────────────────────────────────────┐──────────────────┐ ",
      " │                   │  Listing sorted by FREQUENCY (QRG)  │                  │ ",
      " │                   └─────────────────────────────────────┘                  │ ",
      " │ ╔════════════════════════════════════════════════════════════════════════╗ │ ",
      " │ ║ Station                   │QTH │QRA   │QRG     │TX-time   │Pw │Rpm/IOC ║ │ ",
      " │ ╚════════════════════════════════════════════════════════════════════════╝ │ ",
      " │ ╔════════════════════════════════════════════════════════════════════════╗ │ ",
  };
  for (int row = 1; row <= 7; ++row) EXPECT_EQ(shot.Text(row, 1), golden[row - 1]) << "row " << row;
  EXPECT_EQ(shot.Text(21, 1), " │ ╚" + Repeat("═", 72) + "╝ │ ");
  EXPECT_EQ(shot.Text(22, 1), " ╔" + Repeat("═", 76) + "╗ ");
  EXPECT_EQ(shot.Text(23, 1), " ║         Press <Space> to go back to the Main Menu or <F1> for Help         ║ ");
  EXPECT_EQ(shot.Text(24, 1), " ╚" + Repeat("═", 76) + "╝ ");
  EXPECT_EQ(colours, (std::vector<int>{15, 120, 127, 127, 112, 112, 127, 112, 127, 112, 120, 112, 127, 112, 112}));

  // Every listing row is framed like the header: its "│" on the header's columns.
  std::vector<int> dividers;
  for (int column = 6; column <= 75; ++column)
    if (shot.Text(5, column, 1) == "│") dividers.push_back(column);
  EXPECT_EQ(dividers, (std::vector<int>{32, 37, 44, 53, 64, 68}));
  for (int row = 8; row <= 20; ++row)
    for (int column = 6; column <= 75; ++column)
      EXPECT_EQ(shot.Text(row, column, 1) == "│", std::count(dividers.begin(), dividers.end(), column) == 1)
          << "row " << row << " column " << column;
  EXPECT_EQ(shot.Text(8, 6, 70), "Coldby Test Radio         │CAN │TT084 │  2034.6│0600-1800 │  -│288    ");
}

// The title box is as wide as its text and centred on it.
TEST(ListingScreen, TitleFollowsTheOrderName) {
  struct Case {
    std::string orderName;
    int boxColumn, textColumn;
  };
  for (const Case& c : {Case{"FREQUENCY (QRG) ", 22, 24}, Case{"COUNTRY (QTH) ", 22, 24},
                        Case{"STATION (NAME) ", 22, 24}, Case{"CALLSIGN (QRA) ", 22, 24}}) {
    ListingTest t;
    t.program.OrderName = c.orderName;
    Snapshot shot(t.mem, 5);
    t.mem.TypeAt(10, " ");
    ShowListingScreen(t.program);
    const std::string title = " Listing sorted by " + c.orderName;
    EXPECT_EQ(shot.Text(2, c.textColumn, int(title.size())), title) << c.orderName;
    EXPECT_EQ(shot.Text(1, c.boxColumn, int(title.size()) + 4),
              "┌" + Repeat("─", int(title.size()) + 2) + "┐") << c.orderName;
  }
}

// Entry text as DrawListingRow shows it, for the entries before and at
// `index`, drawn on `row`.
struct RowCase {
  const char* what;
  std::string previous, line;
  int16_t row;
  std::string shown;
};

TEST(DrawListingRow, FieldsAndTheSameAsPreviousForm) {
  const std::string radio = "Alpha Test Radio         D  ABC12 8040.00000-2400  5120/576";
  const std::vector<RowCase> cases = {
      {"another name above", "Beta Test Radio          D  ABC12 8040.00000-2400  5120/576", radio, 9,
       "Alpha Test Radio          │D   │ABC12 │  8040.0│0000-2400 │  5│576    "},
      {"the same name above: \":\", the QTH not compared",
       "Alpha Test Radio         G  XYZ99 9000.0-          3var", radio, 9,
       ":                         │:   │ABC12 │  8040.0│0000-2400 │  5│576    "},
      {"the same name on the top row", "Alpha Test Radio         D  ABC12 7000.00000-2400  5120/576", radio, 8,
       "Alpha Test Radio          │D   │ABC12 │  8040.0│0000-2400 │  5│576    "},
      {"names that differ in column 25", "Alpha Test Radio        XD  ABC12 7000.00000-2400  5120/576",
       "Alpha Test Radio        YD  ABC12 8040.0-         10var", 20,
       "Alpha Test Radio        Y │D   │ABC12 │  8040.0│-         │ 10│var    "},
      {"the first entry below the empty entry 0", "", radio, 9,
       "Alpha Test Radio          │D   │ABC12 │  8040.0│0000-2400 │  5│576    "},
  };
  for (const RowCase& c : cases) {
    ListingTest t;
    ui::GetVideoInfo(t.program);
    // An empty entry before is entry 0 itself.
    const int16_t index = c.previous.empty() ? 1 : 2;
    if (index == 2) t.program.StationTable[1] = c.previous;
    t.program.StationTable[index] = c.line;
    DrawListingRow(t.program, index, c.row);
    EXPECT_EQ(t.mem.Text(c.row, 6, 70), c.shown) << c.what;
    EXPECT_EQ(t.mem.Text(c.row, 76, 1), " ") << c.what;
    for (int column = 6; column <= 75; ++column) EXPECT_EQ(t.mem.Attribute(c.row, column), 112) << c.what;
  }
}

// A power that reads 0 is shown as " -" and stays " -" in the table.
TEST(DrawListingRow, PwRuleWritesIntoTheTable) {
  struct Case {
    std::string pw, shown;
  };
  for (const Case& c : {Case{"  ", " -"}, Case{" 0", " -"}, Case{"0 ", " -"}, Case{"00", " -"}, Case{"--", " -"},
                        Case{" -", " -"}, Case{" 5", " 5"}, Case{"5 ", "5 "}, Case{"10", "10"}}) {
    ListingTest t;
    ui::GetVideoInfo(t.program);
    t.program.StationTable[3] = IndexedLine(3, "", c.pw);
    DrawListingRow(t.program, 3, 10);
    EXPECT_EQ(t.mem.Text(10, 6 + 60, 2), c.shown) << '"' << c.pw << '"';
    EXPECT_EQ(Field(t.program.StationTable[3], 51, 2), c.shown) << '"' << c.pw << '"';
  }
}

TEST(DrawListingRow, ALineTooShortForItsPowerFieldEndsTheRun) {
  ListingTest t;
  ui::GetVideoInfo(t.program);
  t.program.StationTable[5] = IndexedLine(5).substr(0, 50);
  EXPECT_THROW(DrawListingRow(t.program, 5, 12), ui::FatalErrorRaised);
}

// What the screen showed in a stretch of the browser's run: the page (the
// entries on rows 8 and 20, read from the indexed table's QRG column) at its
// end, and the EdgeNotice if one was shown, with the ticks it stayed up.
struct Seen {
  int first = 0, last = 0;
  bool consecutive = true;
  std::string notice;
  int noticeTicks = 0;
};

int EntryOnRow(MemoryConsole& mem, int row) {
  const std::string qrg = mem.Text(row, 46, 7);
  return qrg.find_first_not_of(' ') == std::string::npos ? 0 : std::atoi(qrg.c_str());
}

// Types each key 10 s after the one before, then Space, and gives what was
// seen before the first key and after each key.
std::vector<Seen> Browse(ListingTest& t, const std::vector<std::string>& keys) {
  for (std::size_t i = 0; i < keys.size(); ++i) t.mem.TypeAt(10.0 * double(i + 1), keys[i]);
  t.mem.TypeAt(10.0 * double(keys.size() + 1), " ");
  std::vector<Seen> seen(keys.size() + 1);
  EveryTick watch(t.mem, [&] {
    const std::size_t slot = std::size_t(t.mem.Seconds() / 10.0);
    if (slot >= seen.size()) return;
    Seen& s = seen[slot];
    const std::string notice = t.mem.Text(13, 35, 13);
    if (notice == " TOP Listing " || notice == " END Listing ") {
      s.notice = notice;
      ++s.noticeTicks;
      return;
    }
    s.first = EntryOnRow(t.mem, 8);
    s.last = EntryOnRow(t.mem, 20);
    s.consecutive = true;
    for (int row = 9; row <= 20; ++row) s.consecutive = s.consecutive && EntryOnRow(t.mem, row) == s.first + row - 8;
  });
  ShowListingScreen(t.program);
  return seen;
}

struct Move {
  std::string key;
  int first;           // entry on row 8 afterwards
  std::string notice;  // "", "TOP" or "END"
};

void ExpectJourney(const char* what, const std::vector<Move>& moves, TableSizes sizes = kSizes) {
  ListingTest t(sizes);
  std::vector<std::string> keys;
  for (const Move& m : moves) keys.push_back(m.key);
  const std::vector<Seen> seen = Browse(t, keys);
  EXPECT_EQ(seen[0].first, 1) << what;
  EXPECT_EQ(seen[0].notice, "") << what << ": no notice before the first key";
  for (std::size_t i = 0; i < moves.size(); ++i) {
    const Seen& s = seen[i + 1];
    const std::string notice = moves[i].notice.empty() ? "" : " " + moves[i].notice + " Listing ";
    EXPECT_EQ(s.first, moves[i].first) << what << ", key " << i + 1;
    EXPECT_EQ(s.notice, notice) << what << ", key " << i + 1;
    EXPECT_EQ(s.noticeTicks, notice.empty() ? 0 : 18) << what << ", key " << i + 1 << ": one second";
    if (moves[i].first + 12 <= t.program.StationCount - 1) {
      EXPECT_TRUE(s.consecutive) << what << ", key " << i + 1;
      EXPECT_EQ(s.last, s.first + 12) << what << ", key " << i + 1;
    }
  }
}

const std::string kHome = Key(ui::kKeyHome), kUp = Key(ui::kKeyUp), kPgUp = Key(ui::kKeyPgUp),
                  kEnd = Key(ui::kKeyEnd), kDown = Key(ui::kKeyDown), kPgDn = Key(ui::kKeyPgDn),
                  kF2 = Key(ui::kKeyF2), kF3 = Key(ui::kKeyF3), kF4 = Key(ui::kKeyF4), kF10 = Key(ui::kKeyF10);

TEST(BrowseListing, FirstPage) {
  ExpectJourney("first page", {{kHome, 1, "TOP"},
                               {kUp, 1, "TOP"},
                               {kPgUp, 1, "TOP"},
                               {kDown, 2, ""},
                               {kUp, 1, "TOP"},
                               {kDown, 2, ""},
                               {kDown, 3, ""},
                               {kPgUp, 1, "TOP"},
                               {kDown, 2, ""},
                               {kHome, 1, "TOP"}});
}

TEST(BrowseListing, EndPage) {
  ExpectJourney("end page", {{kEnd, 240, "END"},
                             {kDown, 240, "END"},
                             {kPgDn, 240, "END"},
                             {kEnd, 240, "END"},
                             {kPgUp, 229, ""},
                             {kPgUp, 216, ""},
                             {kPgUp, 203, ""},
                             {kEnd, 240, "END"},
                             {kUp, 239, ""},
                             {kDown, 240, "END"},
                             {kHome, 1, "TOP"}});
}

TEST(BrowseListing, PagingDownAndUp) {
  std::vector<Move> moves;
  for (int first = 14; first <= 235; first += 13) moves.push_back({kPgDn, first, ""});
  moves.push_back({kPgDn, 240, "END"});  // from 235..247: a step of five
  moves.push_back({kPgUp, 229, ""});
  ExpectJourney("paging down", moves);
  ExpectJourney("paging up", {{kPgDn, 14, ""}, {kPgDn, 27, ""}, {kPgUp, 14, ""}, {kPgUp, 1, "TOP"}});
}

// Esc, F2, F3, F4 and F10 never move the page; at an edge all but Esc still
// bring the notice.
TEST(BrowseListing, KeysWithoutAnAction) {
  ExpectJourney("keys without an action", {{kEsc, 1, ""},
                                           {kF2, 1, "TOP"},
                                           {kF3, 1, "TOP"},
                                           {kF4, 1, "TOP"},
                                           {kF10, 1, "TOP"},
                                           {kDown, 2, ""},
                                           {kEsc, 2, ""},
                                           {kF2, 2, ""},
                                           {kF3, 2, ""},
                                           {kF4, 2, ""},
                                           {kF10, 2, ""},
                                           {kEnd, 240, "END"},
                                           {kEsc, 240, ""},
                                           {kF2, 240, "END"},
                                           {kF10, 240, "END"}});
}

// The help system ends with Esc, so no notice follows it even on an edge page.
TEST(BrowseListing, LeavingHelpBringsNoNotice) {
  for (const std::string& edge : {std::string(), kEnd}) {
    ListingTest t;
    double at = 10;
    if (!edge.empty()) t.mem.TypeAt(at, edge), at += 10;
    t.mem.TypeAt(at, Key(ui::kKeyF1));
    t.mem.TypeAt(at + 2, kEsc);
    t.mem.TypeAt(at + 10, " ");
    int noticeTicks = 0;
    int windows = -1;
    std::string hints;
    EveryTick watch(t.mem, [&] {
      const std::string notice = t.mem.Text(13, 35, 13);
      if (t.mem.Seconds() > at && (notice == " TOP Listing " || notice == " END Listing ")) ++noticeTicks;
      if (windows < 0 && t.mem.Seconds() >= at + 5) {
        windows = ui::OpenWindowCount(t.program);
        hints = t.mem.RowText(23);
      }
    });
    ShowListingScreen(t.program);
    EXPECT_EQ(noticeTicks, 0) << (edge.empty() ? "first page" : "end page");
    EXPECT_EQ(windows, 5);
    EXPECT_EQ(hints, " ║         Press <Space> to go back to the Main Menu or <F1> for Help         ║ ");
  }
}

// Keys typed while the notice is up are thrown away with it.
TEST(BrowseListing, KeysTypedDuringTheNoticeAreLost) {
  ListingTest t;
  t.mem.TypeAt(10.0, kEnd);
  t.mem.TypeAt(10.5, kHome);
  t.mem.TypeAt(10.6, kUp);
  t.mem.TypeAt(20.0, " ");
  int lastShownAt15 = 0;
  EveryTick watch(t.mem, [&] {
    if (lastShownAt15 == 0 && t.mem.Seconds() >= 15) lastShownAt15 = EntryOnRow(t.mem, 20);
  });
  ShowListingScreen(t.program);
  EXPECT_EQ(lastShownAt15, t.program.StationCount - 1);
}

// Consecutive entries of one name: ":" below the top row, in full on it.
TEST(BrowseListing, SameNameShownInFullOnTheTopRow) {
  ListingTest t;
  t.program.StationTable[6] = IndexedLine(6, "Twin Test Radio");
  t.program.StationTable[7] = IndexedLine(7, "Twin Test Radio");
  Snapshot firstPage(t.mem, 5);
  Snapshot fromEntry7(t.mem, 18);
  for (int i = 0; i < 6; ++i) t.mem.TypeAt(10 + i, kDown);
  t.mem.TypeAt(20, " ");
  ShowListingScreen(t.program);
  ASSERT_TRUE(firstPage.Taken() && fromEntry7.Taken());
  EXPECT_EQ(firstPage.Text(13, 6, 32), "Twin Test Radio           │D   │");
  EXPECT_EQ(firstPage.Text(14, 6, 32), ":                         │:   │");
  EXPECT_EQ(fromEntry7.Text(8, 6, 32), "Twin Test Radio           │D   │");
  EXPECT_EQ(fromEntry7.Text(8, 46, 7), "      7");
}

// The Pw rule reaches an entry when it is first shown, not before.
TEST(BrowseListing, PwRuleAppliesToTheEntriesShown) {
  ListingTest t;
  t.program.StationTable[3] = IndexedLine(3, "", "0 ");
  t.program.StationTable[30] = IndexedLine(30, "", "0 ");
  t.mem.TypeAt(10, " ");
  ShowListingScreen(t.program);
  EXPECT_EQ(Field(t.program.StationTable[3], 51, 2), " -");
  EXPECT_EQ(Field(t.program.StationTable[30], 51, 2), "0 ");
}

// Space closes the screen's four windows (and the PRINTING window of a
// one-station printout), blanks rows 2-23 and leaves the entry's window stack.
TEST(BrowseListing, SpaceLeavesWithTheScreenClosedAndRowsBlank) {
  for (int16_t printOneStation : {0, 1}) {
    ListingTest t;
    if (printOneStation) {
      // A window under the TitleBox stands for the PRINTING window of a
      // one-station printout, the one window leaving closes beyond the four.
      ui::CloseWindow(t.program, 0);
      ui::OpenWindow(t.program, 10, 10, 3, 20, 112, 1, 0, 0);
      TitleBox(t.program);
      t.program.printout.PrintOneStation = 1;
    }
    t.mem.TypeAt(10, " ");
    ShowListingScreen(t.program);
    EXPECT_EQ(t.program.printout.PrintOneStation, 0);
    EXPECT_EQ(ui::OpenWindowCount(t.program), 1) << "only the base window, PrintOneStation " << printOneStation;
    for (int row = 2; row <= 23; ++row) {
      EXPECT_EQ(t.mem.Text(row, 3, 76), std::string(76, ' ')) << "row " << row;
      for (int column = 3; column <= 78; ++column) EXPECT_EQ(t.mem.Attribute(row, column), 112);
    }
  }
}

// Through the whole program: FREQUENCY shows the listing at once, Space
// brings the main menu back.
TEST(BrowseListing, SpaceReturnsToTheMainMenu) {
  testing::TestProgram t(kSizes);
  t.mem.AddFile(kDataFileName, testing::ScrambledFile(fixture::StationFixture(kSizes.stations, kSizes.details)));
  t.mem.TypeAt(20, "\r");
  t.mem.TypeAt(21, "\r");
  t.mem.TypeAt(30, " ");
  t.mem.TypeAt(40, "\x1b");
  Snapshot listing(t.mem, 21.5);
  Snapshot back(t.mem, 35);
  EXPECT_EQ(RunTalvo(t.program), 0);
  ASSERT_TRUE(listing.Taken() && back.Taken());
  EXPECT_EQ(listing.Text(2, 24, 35), " Listing sorted by FREQUENCY (QRG) ");
  EXPECT_EQ(back.Text(3, 20, 41), " TALVO v1.2 - Facsimile Weather Stations ");
  EXPECT_EQ(back.Text(11, 28, 25), "│  General Display      │");
  EXPECT_EQ(back.Text(23, 19, 44), "Use ↑ and ↓ keys to select and press <Enter>");
  for (int row : {5, 6, 17, 20}) EXPECT_EQ(back.Text(row, 3, 76), std::string(76, ' ')) << row;
}

// Whatever the order put into the table's last entry is never on screen:
// the end page stops at the entry before it.
TEST(BrowseListing, TheLastEntryIsNeverShownInAnyOrder) {
  struct Case {
    const char* order;
    SortKeyColumns keys;
    int16_t sortOrder;
  };
  for (const Case& c : {Case{"frequency", {34, 7, 1, 25}, 1}, Case{"station", {1, 25, 34, 7}, 2},
                        Case{"callsign", {29, 5, 1, 25}, 3}, Case{"country", {26, 3, 1, 25}, 4}}) {
    ListingTest t;
    t.UseFixture();
    t.program.SortKeys = c.keys;
    t.program.SortOrder = StationOrder(c.sortOrder);
    SortStationTable(t.program);
    // The data's end marker is what every order puts last.
    EXPECT_EQ(Field(t.program.StationTable[t.program.StationCount], 1, 17), fixture::kEndMarkerName) << c.order;
    // Callsign and frequency as the listing shows them.
    auto shown = [&](int index) {
      const std::string& line = t.program.StationTable[index];
      return std::string(Field(line, 29, 5)) + " │ " + std::string(Field(line, 34, 7));
    };
    const std::string lastEntry = shown(t.program.StationCount), shownLast = shown(t.program.StationCount - 1);
    ASSERT_NE(lastEntry, shownLast) << c.order;
    Snapshot endPage(t.mem, 25);
    t.mem.TypeAt(20, kEnd);
    t.mem.TypeAt(30, " ");
    ShowListingScreen(t.program);
    ASSERT_TRUE(endPage.Taken());
    EXPECT_EQ(endPage.Text(20, 38, 15), shownLast) << c.order;
  }
}

// Tables shorter than two pages: no page starts before entry 1 or reaches
// past the entry before the last, and a table within one page does not move.
TEST(BrowseListing, ShortTables) {
  ExpectJourney("20 entries shown", {{kEnd, 8, "END"}, {kPgUp, 1, "TOP"}, {kPgDn, 8, "END"}, {kUp, 7, ""},
                                     {kDown, 8, "END"}, {kHome, 1, "TOP"}},
                TableSizes{21, 2});
  ExpectJourney("13 entries shown", {{kDown, 1, "TOP"}, {kEnd, 1, "TOP"}, {kPgDn, 1, "TOP"}, {kUp, 1, "TOP"}},
                TableSizes{14, 2});

  ListingTest t(TableSizes{6, 2});
  const std::vector<Seen> seen = Browse(t, {kDown, kEnd, kPgDn});
  for (const Seen& s : seen) {
    EXPECT_EQ(s.first, 1);
    EXPECT_EQ(EntryOnRow(t.mem, 12), 0);
  }
  for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_EQ(seen[i].notice, " TOP Listing ");
}

}  // namespace
}  // namespace talvo
