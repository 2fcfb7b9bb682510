// The printed listings and their closing page.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "screen/pieces.h"
#include "screen/sorting.h"
#include "data/sort.h"
#include "data/tables.h"
#include "print/listings.h"
#include "print/printer_dialog.h"
#include "tests/app_test_support.h"
#include "tests/fixtures/station_fixture.h"
#include "tests/printout_support.h"
#include "ui/cp437.h"
#include "ui/memory_console.h"
#include "ui/windows.h"

namespace talvo {
namespace {

using ui::MemoryConsole;

constexpr TableSizes kSizes = testing::kFixtureSizes;

using testing::PrintedLines;

// The printout cut into pages at the form feeds.
std::vector<std::vector<std::string>> Pages(const std::string& bytes) {
  // Starts with one open page. A line ending in a form feed belongs to the page it closes and
  // opens the next, so a well-formed printout leaves one empty page at the end, which is dropped.
  // Empty input gives no pages.
  std::vector<std::vector<std::string>> pages(1);
  for (const std::string& line : PrintedLines(bytes)) {
    pages.back().push_back(line);
    if (line.ends_with('\f')) pages.emplace_back();
  }
  // A non-fatal check, as the function has to return a value. If it fails, the unfinished last
  // page is still removed, so later page counts are then one short.
  EXPECT_TRUE(pages.back().empty()) << "the printout ends on a form feed";
  pages.pop_back();
  return pages;
}

// Builds a station record by fixed positions, counted from 0: name 0-24, country code 25-27,
// "TT001" 28-32, frequency 33-39, TX-time with a blank 40-49, Pw 50-51, Rpm/IOC from 52. The
// caller must therefore pass a three-character qth and a seven-character qrg, or the later fields
// shift.
std::string Line(const std::string& name, const std::string& qth, const std::string& qrg, const std::string& pw = " 5",
                 const std::string& rpm = "120/576") {
  std::string s = name;
  // Pads a short name and cuts a long one, so the country code starts at position 25 either way.
  s.resize(25, ' ');
  return s + qth + "TT001" + qrg + "0000-2400 " + pw + rpm;
}

// A program printing listing `kind` with the windows PrintListings leaves
// open: the base window, the TitleBox and the PRINTING window.
struct ListingTest {
  explicit ListingTest(int16_t kind, TableSizes sizes = kSizes)
      : program(std::make_unique<MemoryConsole>(), sizes), mem(program.ConsoleAs<MemoryConsole>()) {
    // The fixture goes in first; tests then overwrite the records they care about, and the rest
    // keep fixture contents.
    testing::LoadFixture(program);
    FillAbbreviationTable(program);
    program.ListingKind = PrintedListing(kind);
    // Suppresses the empty line that precedes a run's first header, so page one has the same line
    // indexes as the pages after it.
    program.printout.FirstHeaderDone = 1;
    BaseWindow(program);
    TitleBox(program);
    // The CountryList form is used for every kind: here only the number of open windows matters,
    // not the label in this one.
    OpenPrintingWindow(program, PrintingForm::CountryList);
  }
  Program program;
  MemoryConsole& mem;
};

int CountStartingWith(const std::vector<std::string>& lines, const std::string& prefix) {
  return int(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(prefix); }));
}

