// The Stations Address List: every station with its address, whole blocks to
// a page, from the print menu to the closing page.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "screen/pieces.h"
#include "data/address_file.h"
#include "data/data_codec.h"
#include "data/data_file.h"
#include "data/tables.h"
#include "print/address_list.h"
#include "print/print_listings.h"
#include "tests/app_test_support.h"
#include "tests/fixtures/address_fixture.h"
#include "tests/fixtures/station_fixture.h"
#include "tests/printout_support.h"
#include "ui/keyboard.h"
#include "ui/memory_console.h"
#include "ui/windows.h"

namespace talvo {
namespace {

using testing::PrintedLines;
using ui::MemoryConsole;

const std::string kDown = MemoryConsole::Extended(ui::kKeyDown);
const std::string kEsc = "\x1b";

// The fixture's tables and, unless told otherwise, its address file read as
// start-up reads it; the main menu's TitleBox and FooterBar open.
struct ListTest {
  // The address file has to be on the console before LoadAddressFile looks for it. Without the
  // file the same call still runs, which is how the missing file is tested. Both fixtures are
  // built for the same sizes, so stations and addresses match.
  explicit ListTest(TableSizes sizes, bool addressFile = true)
      : program(std::make_unique<MemoryConsole>(), sizes), mem(program.ConsoleAs<MemoryConsole>()) {
    testing::LoadFixture(program);
    FillAbbreviationTable(program);
    program.ScrambleKey = FormScrambleKey();
    if (addressFile) mem.AddFile("TALVO.ADR", PackedFile(fixture::AddressFixture(sizes.stations, sizes.details)));
    LoadAddressFile(program);
    BaseWindow(program);
    TitleBox(program);
    FooterBar(program);
  }
  // Print menu entry 3, then the dialog's answer.
  void Run(const std::string& answer) {
    // Two Downs lead from entry 1 to entry 3 and Enter opens the dialog; the answer gets the
    // latest time, as it is meant for the dialog.
    mem.TypeAt(10, kDown);
    mem.TypeAt(20, kDown);
    mem.TypeAt(30, "\r");
    mem.TypeAt(40, answer);
    // The dialog and the PRINTING window are gone when PrintListings returns, so their texts are
    // picked up while it runs. Each string keeps the last text seen and stays empty if its window
    // never appeared.
    const int hook = mem.InstallTickHook([this] {
      if (mem.RowText(10).find("READY FOR USE;") != std::string::npos) pagesShown = mem.Text(14, 59, 2);
      if (mem.RowText(12).find("PRINTING") != std::string::npos) printing = mem.Text(12, 25, 32);
    });
    PrintListings(program);
    // The hook holds a pointer to this object and must not outlive it.
    mem.RemoveTickHook(hook);
  }
  Program program;
  // Refers to the console inside program, which therefore has to be declared first.
  MemoryConsole& mem;
  std::string pagesShown, printing;
};

std::string Header(int page) {
  // 3 blanks of margin, 21 characters of title, 48 blanks and "Page " make 77 columns, so a page
  // number of two digits ends in column 79, level with the dashes.
  return "   Stations Address List" + std::string(48, ' ') + "Page " + std::to_string(page);
}

const std::string kTopLine =
    "   TALVO v1.2 - FACSIMILE WEATHER STATIONS            " + std::string(fixture::kCaption.substr(1, 25));
const std::string kDashes = "   " + std::string(76, '-');
const std::string kEquals = "   " + std::string(76, '=');

// Five stations: addresses of four postal lines, none, three lines, none, one.
TEST(AddressList, PrintsEveryStationWithItsAddress) {
  // The second size is the number of stations; the last page must report it.
  ListTest t(TableSizes{8, 5});
  t.Run(" ");
  // The empty line at the top comes on the first page only. The text is compared as far as the
  // heading of the abbreviations; what follows is left open except for the closing line.
  const std::vector<std::string> list = {
      "",
      kTopLine,
      kDashes,
      Header(1),
      "",
      "",
      "   Testville, Germany",
      "   Testville Weather Office, Radiofacsimile Section",
      "   1 Harbour Road",
      "   Testville TV1 2AB",
      "   Testland",
      "",
      "   Testville North, Germany",
      "   not known",
      "",
      "   Bramford Test Radio, Argentina",
      "   Test Weather Service, Fax Desk 3",
      "   PO Box 3",
      "   Test City",
      "   Testland",
      "",
      "   Coldford Meteo Test, Australia",
      "   not known",
      "",
      "   Silent Test Station, United Kingdom",
      "   Silent Test Station, care of the Test Post Office",
      "",
      kDashes + "\f",
      kTopLine,
      kDashes,
      Header(2),
      "",
      "",
      "   END LIST - Total number of stations:             5 ",
      "            - Stations with a known address:        3 ",
      "",
      "",
      kEquals,
      "",
      "   Used abbreviations:",
  };
  const std::vector<std::string> lines = PrintedLines(t.mem.printer);
  // Guards the copy below, which would run past the end of a shorter printout.
  ASSERT_GT(lines.size(), list.size());
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + list.size()), list);
  EXPECT_EQ(lines.back(), kEquals + "\f");
  // One page of stations and the closing page.
  EXPECT_EQ(t.pagesShown, " 2");
  EXPECT_EQ(t.printing, " PRINTING Stations Address List ");
  EXPECT_EQ(t.program.ListingKind, PrintedListing::None);
  EXPECT_EQ(ui::OpenWindowCount(t.program), 1) << "the PRINTING window and the TitleBox closed";
}

