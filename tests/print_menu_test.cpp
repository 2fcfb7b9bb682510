// The print menu: each listing's way from the menu to the printer and back.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "screen/pieces.h"
#include "data/tables.h"
#include "print/print_listings.h"
#include "tests/app_test_support.h"
#include "tests/fixtures/station_fixture.h"
#include "tests/printout_support.h"
#include "ui/keyboard.h"
#include "ui/memory_console.h"
#include "ui/windows.h"

namespace talvo {
namespace {

using ui::MemoryConsole;

// Keys are queued as the strings the console receives: an extended code for the arrow, plain
// characters for Enter and Esc.
const std::string kDown = MemoryConsole::Extended(ui::kKeyDown);
const std::string kEnter = "\r";
const std::string kEsc = "\x1b";

// A full-size program as the main menu enters the entry: base window,
// TitleBox and FooterBar open, table in frequency order.
struct MenuTest {
  MenuTest() : program(std::make_unique<MemoryConsole>(), TableSizes{253, 86}), mem(program.ConsoleAs<MemoryConsole>()) {
    CreateTables(program);
    FillAbbreviationTable(program);
    const auto lines = fixture::StationFixture(253, 86);
    for (int i = 1; i <= program.StationCount; ++i) program.StationTable[i] = lines[i - 1];
    for (int k = 1; k <= program.DetailCount; ++k)
      for (int j = 1; j <= kDetailLines; ++j) program.DetailTable[k][j] = lines[std::size_t(255 + (k - 1) * 10 + j - 1)];
    // The menu goes by this flag, not by the records, to decide whether a sort is needed; it has
    // to agree with the order just loaded.
    program.SortedByFrequency = 1;
    BaseWindow(program);
    TitleBox(program);
    FooterBar(program);
    // Something outside the print counters' start values, to see them reset.
    program.printout.PageNumber = 7;
    program.printout.PageLine = 9;
  }
  // Keys one second apart.
  void Run(const std::vector<std::string>& keys) {
    // The first key is due at 10, the next at 20 and so on. Tests that take snapshots depend on
    // this spacing, so changing the step means moving their times too.
    double at = 0;
    for (const std::string& key : keys) mem.TypeAt(at += 10, key);
    // Both windows are gone when PrintListings returns, so what they showed is noted while it
    // runs. sortingShown stays set once seen, and pagesShown stays empty if the dialog never
    // appears. The hook holds a pointer to this object and is removed before Run returns.
    hook = mem.InstallTickHook([this] {
      if (mem.RowText(12).find("SORTING") != std::string::npos) sortingShown = true;
      if (mem.RowText(10).find("READY FOR USE;") != std::string::npos) pagesShown = mem.Text(14, 59, 2);
    });
    PrintListings(program);
    mem.RemoveTickHook(hook);
  }
  std::vector<std::string> Frequencies() const {
    std::vector<std::string> qrg;
    for (int i = 1; i < program.StationCount; ++i) qrg.push_back(program.StationTable[i].substr(25, 3));
    return qrg;
  }
  Program program;
  MemoryConsole& mem;
  int hook = 0;
  bool sortingShown = false;
  std::string pagesShown;
};

// Compares neighbouring country codes only, so equal codes pass and the order of names within a
// country is not looked at. Unlike the printing loops it includes the last slot, which must sort
// last as well.
bool InCountryOrder(const Program& p) {
  for (int i = 2; i <= p.StationCount; ++i)
    if (p.StationTable[i].substr(25, 3) < p.StationTable[i - 1].substr(25, 3)) return false;
  return true;
}

// The menu with the sub-menu key hints, then the dialog; a key typed just
// before the dialog is thrown away, not refused.
TEST(PrintMenu, MenuAndDialogOnScreen) {
  MenuTest t;
  // The keys fall at 10, 20, 30, 40 and 50. The snapshot at 5 shows the menu before any key, and
  // the one at 45 shows the dialog between the Enter that opens it and the Esc that leaves it.
  testing::Snapshot menu(t.mem, 5), dialog(t.mem, 45);
  t.mem.TypeAt(40, "x");  // with the Enter that opens the dialog
  t.Run({kDown, kDown, kDown, kEnter, kEsc});
  // Fatal, because the comparisons below mean nothing if either picture was not taken.
  ASSERT_TRUE(menu.Taken() && dialog.Taken());
  EXPECT_EQ(menu.Text(9, 25, 32), "╒" + testing::Repeat("═", 30) + "╕");
  EXPECT_EQ(menu.Text(10, 25, 32), "│       ◄ PRINT MENU ►         │");
  EXPECT_EQ(menu.Text(12, 26, 30), "  Complete Sorted Listing     ");
  EXPECT_EQ(menu.Text(15, 26, 30), "  Stations Transmission Info  ");
  EXPECT_EQ(menu.Text(16, 25, 32), "╘" + testing::Repeat("═", 30) + "╛");
  EXPECT_EQ(menu.Text(23, 4, 75), "Use ↑ & ↓ keys to select and press <Enter> or press <Esc> for the Main Menu");

  EXPECT_EQ(dialog.Text(9, 15, 51), "╔" + testing::Repeat("═", 49) + "╗");
  EXPECT_EQ(dialog.Text(15, 15, 51), "╚" + testing::Repeat("═", 49) + "╝");
  EXPECT_EQ(dialog.Text(10, 18, 45), "Make sure that your printer is READY FOR USE;");
  // The last key read was Enter and not F10, hence the Main Menu wording.
  EXPECT_EQ(dialog.Text(12, 18, 45), "or press <Esc> to go back to the Main Menu...");
  EXPECT_EQ(dialog.Text(14, 19, 42), " Number of pages that will be printed : 24");
  // A refused key would beep, so zero shows that the "x" never reached the dialog.
  EXPECT_EQ(t.mem.beeps, 0);
  EXPECT_EQ(t.mem.printer, "");
}

TEST(PrintMenu, EscPrintsNothingAndClosesBothWindows) {
  MenuTest t;
  t.Run({kEsc});
  EXPECT_EQ(t.program.ListingKind, PrintedListing::None);
  // The counters start at 7 and 9 here, so zero proves they are reset even when nothing is
  // printed.
  EXPECT_EQ(t.program.printout.PageNumber, 0);
  EXPECT_EQ(t.program.printout.PageLine, 0);
  EXPECT_EQ(t.mem.printer, "");
  EXPECT_EQ(ui::OpenWindowCount(t.program), 1);
}

// Every way out leaves only the base window; Esc in the dialog prints nothing.
TEST(PrintMenu, EachListingPrintsAfterTheDialogOrNothingAfterEsc) {
  struct Case {
    std::string name;
    std::vector<std::string> keys;
    std::string pages;
    std::string firstListingLine;
  };
  // The complete listing passes through a sort-order menu, so its first Enter only opens that: a
  // second Enter takes frequency order, one Down takes station and three take country. Empty pages
  // means the dialog is not reached; an empty last field means nothing is printed. The accepting
  // key varies on purpose, as Space is not the only one.
  const std::vector<Case> cases = {
      {"complete, frequency", {kEnter, kEnter, " "}, " 6", "   Listing in FREQUENCY (QRG) order"},
      {"complete, country", {kEnter, kDown, kDown, kDown, kEnter, MemoryConsole::Extended(ui::kKeyHome)}, " 6",
       "   Listing in COUNTRY (QTH) order"},
      {"complete, station", {kEnter, kDown, kEnter, " "}, " 6", "   Listing in STATION (NAME) order"},
      {"complete, sort-order menu left", {kEnter, kEsc}, "", ""},
      {"complete, dialog left", {kEnter, kEnter, kEsc}, " 6", ""},
      {"country list", {kDown, kEnter, MemoryConsole::Extended(ui::kKeyF1)}, " 3", "   ITU Country/Station List"},
      {"country list, dialog left", {kDown, kEnter, kEsc}, " 3", ""},
      {"transmission info", {kDown, kDown, kDown, kEnter, MemoryConsole::Extended(ui::kKeyF10)}, "24",
       "   Stations Transmission Info"},
      {"transmission info, dialog left", {kDown, kDown, kDown, kEnter, kEsc}, "24", ""},
  };
  for (const Case& c : cases) {
    MenuTest t;
    SCOPED_TRACE(c.name);
    t.Run(c.keys);
    EXPECT_EQ(t.pagesShown, c.pages) << c.name;
    if (c.firstListingLine.empty())
      EXPECT_EQ(t.mem.printer, "") << c.name;
    else
      EXPECT_EQ(t.mem.printer.find("\r\n" + c.firstListingLine), 137u) << c.name;
    EXPECT_EQ(t.mem.printouts.size(), c.firstListingLine.empty() ? 0u : 1u) << "handed over once, at its end";
    // The size check above does not stop the test, so the first element is read only if there is
    // one.
    if (!t.mem.printouts.empty()) {
      EXPECT_EQ(t.mem.printouts[0], t.mem.printer) << c.name;
    }
    EXPECT_EQ(t.program.ListingKind, PrintedListing::None) << c.name;
    EXPECT_EQ(ui::OpenWindowCount(t.program), 1) << c.name;
    // Proves that the whole key sequence was used, so no menu or dialog closed earlier than the
    // case assumes.
    EXPECT_EQ(t.mem.KeysLeft(), 0u) << c.name;
  }
}

// The ITU list printed straight from frequency order: the stations of each
// CountryList entry in name order, each station once, the country's code and
// name on its first line and ":" on the others but at the top of a page.
TEST(PrintMenu, CountryListFromFrequencyOrderGroupsEachCountrysStationsByName) {
  MenuTest t;
  std::vector<std::pair<std::string, std::string>> expected;  // code, name
  // Builds the expected listing independently from the unsorted records. The outer loop follows
  // CountryList, so countries come in that list's order and not by code.
  for (int e = 1; e <= kCountryCount; ++e) {
    std::vector<std::string> names;
    for (int i = 1; i < t.program.StationCount; ++i)
      if (t.program.StationTable[i].substr(25, 3) == CountryCodeOf(e)) names.push_back(t.program.StationTable[i].substr(0, 25));
    std::sort(names.begin(), names.end());
    // unique removes only neighbouring duplicates, so it depends on the sort just before it.
    names.erase(std::unique(names.begin(), names.end()), names.end());
    for (const std::string& name : names) expected.emplace_back(std::string(CountryCodeOf(e)), name);
  }
  // A page holds 51 entries; without a second page the rule for the top of a page would go
  // untested.
  ASSERT_GT(expected.size(), 60u) << "the fixture fills more than a page";

  t.Run({kDown, kEnter, " "});
  std::vector<std::pair<std::string, std::string>> printed;
  std::string code;
  bool pageTop = true;
  for (const std::string& line : testing::PrintedLines(t.mem.printer)) {
    if (line.starts_with("   END LIST")) break;
    // Must come before the filter below, which skips the rule that carries the form feed.
    if (line.ends_with('\f')) pageTop = true;
    // An entry is 60 characters: 35 up to the name and 25 of name. The length is tested first
    // because substr(12, 1) would throw on a line shorter than 12.
    if (line.size() != 60 || line.substr(12, 1) != "|" || line.starts_with("   ITU Code")) continue;
    if (line.substr(3, 1) == ":") {
      EXPECT_FALSE(pageTop) << "a page starts with its country: " << line;
      EXPECT_EQ(line.substr(0, 35), "   :        | :                  | ");
    } else {
      code = line.substr(3, 3);
      // Looks the printed code up to get the country's name, which starts at the entry's seventh
      // character. It relies on the code being in CountryList, as the result is used as an index
      // unchecked.
      const std::string_view entry = CountryList[std::size_t(std::find_if(CountryList.begin(), CountryList.end(),
                                                                          [&](std::string_view e) { return e.substr(0, 3) == code; }) -
                                                             CountryList.begin())];
      std::string country(entry.substr(6));
      country.resize(19, ' ');
      EXPECT_EQ(line.substr(0, 35), "   " + std::string(entry.substr(0, 4)) + "     | " + country + "| ") << line;
    }
    // A ":" line adds the code of the last line that named one, so the final comparison covers
    // grouping and order together.
    printed.emplace_back(code, line.substr(35));
    pageTop = false;
  }
  EXPECT_EQ(printed, expected);
}

TEST(PrintMenu, CountryListSortsByCountryOnceAndSetsTheFlags) {
  MenuTest t;
  // Now two flags are set, so both must be seen to go to 0. The sort comes before the dialog, so
  // its effects remain although Esc cancels the printout.
  t.program.SortedByStation = 1;
  t.Run({kDown, kEnter, kEsc});
  EXPECT_TRUE(t.sortingShown);
  EXPECT_TRUE(InCountryOrder(t.program));
  EXPECT_EQ(t.program.OrderName, "COUNTRY (QTH) ");
  EXPECT_EQ(t.program.SortedByCountry, 1);
  EXPECT_EQ(t.program.SortedByFrequency, 0);
  EXPECT_EQ(t.program.SortedByStation, 0);

  MenuTest again;
  again.program.SortedByFrequency = 0;
  // The records are still in frequency order and only the flag says country. That no sort follows
  // shows that the flag decides.
  again.program.SortedByCountry = 1;
  const std::vector<std::string> before = again.program.StationTable;
  again.Run({kDown, kEnter, kEsc});
  EXPECT_FALSE(again.sortingShown);
  EXPECT_EQ(again.program.StationTable, before);
}

TEST(PrintMenu, AddressListAsksWithItsPageCountAndEscPrintsNothing) {
  MenuTest t;
  t.Run({kDown, kDown, kEnter, kEsc});
  EXPECT_EQ(t.mem.printer, "");
  // 17 blocks of three lines are 51 lines. Five pages hold 85 blocks, the 86th needs a sixth, and
  // the closing page is the seventh.
  EXPECT_EQ(t.pagesShown, " 7") << "no address file: 86 blocks of three lines, 17 to a page, and the closing page";
  EXPECT_EQ(t.program.ListingKind, PrintedListing::None);
  EXPECT_EQ(ui::OpenWindowCount(t.program), 1);
  EXPECT_EQ(t.mem.KeysLeft(), 0u);
}

}  // namespace
}  // namespace talvo