// In frequency order as loaded, and in country order after its sort.
TEST(CompleteListing, FiftyOneStationLinesAPageAndTheTotalsOnPageSix) {
  for (const bool byCountry : {false, true}) {
    SCOPED_TRACE(byCountry ? "country order" : "frequency order");
    ListingTest t(1);
    if (byCountry) {
      // Pairs of a start counted from 1 and a length: 26, 3 is the country code and 1, 25 the
      // name, so stations within a country come out by name.
      t.program.SortKeys = {26, 3, 1, 25};
      // The heading takes its order from this text and not from the sort keys, so the two must be
      // set together.
      t.program.OrderName = "COUNTRY (QTH) ";
      SortStationTable(t.program);
    }
    std::string orderLine = "   Listing in " + std::string(byCountry ? "COUNTRY (QTH) " : "FREQUENCY (QRG) ") + "order";
    // Pads to 73 so that "Page" lands in the same column whatever the length of the order name.
    orderLine.resize(73, ' ');
    PrintCompleteListing(t.program);
    const auto pages = Pages(t.mem.printer);
    ASSERT_EQ(pages.size(), 6u) << "the closing page ends page six";
    // Four full pages and a remainder: 4 * 51 + 48 = 252 records. Page five has room left, yet the
    // totals go on a page of their own.
    const std::vector<int> stationLines = {51, 51, 51, 51, 48};
    for (int page = 0; page < 5; ++page) {
      // Seven header lines (title, rule, listing line, two empty lines, column heads, rule), then
      // the stations and the closing rule: 7 + 51 + 1 = 59 on a full page.
      EXPECT_EQ(int(pages[page].size()), 7 + stationLines[page] + 1) << "page " << page + 1;
      EXPECT_EQ(pages[page][2], orderLine + "Page " + std::to_string(page + 1));
      EXPECT_EQ(pages[page].back(), "   " + std::string(76, '-') + "\f");
    }
    const std::vector<std::string>& totals = pages[5];
    EXPECT_EQ(totals[5], "   Station                   | QTH | QRA   | QRG     | TX-time   | Pw | Rpm/IOC");
    EXPECT_EQ(totals[7], "   END LIST - Total number of printed records:      252 ");
    EXPECT_EQ(totals[8], "            - Total number of stations in the list: 86 ");
    // Both totals start in column 51. The records line has 46 characters up to its colon and five
    // blanks of padding, while the stations line reaches 51 by itself.
    EXPECT_EQ(totals[7].find(" 252 "), 51u);
    EXPECT_EQ(totals[11], "   " + std::string(76, '='));
    EXPECT_EQ(totals[13], "   QTH     = ITU country indicator (see ITU Country/Station list)");
    EXPECT_EQ(totals[19], "   IOC     = Transmission module (Index Of Coöperation)");
    EXPECT_EQ(totals[23], "   To tune in to the carrier frequency; substract or add 1.9 kHz.");
    EXPECT_EQ(totals[25], "   Used abbreviations:");
    EXPECT_EQ(totals.back(), "   " + std::string(76, '=') + "\f");
    EXPECT_EQ(t.program.printout.PageNumber, 6);
    EXPECT_EQ(ui::OpenWindowCount(t.program), 1) << "PRINTING window and TitleBox closed";
  }
}

TEST(CompleteListing, RepeatFormPwRuleAndTheNameAtTheTopOfAPage) {
  ListingTest t(1);
  std::vector<std::string>& table = t.program.StationTable;
  // Covers the Pw and Rpm/IOC rules: a blank Pw or "0 " prints as "-", and of "120/576" only the
  // part after the slash is printed, while "var" and "120" have no slash and print whole.
  table[1] = Line("Alpha", "D  ", " 3000.0", "  ", "120/576");
  table[2] = Line("Alpha", "D  ", " 3001.0", " 7", "var");
  // Records 51 and 52 are the same station on either side of the page break, the last line of page
  // one (index 7 + 50 = 57) and the first of page two (index 7). Without the break, record 52
  // would print colons.
  table[51] = Line("Beta", "G  ", " 3051.0", " 1", "120");
  table[52] = Line("Beta", "G  ", " 3052.0", "0 ", "120");
  PrintCompleteListing(t.program);
  const auto pages = Pages(t.mem.printer);
  EXPECT_EQ(pages[0][7], "   Alpha                     | D   | TT001 |  3000.0 | 0000-2400 |  - | 576");
  EXPECT_EQ(pages[0][8], "   :                         | :   | TT001 |  3001.0 | 0000-2400 |  7 | var");
  EXPECT_EQ(pages[0][8].size(), 75u);
  EXPECT_EQ(pages[0][57], "   Beta                      | G   | TT001 |  3051.0 | 0000-2400 |  1 | 120");
  EXPECT_EQ(pages[1][7], "   Beta                      | G   | TT001 |  3052.0 | 0000-2400 |  - | 120")
      << "the first line of a page names its station";
  // Printing changes the records in place: whatever reads StationTable after a complete listing
  // finds " -" where Pw was blank or "0 ".
  EXPECT_EQ(table[1].substr(50, 2), " -") << "the Pw rule writes the table";
  EXPECT_EQ(table[52].substr(50, 2), " -");
  EXPECT_EQ(table[2].substr(50, 2), " 7");
}

// Country order: D (two stations, one on three lines), then G.
TEST(CountryList, OneLinePerStationGroupedByCountry) {
  // Six slots give five station records, 1 to 5; the listing stops one short of StationCount, so
  // the last slot is not printed.
  ListingTest t(2, TableSizes{6, 2});
  std::vector<std::string>& table = t.program.StationTable;
  table[1] = Line("Alpha", "D  ", " 3000.0");
  table[2] = Line("Alpha", "D  ", " 4000.0");
  table[3] = Line("Alpha", "D  ", " 5000.0");
  table[4] = Line("Beta", "D  ", " 3000.0");
  table[5] = Line("Gamma", "G  ", " 3000.0");
  PrintCountryList(t.program);
  const std::vector<std::string> lines = PrintedLines(t.mem.printer);
  // Indexes 0-6 are the header, so the entries start at 7. Alpha takes one line for its three
  // records.
  const std::vector<std::string> body(lines.begin() + 7, lines.begin() + 10);
  const std::vector<std::string> expected = {
      "   D        | Germany            | Alpha                    ",
      "   :        | :                  | Beta                     ",
      "   G        | United Kingdom     | Gamma                    ",
  };
  EXPECT_EQ(body, expected);
  EXPECT_EQ(lines[10], "   " + std::string(76, '-') + "\f");
  // The rule at index 10 ends page one and the next header fills 11-17, so the closing text starts
  // at 18. The number agrees with the second table size, 2, not with the station lines printed.
  EXPECT_EQ(lines[18], "   END LIST - Total number of stations: 2 ");
  EXPECT_EQ(lines[19], "");
  EXPECT_EQ(lines[21], "   " + std::string(76, '='));
  EXPECT_EQ(lines[23], "   Used abbreviations:");
  EXPECT_EQ(lines[24], "   AFB    =  Air Force Base                         ");
  EXPECT_EQ(lines.back(), "   " + std::string(76, '=') + "\f");
}

