// One station's transmission details: the block of the transmission listing
// and the one-page station data printout.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "screen/pieces.h"
#include "data/tables.h"
#include "print/transmission_details.h"
#include "tests/printout_support.h"
#include "ui/cp437.h"
#include "ui/memory_console.h"
#include "ui/windows.h"

namespace talvo {
namespace {

using ui::MemoryConsole;

using testing::PrintedLines;

// Checks the printed text of one station's transmission data, first as the block a listing
// contains and then as the full one-page printout. Each test builds a DetailsTest with small
// hand-made tables, changes the few fields its case is about, runs the print call and compares the
// captured printer bytes as lines. The block picks its station through CurrentRecord, the page
// through CurrentStation. Tests of the line count also read printout.PageLine, which goes on from
// its earlier value. Loops build a new fixture for each case, so no table or counter carries over
// to the next.
std::string Line(const std::string& name, const std::string& qth, const std::string& qra, const std::string& qrg,
                 const std::string& tx, const std::string& pw, const std::string& rpm) {
  // A row is one string of fixed-width fields without separators, and only the name is padded
  // here, so callers must pass the other fields at full width. Counting from 0, qth starts at 25,
  // qra at 28, qrg at 33, tx at 40, pw at 50 and rpm at 52. A frequency passed as "3855.0" without
  // its leading blank would shift everything behind it one place to the left.
  std::string s = name;
  // A name longer than 25 characters is cut by the same call, so the fields behind it keep their
  // places either way.
  s.resize(25, ' ');
  return s + qth + qra + qrg + tx + pw + rpm;
}

// Two detail stations and four station lines (the last the end marker).
struct DetailsTest {
  DetailsTest() : program(std::make_unique<MemoryConsole>(), TableSizes{5, 2}), mem(program.ConsoleAs<MemoryConsole>()) {
    CreateTables(program);
    // Rows 1, 3 and 4 belong to one station and row 2 to another, so a printout that took
    // neighbouring rows instead of matching the station would show DXA01. Row 3 has a power of 0
    // and row 4 a blank one, two values that the page prints as a dash.
    program.StationTable[1] = Line("AbCdefGhi", "G  ", "GXA01", " 3855.0", "0000-2400 ", " 5", "120/576");
    program.StationTable[2] = Line("Other", "D  ", "DXA01", " 7880.0", "0000-2400 ", "10", "120");
    program.StationTable[3] = Line("AbCdefGhi", "G  ", "GXA02", "13882.5", "0600-1800 ", " 0", "120/var");
    program.StationTable[4] = Line("AbCdefGhi", "G  ", "GXA03", "17000.0", "-         ", "  ", "var");
    program.StationTable[5] = Line("~~ END", "ZZZ", "~~~~~", "99999.9", "-         ", " -", "---");
    SetStation(1, "AbCdefGhi", "G", {"0000 1200", "-", "0300", "-", "-", "0000 0600 1200 1800", "-"});
    // The seven texts go into columns 2 to 8 in the order the block prints them, so the sixth,
    // 0000 0600 1200 1800, comes out as the Satellite Picture.
    SetStation(2, "Nowhere", "XYZ", {"#", "-", "-", "-", "-", "-", "-"});
    program.CaptionLine = " Test caption";
    BaseWindow(program);
  }
  void SetStation(int k, const std::string& name, const std::string& code, const std::vector<std::string>& schedule) {
    program.DetailTable[k][1] = name;
    // The list must hold at least seven entries, because schedule[0] to schedule[6] are read
    // without a check. Column 9, the source text, is left alone; a test that wants a SOURCE line
    // fills it itself.
    for (int j = 2; j <= 8; ++j) program.DetailTable[k][j] = schedule[j - 2];
    program.DetailTable[k][10] = code;
  }
  std::vector<std::string> Details(int station) {
    program.CurrentRecord = int16_t(station);
    // Clearing first limits the result to the lines of this call. PageLine is not reset, so it
    // counts on from whatever the test left in it.
    mem.printer.clear();
    PrintTransmissionDetails(program);
    return PrintedLines(mem.printer);
  }
  Program program;
  MemoryConsole& mem;
};

TEST(TransmissionDetails, TitleUnderlineAndScheduleOfTheListingBlock) {
  DetailsTest t;
  // Starting at 5 shows that the block adds to the count instead of setting it. The sum is 16:
  // title and underline, seven schedule entries, then the blank line and the note.
  t.program.printout.PageLine = 5;
  const std::vector<std::string> expected = {
      "   ABCDEFGHI, United Kingdom",
      "   " + std::string(25, '='),
      "   Surface Analysis:    0000 1200",
      "   Surface Prognosis:   -",
      "   500hPa Analysis:     0300",
      "   500hPa Prognosis:    -",
      "   Sea State Prognosis: -",
      "   Satellite Picture:   0000 0600 1200 1800",
      "   Tropical Warnings:   -",
      "",
      "   A < - > indicates that NO such data is transmitted",
  };
  EXPECT_EQ(t.Details(1), expected);
  EXPECT_EQ(t.program.CurrentStation, 1) << "taken from CurrentRecord";
  EXPECT_EQ(t.program.printout.PageLine, 5 + 2 + 7 + 2);
}

TEST(TransmissionDetails, LongScheduleLinesContinueInColumn25) {
  // The label part of a schedule line is 24 characters wide, so a continuation needs 24 blanks to
  // stand under the text.
  const std::string pad(24, ' ');
  struct Case {
    int length;
    std::vector<std::string> lines;
    int pageLines;
  };
  // Different letters surround the first cut, so a split one place off would show: the first 54
  // characters end in bcde and the next piece begins with fghijk. The y's start at 108 and the z's
  // at 162, exactly where the third and fourth pieces begin.
  std::string text = std::string(50, 'a') + "bcdefghijklmn";
  text += std::string(108 - text.size(), 'x') + std::string(54, 'y') + "zz";
  const std::string head = "   Tropical Warnings:   " + text.substr(0, 54);
  // Past 108 characters the rest goes on in pieces of 54, none wider than the page.
  const std::vector<Case> cases = {
      {53, {"   Tropical Warnings:   " + text.substr(0, 53)}, 1},
      {54, {head, pad}, 2},
      {60, {head, pad + "fghijk"}, 2},
      {108, {head, pad + text.substr(54, 54)}, 2},
      {109, {head, pad + text.substr(54, 54), pad + "y"}, 3},
      {164, {head, pad + text.substr(54, 54), pad + std::string(54, 'y'), pad + "zz"}, 4},
  };
  // The two edges differ: a text of exactly 54 characters is followed by a continuation of blanks
  // and counts two page lines, while one of exactly 108 gets no empty third line. At 109 a single
  // y moves to the third line, and 164 splits into 54, 54, 54 and 2.
  for (const Case& c : cases) {
    DetailsTest t;
    t.program.DetailTable[1][8] = text.substr(0, std::size_t(c.length));
    const std::vector<std::string> lines = t.Details(1);
    ASSERT_EQ(lines.size(), 10u + c.lines.size()) << c.length;
    // The first eight lines are the title, the underline and the six entries before Tropical
    // Warnings, and the last two are the blank line and the note. What remains between them is the
    // entry under test.
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 8, lines.end() - 2), c.lines) << c.length;
    EXPECT_EQ(t.program.printout.PageLine, 2 + 6 + c.pageLines + 2) << c.length;
  }
}