// Long addresses wrap at blanks within the page's 76 columns.
TEST(AddressList, LongPostalLinesWrapToThePage) {
  ListTest t(TableSizes{8, 10});
  t.Run(" ");
  const std::vector<std::string> lines = PrintedLines(t.mem.printer);
  // The first line is exactly 76 characters after the margin, so the limit itself is still allowed
  // and the wrap comes before "Marine".
  const std::vector<std::string> block = {
      "   Fictional Meteorological and Hydrological Service of Testland, Department of",
      "   Marine Forecasts, Radiofacsimile Broadcasts and Listener Reports",
      "   PO Box 9",
      "   Test City 9",
      "   Testland",
      "",
  };
  auto at = std::find(lines.begin(), lines.end(), block[0]);
  ASSERT_NE(at, lines.end());
  // The station's title stands directly above its address. Stepping back is possible because a
  // printout starts with an empty line, which cannot be the one found.
  EXPECT_TRUE(at[-1].starts_with("   Holtford Test Radio, ")) << at[-1];
  ASSERT_GE(lines.end() - at, std::ptrdiff_t(block.size()));
  EXPECT_EQ(std::vector<std::string>(at, at + std::ptrdiff_t(block.size())), block);
}

TEST(AddressList, WithoutAnAddressFileEveryAddressIsUnknown) {
  ListTest t(TableSizes{8, 3}, false);
  t.Run(" ");
  const std::vector<std::string> lines = PrintedLines(t.mem.printer);
  // One such line for each of the three stations.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "   not known (no address file TALVO.ADR)"), 3);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "            - Stations with a known address:        0 "), 1);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "            - No address file (TALVO.ADR) was found"), 1);
}

// At the shipped size the list takes several pages: each page holds whole
// station blocks (a title line, its address lines, an empty line), at most 51
// lines, and the next block would not have fitted; the dialog's page count
// is the number of pages printed.
TEST(AddressList, PagesHoldWholeBlocksAndTheCountIsRight) {
  ListTest t(TableSizes{253, 86});
  t.Run(" ");
  const std::vector<std::string> lines = PrintedLines(t.mem.printer);

  std::vector<std::vector<std::string>> pages(1);
  for (const std::string& line : lines) {
    // The line carrying the form feed is the page's closing rule; it is dropped, so it does not
    // count among the page's lines.
    if (line.ends_with("\f")) {
      pages.emplace_back();
      continue;
    }
    pages.back().push_back(line);
  }
  pages.pop_back();  // after the last form feed: nothing
  // The dialog shows the count in two columns, with a blank before a single digit.
  EXPECT_EQ(t.pagesShown, std::to_string(pages.size()).size() < 2 ? " " + std::to_string(pages.size())
                                                                    : std::to_string(pages.size()));
  // Two pages of stations and the closing page are the least with which the check for unused room
  // runs at all.
  ASSERT_GE(pages.size(), 3u);

  // Blocks of each page but the closing one, after its five header lines.
  std::vector<int> blockSizes;
  int stationsSeen = 0;
  for (std::size_t n = 0; n + 1 < pages.size(); ++n) {
    // A page starts with five lines of header, and the first page has one empty line more before
    // them, so its body starts at 6 and its page line is at 3 instead of 2.
    std::vector<std::string> body(pages[n].begin() + (n == 0 ? 6 : 5), pages[n].end());
    EXPECT_EQ(pages[n][n == 0 ? 3 : 2], Header(int(n + 1)));
    EXPECT_LE(body.size(), 51u) << "page " << n + 1;
    ASSERT_FALSE(body.empty());
    // Each block ends with an empty line, so a page ending in one has not cut a block in two.
    EXPECT_EQ(body.back(), "") << "page " << n + 1 << " ends inside a block";
    int size = 0;
    for (const std::string& line : body) {
      ++size;
      if (line.empty()) {
        blockSizes.push_back(size);
        size = 0;
        ++stationsSeen;
      }
    }
    // Leaves out the last page of stations, because the page after it is the closing one and has
    // no block to compare.
    if (n + 2 < pages.size()) {
      const int nextBlock = [&] {
        const std::vector<std::string>& next = pages[n + 1];
        int count = 0;
        // Counts the first block of the next page with its empty line, starting after the five
        // header lines.
        for (std::size_t i = 5; i < next.size(); ++i) {
          ++count;
          if (next[i].empty()) break;
        }
        return count;
      }();
      // A block moves to the next page only if it would pass 51 lines: after 48 lines a block of 4
      // has to move, while one of 3 would still fit.
      EXPECT_GT(int(body.size()) + nextBlock, 51) << "page " << n + 1 << " had room for the next block";
    }
  }
  EXPECT_EQ(stationsSeen, 86);
  EXPECT_EQ(pages.back()[5], "   END LIST - Total number of stations:             86 ");
}

TEST(AddressList, EscInTheDialogPrintsNothing) {
  ListTest t(TableSizes{8, 5});
  t.Run(kEsc);
  EXPECT_EQ(t.mem.printer, "");
  // The page count is worked out before the question is asked, so it is shown even when Esc then
  // prints nothing.
  EXPECT_EQ(t.pagesShown, " 2");
  EXPECT_EQ(t.program.ListingKind, PrintedListing::None);
  EXPECT_EQ(ui::OpenWindowCount(t.program), 1) << "the TitleBox closed";
}

}  // namespace
}  // namespace talvo