// One country of 252 stations: the page breaks once inside it, then runs on.
TEST(CountryList, AnEntryRunningOntoANewPageNamesItsCountryAgain) {
  ListingTest t(2);
  // Rising numbers from 1001 keep the names distinct and already in order, so no sort is needed
  // and a station's place can be read from its name.
  for (int i = 1; i <= t.program.StationCount - 1; ++i)
    t.program.StationTable[i] = Line("Station " + std::to_string(1000 + i), "D  ", " 3000.0");
  PrintCountryList(t.program);
  const auto pages = Pages(t.mem.printer);
  ASSERT_EQ(pages.size(), 4u);
  EXPECT_EQ(int(pages[0].size()), 7 + 51 + 1);
  EXPECT_EQ(pages[0][7], "   D        | Germany            | Station 1001             ");
  EXPECT_EQ(pages[1][7], "   D        | Germany            | Station 1052             ");
  EXPECT_EQ(pages[1][8], "   :        | :                  | Station 1053             ");
  // Page one took 51 of the 252 stations, so 201 remain and stay together on page two.
  EXPECT_EQ(int(pages[1].size()), 7 + 201 + 1) << "no second break inside the entry";
  // Eight lines are seven of header and the closing rule, with nothing between them.
  EXPECT_EQ(pages[2].size(), 8u) << "the next entry breaks before it although it has no station";
  EXPECT_EQ(pages[3][7], "   END LIST - Total number of stations: 86 ");
}

// Replaces the first eleven station records and two of the three detail names. The third detail
// keeps its fixture name, which matches no record here and so gives the station without
// frequencies.
struct TransmissionTest : ListingTest {
  TransmissionTest() : ListingTest(4, TableSizes{12, 3}) {
    std::vector<std::string>& table = program.StationTable;
    const std::vector<std::string> qrgs = {" 3855.0", " 7880.0", "13882.5"};
    // Only Alpha's third record has 90/576, so the value printed for the block shows which record
    // it was taken from.
    for (int i = 1; i <= 3; ++i) table[i] = Line("Alpha", "D  ", qrgs[i - 1], " 5", i == 3 ? " 90/576" : "120/576");
    for (int i = 4; i <= 11; ++i) table[i] = Line("Beta North", "G  ", "1234" + std::to_string(i - 3) + ".0");
    program.DetailTable[1][1] = "Alpha";
    program.DetailTable[2][1] = "Beta";
    // The "#" in a detail's second line is what leads to the "NO Data Available" text.
    for (int k = 1; k <= 3; ++k) program.DetailTable[k][2] = "#";
  }
};

TEST(TransmissionListing, FrequenciesLastFirstWrappedAt50AndTheClosingPage) {
  TransmissionTest t;
  PrintTransmissionListing(t.program);
  const std::vector<std::string> lines = PrintedLines(t.mem.printer);
  const std::string pad(24, ' ');
  EXPECT_EQ(lines[2], "   Stations Transmission Info" + std::string(43, ' ') + "Page 1");
  EXPECT_EQ(lines[5], "   ALPHA, Germany");
  EXPECT_EQ(lines[7], "   NO Data Available; exact schedule NOT known.");
  // The records run from 3855.0 to 13882.5 and print in reverse; the leading blank of " 7880.0" is
  // dropped.
  EXPECT_EQ(lines[8], "   Frequencies:         13882.5, 7880.0, 3855.0 kHz");
  EXPECT_EQ(lines[9], "   Rpm/IOC:             90/576");
  EXPECT_EQ(lines[10], "");
  EXPECT_EQ(lines[11], "   BETA, Germany");
  // Each "12348.0, " takes nine characters, so five fill 45 of the 50 and the sixth moves to the
  // next line. The padding of 24 is the width of the label, which lines the values up.
  const std::vector<std::string> wrapped = {
      "   Frequencies:         12348.0, 12347.0, 12346.0, 12345.0, 12344.0,",
      pad + "12343.0, 12342.0, 12341.0 kHz",
  };
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 14, lines.begin() + 16), wrapped)
      << "a name that begins another collects its frequencies";
  EXPECT_EQ(CountStartingWith(lines, "   Frequencies:         -"), 1) << "the station on no line";
  // The closing text is searched for because the third block comes from the fixture and its length
  // is not fixed here.
  const auto end = std::find(lines.begin(), lines.end(), "   END LIST - Total number of stations: 3 ");
  ASSERT_NE(end, lines.end());
  EXPECT_EQ(*(end - 1), "   " + std::string(76, '-')) << "a plain rule, no form feed";
  EXPECT_EQ(*(end + 5), "   Mentioned times are in GMT/UTC");
  EXPECT_EQ(*(end + 9), "");
  EXPECT_EQ(*(end + 10), "   Used abbreviations:") << "no second rule before the abbreviations";
  EXPECT_EQ(t.program.CurrentRecord, 3);
  EXPECT_EQ(Pages(t.mem.printer).size(), 1u);
}