// A split that falls on the blank between two times drops it: the next
// time stands in column 25, under the first one, not a column right of it.
TEST(TransmissionDetails, AContinuationStartsAtTheNextTime) {
  std::string times;
  for (int hour = 0; hour < 24; ++hour) times += (hour ? " " : "") + std::string(hour < 10 ? "0" : "") + std::to_string(hour) + "00";
  // Guards the premise of the test: eleven times and the ten blanks between them fill exactly 54
  // characters, so the cut falls on the blank before 1100.
  ASSERT_EQ(times.substr(54, 5), " 1100");
  DetailsTest t;
  t.program.DetailTable[1][2] = times;  // 119 characters: blanks after characters 54 and 109
  const std::vector<std::string> lines = t.Details(1);
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[2], "   Surface Analysis:    " + times.substr(0, 54));
  // Starting at 55 skips that blank. The piece runs from 1100 to 2100, again 54 characters, and
  // the blank at 109 is dropped in the same way, which leaves 2200 2300 for the last line.
  EXPECT_EQ(lines[3], std::string(24, ' ') + times.substr(55, 54));
  EXPECT_EQ(lines[4], std::string(24, ' ') + "2200 2300");
  EXPECT_EQ(lines[3].find_first_not_of(' '), lines[2].find_first_of('0')) << "the same column as the first";
}