// 49 characters of frequencies take the one-line form, 50 go through WrapText:
// the same line on paper, but the block counts a line more.
TEST(TransmissionListing, FrequencyListOf49OrOf50Characters) {
  struct Case {
    int fiveDigit;
    std::string printed;
    int16_t pageLine;
  };
  // With ", " after it, a 7001.0 takes eight characters and a 12345.0 nine. One long value gives 5
  // * 8 + 9 = 49, two give 4 * 8 + 2 * 9 = 50. The 49-character case must stay first because it
  // supplies the baseline for the other.
  const Case cases[] = {
      {1, "   Frequencies:         7001.0, 7001.0, 7001.0, 7001.0, 7001.0, 12345.0 kHz", 0},
      {2, "   Frequencies:         7001.0, 7001.0, 7001.0, 7001.0, 12345.0, 12345.0 kHz", 1},
  };
  int16_t oneLinePageLine = 0;
  for (const Case& c : cases) {
    ListingTest t(4, TableSizes{7, 1});
    for (int i = 1; i <= 6; ++i) t.program.StationTable[i] = Line("Alpha", "D  ", i <= c.fiveDigit ? "12345.0" : " 7001.0");
    t.program.DetailTable[1][1] = "Alpha";
    t.program.DetailTable[1][2] = "#";
    PrintTransmissionListing(t.program);
    const std::vector<std::string> lines = PrintedLines(t.mem.printer);
    EXPECT_EQ(lines.at(8), c.printed);
    // Gets the list's length back from the paper: off go the 24 of the label and the 4 of " kHz",
    // and the 2 of the dropped final ", " are added. For the first case 75 - 24 - 4 + 2 = 49.
    EXPECT_EQ(lines.at(8).size() - 24 - 4 + 2, std::size_t(49 + c.fiveDigit - 1)) << "the FrequencyList's length";
    EXPECT_EQ(lines.at(9), "   Rpm/IOC:             120/576");
    if (c.pageLine == 0) oneLinePageLine = t.program.printout.PageLine;
    EXPECT_EQ(t.program.printout.PageLine, oneLinePageLine + c.pageLine);
  }
}

// With the fixture every block's printed lines are the lines it counts, so a
// line's place on the page is PageLine.
TEST(TransmissionListing, BlockStartsWheneverPageLineIsAtMost44) {
  ListingTest t(4);
  PrintTransmissionListing(t.program);
  const auto pages = Pages(t.mem.printer);
  // The loop below leaves out the last page, so several pages are needed for it to examine
  // anything.
  ASSERT_GT(pages.size(), 2u);
  int blocks = 0;
  for (std::size_t page = 0; page + 1 < pages.size(); ++page) {
    const std::vector<std::string>& lines = pages[page];
    const int header = 5;
    for (int i = header; i + 1 < int(lines.size()); ++i)
      if (lines[i + 1].starts_with("   ===")) {
        // The "===" line underlines a station's name, so index i is where the block begins.
        // PageLine is 5 after the five header lines, and a name at index 12 gives 5 + (12 - 5) =
        // 12.
        const int pageLine = 5 + (i - header);
        EXPECT_LE(pageLine, 44) << "page " << page + 1;
        ++blocks;
      }
    // The opposite direction: the closing rule is not counted, and the page must have passed 44,
    // since at 44 or less another block would still have started on it.
    const int pageLineAtBreak = 5 + (int(lines.size()) - 1 - header);
    EXPECT_GT(pageLineAtBreak, 44) << "page " << page + 1 << " broke early";
  }
  // The last page is counted by its Rpm/IOC lines, one to a block, because the closing text has a
  // "===" rule of its own that would pass for a block.
  EXPECT_EQ(blocks + CountStartingWith(pages.back(), "   Rpm/IOC:"), 86);
}

}  // namespace
}  // namespace talvo