TEST(TransmissionDetails, MarkerByTheFirstCharacterOfLine2) {
  struct Case {
    std::string line2, printed;
  };
  const std::vector<Case> cases = {
      {"#", "   NO Data Available; exact schedule NOT known."},
      {"# 0300 0900 times unconfirmed", "   NO Data Available; exact schedule NOT known."},
      {"*", "   NO Data Available; broadcast dictated by the needs of the German Air Force"},
      {"&", "   NO Data Available; broadcast dictated by the needs of the U.S. Air Force."},
      {"!", "   Station is NOT transmitting any of data as mentioned in the programme."},
      {"%", "   Station is broadcasting aviation data only; NO surface data is transmitted"},
  };
  // The other columns of station 1 still hold times, yet only three lines come out: the marker's
  // sentence takes the place of the whole schedule, its closing blank line and its note. Text
  // after the marker is not printed, as the # case with 0300 0900 shows.
  for (const Case& c : cases) {
    DetailsTest t;
    t.program.DetailTable[1][2] = c.line2;
    const std::vector<std::string> lines = t.Details(1);
    ASSERT_EQ(lines.size(), 3u) << c.line2;
    EXPECT_EQ(lines[2], c.printed);
    EXPECT_EQ(t.program.printout.PageLine, 3) << c.line2;
  }
}

TEST(TransmissionDetails, EmptyLine2IsAScheduleAndUnknownCodeGivesNoCountry) {
  DetailsTest t;
  // This replaces the # of station 2. An empty text has no first character, so it must not be
  // taken for a marker, and its entry prints as the bare label.
  t.program.DetailTable[2][2] = "";
  const std::vector<std::string> lines = t.Details(2);
  ASSERT_EQ(lines.size(), 11u);
  // The comma and the blank stay when XYZ yields no country, and the underline is as long as that
  // whole title, nine characters with the trailing blank.
  EXPECT_EQ(lines[0], "   NOWHERE, ");
  EXPECT_EQ(lines[1], "   =========");
  EXPECT_EQ(lines[2], "   Surface Analysis:    ");
}

// The whole F10 page of a station with three station lines.
TEST(StationData, OnePageWithFrequencyTableScheduleAndTail) {
  DetailsTest t;
  t.program.printout.FirstHeaderDone = 1;
  t.program.CurrentStation = 1;
  t.program.printout.PageNumber = 3;
  t.program.AddressFileFound = 1;
  // Index 0 is a filler, since addresses are found by station number: the long text belongs to
  // station 1 and the dash to station 2.
  t.program.AddressTable = {"", "Weather Office of Testland, Radiofacsimile Section; 1 Harbour Road; Testville TV1 2AB; Testland",
                            "-"};
  t.program.DetailTable[1][9] = "Test notes 2001";
  const int windows = ui::OpenWindowCount(t.program);
  PrintStationData(t.program);
  const std::vector<std::string> expected = {
      "   TALVO v1.2 - FACSIMILE WEATHER STATIONS            Test caption",
      "   " + std::string(76, '-'),
      "   Station Info",
      "",
      "",
      "   ABCDEFGHI, United Kingdom",
      "   " + std::string(25, '='),
      "",
      "   QRA   │QRG      │TX-time    │Pw",
      "   --------------------------------",
      "   GXA01 │  3855.0 │ 0000-2400 │  5",
      "   GXA02 │ 13882.5 │ 0600-1800 │  -",
      "   GXA03 │ 17000.0 │ -         │  -",
      "",
      "   QRA     = CallSign",
      "   QRG     = Frequency in kiloHerz",
      "             (Frequencies can be assigned frequencies; if so, then",
      "              subtract or add 1.9 kHz, to tune in to the carrier frequency)",
      "   TX-time = Frequency is in use at the mentioned time (GMT/UTC)",
      "   Pw      = Transmitter Power in kiloWatt",
      "   -       = Data is NOT known",
      "",
      "",
      "   Transmissions details (times in GMT/UTC)",
      "   ----------------------------------------",
      "   Surface Analysis:    0000 1200",
      "   Surface Prognosis:   -",
      "   500hPa Analysis:     0300",
      "   500hPa Prognosis:    -",
      "   Sea State Prognosis: -",
      "   Satellite Picture:   0000 0600 1200 1800",
      "   Tropical Warnings:   -",
      "",
      "   A < - > indicates that NO such data is transmitted",
      "",
      "   Used Rpm/IOC: 120/576, 120/var, var",
      "",
      "   Rpm = Drum speed (line scan per minute)",
      "   IOC = Transmission module (Index Of Coöperation)",
      "   var = variable",
      "",
      "",
      // A first line of exactly 76 characters.
      "   ADDRESS: Weather Office of Testland, Radiofacsimile Section; 1 Harbour Road;",
      "   Testville TV1 2AB; Testland",
      "   SOURCE:  Test notes 2001",
      "",
      "   " + std::string(76, '-') + "\f",
  };
  EXPECT_EQ(PrintedLines(t.mem.printer), expected);
  // The page ends in a form feed, CR and LF, three bytes. As find returns the first match, a match
  // at that place also rules out an earlier form feed.
  EXPECT_EQ(t.mem.printer.find('\f'), t.mem.printer.size() - 3) << "one page, one form feed";
  EXPECT_EQ(t.program.printout.PrintOneStation, 1);
  EXPECT_EQ(t.program.printout.PageNumber, 4);
  // The page shows this row's power of 0 as a dash. The change must stay on paper, because the
  // table is program state that outlives the printout.
  EXPECT_EQ(t.program.StationTable[3].substr(50, 2), " 0") << "the table keeps its power field";
  EXPECT_EQ(ui::OpenWindowCount(t.program), windows + 1) << "the PRINTING window stays open";
  EXPECT_EQ(t.mem.Text(8, 51, 9), " PRINTING");
  EXPECT_GE(t.mem.Seconds(), 1.0);
}

// The address lines, and the source's when DetailTable line 9 names one;
// none of them counts in PageLine.
TEST(StationData, AddressAreaForEachKindOfAddress) {
  const std::string longWord(80, 'W');
  struct Case {
    const char* what;
    int16_t fileFound;
    std::string address, source;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"one postal line", 1, "Test Office", "", {"   ADDRESS: Test Office"}},
      {"not known", 1, "-", "", {"   ADDRESS: not known"}},
      {"no address file", 0, "Test Office", "", {"   ADDRESS: not known (no address file TALVO.ADR)"}},
      {"a word too long for the line", 1, longWord, "",
       {"   ADDRESS:", "   " + longWord.substr(0, 76), "   " + longWord.substr(76)}},
      {"with a long source", 1, "-", "Test notes 2001; address from a test letter of " + std::string(40, 'x'),
       {"   ADDRESS: not known", "   SOURCE:  Test notes 2001; address from a test letter of",
        "   " + std::string(40, 'x')}},
  };
  // Without an address file the stored address is ignored, even a real one. The 80 W's do not fit
  // beside the label, so ADDRESS: stands alone and the word is cut into 76 and 4 characters. In
  // the last case the label and the text up to "of" take 55 characters, and the 40 x's would pass
  // 76, so they move down.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DetailsTest t;
    t.program.CurrentStation = 1;
    t.program.AddressFileFound = c.fileFound;
    t.program.AddressTable = {"", c.address, "-"};
    // An empty source gives no SOURCE line, so the first four cases end with the address.
    t.program.DetailTable[1][9] = c.source;
    PrintStationData(t.program);
    const std::vector<std::string> lines = PrintedLines(t.mem.printer);
    // Station 1 has rows with var, so this legend line is printed in each case and can serve as an
    // anchor. Two blank lines follow it, which puts the address area three lines further on.
    const auto at = std::find(lines.begin(), lines.end(), "   var = variable");
    ASSERT_NE(at, lines.end());
    std::vector<std::string> tail(at + 3, lines.end());
    std::vector<std::string> expected = c.lines;
    expected.push_back("");
    expected.push_back("   " + std::string(76, '-') + "\f");
    EXPECT_EQ(tail, expected);
    EXPECT_EQ(t.program.printout.PageLine, 11) << "title and schedule only";
  }
}

TEST(StationData, StationOwningNoLineHasAnEmptyTable) {
  DetailsTest t;
  t.program.printout.FirstHeaderDone = 1;
  // Station 2 has details but no row in StationTable. Its table ends right after the rule, both
  // legends for special values are left out, and Used Rpm/IOC has nothing behind its label, unlike
  // a station whose rows all say "-".
  t.program.CurrentStation = 2;
  PrintStationData(t.program);
  const std::vector<std::string> lines = PrintedLines(t.mem.printer);
  ASSERT_GE(lines.size(), 20u);
  EXPECT_EQ(lines[9], "   --------------------------------");
  EXPECT_EQ(lines[10], "");
  EXPECT_EQ(lines[16], "   Pw      = Transmitter Power in kiloWatt");
  EXPECT_EQ(lines[17], "");
  EXPECT_EQ(lines[20], "   ----------------------------------------");
  EXPECT_EQ(lines[21], "   NO Data Available; exact schedule NOT known.");
  EXPECT_EQ(lines[22], "");
  EXPECT_EQ(lines[23], "   Used Rpm/IOC: ");
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "   -       = Data is NOT known"), 0);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "   var = variable"), 0);
}

// Used Rpm/IOC gives each value the station's lines know, once, in table
// order; a line that does not know it ("-") hides none of them, and "-"
// stands only when no line knows one.
TEST(StationData, UsedRpmIocFromEveryLineOfTheStation) {
  struct Case {
    std::vector<std::string> rpms;  // of the station's three lines
    std::string used;
    bool variable;
  };
  const std::vector<Case> cases = {
      {{"120/576", "120/576", "-"}, "120/576", false},  // three lines know it, the last does not
      {{"-", "120/576", "120/576"}, "120/576", false},
      {{"-", "-", "-"}, "-", false},
      {{"120/576", "-", "60/576"}, "120/576, 60/576", false},
      {{"120/576", "var", "120/576"}, "120/576, var", true},
  };
  // Row 2 keeps its rpm of 120 but belongs to another station. Whole lines are compared, so a
  // stray 120 in the list would fail the count.
  for (const Case& c : cases) {
    DetailsTest t;
    t.program.StationTable[1] = Line("AbCdefGhi", "G  ", "GXA01", " 3855.0", "0000-2400 ", " 5", c.rpms[0]);
    t.program.StationTable[3] = Line("AbCdefGhi", "G  ", "GXA02", "13882.5", "0600-1800 ", " 5", c.rpms[1]);
    t.program.StationTable[4] = Line("AbCdefGhi", "G  ", "GXA03", "17000.0", "0000-2400 ", " 5", c.rpms[2]);
    t.program.CurrentStation = 1;
    PrintStationData(t.program);
    const std::vector<std::string> lines = PrintedLines(t.mem.printer);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "   Used Rpm/IOC: " + c.used), 1) << c.used;
    // In the last case the var stands in the middle row only, and the legend still appears.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "   var = variable"), c.variable ? 1 : 0) << c.used;
  }
}

// The Pw and TX-time legend depends only on the station's last line in the
// table's order; the Rpm/IOC values and their legend on all of them.
TEST(StationData, LegendsFollowTheLastStationLine) {
  struct Case {
    std::string tx, pw, rpm;
    bool notKnown, variable;
  };
  const std::vector<Case> cases = {
      {"0000-2400 ", " 5", "120/576", false, false},
      {"-         ", " 5", "120/576", true, false},
      {"0000-2400 ", "--", "120/576", true, false},
      {"0000-2400 ", " 5", "var", false, true},
      {"0000-2400 ", " 5", "120/var", false, true},
      {"0000-2400 ", " 5", "variabl", false, true},
      {"0000-2400 ", " 5", "12var/6", false, false},
  };
  for (const Case& c : cases) {
    DetailsTest t;
    // Row 3 loses its 120/var here, so a variable value can come from the last row alone. Its
    // power of 0 still prints as a dash, and the first case shows that this does not bring the
    // legend for unknown data.
    t.program.StationTable[3] = Line("AbCdefGhi", "G  ", "GXA02", "13882.5", "0600-1800 ", " 0", "120/576");
    t.program.StationTable[4] = Line("AbCdefGhi", "G  ", "GXA03", "17000.0", c.tx, c.pw, c.rpm);
    t.program.CurrentStation = 1;
    PrintStationData(t.program);
    const std::vector<std::string> lines = PrintedLines(t.mem.printer);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "   -       = Data is NOT known"), c.notKnown ? 1 : 0)
        << c.tx << c.pw;
    // In these cases var counts at the start of the value or right after the slash. 12var/6 holds
    // the same letters elsewhere and brings no legend.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "   var = variable"), c.variable ? 1 : 0) << c.rpm;
    // Equal values are listed once, so a last row that repeats 120/576 adds nothing to the list.
    const std::string used = c.rpm == "120/576" ? c.rpm : "120/576, " + c.rpm;
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "   Used Rpm/IOC: " + used), 1) << c.rpm;
  }
}

}  // namespace
}  // namespace talvo
