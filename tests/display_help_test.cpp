// The help system F1 opens in the listing browser, on the memory backend: the
// menu, the three help windows with their key-hint lines, and the way back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/pieces.h"
#include "app_test_support.h"
#include "data/tables.h"
#include "display/help.h"
#include "display/listing_browser.h"
#include "display/station_information.h"
#include "ui/keyboard.h"
#include "ui/text_output.h"
#include "ui/windows.h"

namespace talvo {
namespace {

using testing::Repeat;
using testing::TestProgram;
using ui::MemoryConsole;

// Esc is one plain byte, while the function keys below are built with MemoryConsole::Extended from
// their ui key codes.
const std::string kEsc = "\x1b";
const std::string kF1 = MemoryConsole::Extended(ui::kKeyF1);
const std::string kF2 = MemoryConsole::Extended(ui::kKeyF2);
const std::string kF3 = MemoryConsole::Extended(ui::kKeyF3);
const std::string kF4 = MemoryConsole::Extended(ui::kKeyF4);

// A row's attributes as marks: "." 112, "-" 120, "#" 127, "?" anything else.
std::string AttributeMarks(const MemoryConsole& mem, int row, int column, int count) {
  // The mark at index i belongs to column + i, so a marks string lines up under the text read from
  // the same columns.
  std::string marks;
  for (int c = column; c < column + count; ++c) {
    switch (mem.Attribute(row, c)) {
      case 112: marks += '.'; break;
      case 120: marks += '-'; break;
      case 127: marks += '#'; break;
      // No expected string in these tests contains "?", so an attribute outside the three known
      // ones makes the comparison fail at its own position.
      default: marks += '?';
    }
  }
  return marks;
}

// Every cell of the screen, character and attribute.
std::vector<std::pair<uint8_t, uint8_t>> Cells(const MemoryConsole& mem) {
  std::vector<std::pair<uint8_t, uint8_t>> cells;
  // Cells are stored row by row, 2000 in all: row r, column c lands at index (r - 1) * 80 + c - 1,
  // so row 23, column 3 is cell 1762.
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) cells.emplace_back(mem.Character(r, c), mem.Attribute(r, c));
  return cells;
}

// A key-hint line on row 23, columns 3-78: its text and its attribute marks.
struct HintLine {
  std::string text;
  std::string marks;
};

// Both strings of a HintLine are 76 columns long and describe the same cells, so a change to the
// text needs its marks shifted too. Offset 0 is screen column 3.
const HintLine kMenuHints = {
    "                              <Esc> = EXIT Help                             ",
    "..............................#####...-----................................."};
// Worked through: "<Esc>" is at offsets 1-5 and marked "#", hence screen columns 4-8. The dashes
// at offsets 9-13 cover "EXIT" and the blank after it, and "<F3>" at 20-23 is marked again.
const HintLine kGeneralHelpHints = {
    " <Esc> = EXIT Help, <F3> = Station Abbreviations, <F4> = ITU Country Codes  ",
    ".#####...-----......####..........................####......................"};
// Each help window's line names the keys of the other two windows and leaves out its own, although
// that key still works and reopens the window.
const HintLine kAbbreviationsHints = {
    "      <Esc> = EXIT Help, <F2> = General Help, <F4> = ITU Country Codes      ",
    "......#####...-----......####.................####.........................."};
const HintLine kCountryCodesHints = {
    "    <Esc> = EXIT Help, <F2> = General Help, <F3> = Station Abbreviations    ",
    "....#####...-----......####.................####............................"};
// Here the dashes cover exactly the nine characters of "Main Menu", offsets 24-32, with no
// trailing blank.
const HintLine kStationHints = {
    "  <Space> = Back to the Main Menu, <F1> = Help, <F10> = Print station data  ",
    "..#######...............---------..####.........#####......................."};

// Text and colours are compared separately and without stopping, so one run reports both when a
// line is wrong. The 76 columns end at column 78.
void ExpectHints(const MemoryConsole& mem, const HintLine& hints) {
  EXPECT_EQ(mem.Text(23, 3, 76), hints.text);
  EXPECT_EQ(AttributeMarks(mem, 23, 3, 76), hints.marks);
}

// The double frame of a window's top and bottom rows.
void ExpectFrame(const MemoryConsole& mem, int row, int column, int height, int width) {
  // The width counts screen columns, not bytes, since the box characters take several bytes each
  // in UTF-8. Two columns go to the corners; the sides between the two rows are not examined.
  EXPECT_EQ(mem.Text(row, column, width), "╔" + Repeat("═", width - 2) + "╗") << "top row " << row;
  // The height includes both frame rows: the menu window at row 9 with height 7 has its bottom on
  // row 15.
  EXPECT_EQ(mem.Text(row + height - 1, column, width), "╚" + Repeat("═", width - 2) + "╝")
      << "bottom row " << row + height - 1;
}

// The browser's screen as the help system finds it: a base window, a listing
// window full of text the help windows cover, the footer and the mode's hints.
struct HelpSession {
  // A mainChoice of 3 gives the station information mode and 1 the general display. The order name
  // carries its own trailing blank, as the names passed by the tests do.
  explicit HelpSession(int16_t mainChoice, int16_t sortOrder = 1, std::string orderName = "FREQUENCY (QRG) ") {
    CreateTables(p);
    FillAbbreviationTable(p);
    p.MainChoice = MainMenuEntry(mainChoice);
    p.SortOrder = StationOrder(sortOrder);
    p.OrderName = std::move(orderName);
    BaseWindow(p);
    // The window spans rows 7-21 and columns 4-77, the place of the real listing.
    ui::OpenWindow(p, 7, 4, 15, 74, 127, 2, 0, 0);
    // Each row carries its own number, so a row restored in the wrong place differs from the
    // snapshot. From row 10 on the text is 12 + 2 + 56 = 70 characters and fills columns 6-75.
    for (int16_t row = 8; row <= 20; ++row)
      ui::PutText(p, row, 6, "listing row " + std::to_string(row) + std::string(56, '*'), 112);
    FooterBar(p);
    if (mainChoice == 3)
      StationHints(p);
    else
      ListingHints(p);
    p.LastKey = ui::kKeyF1;  // the key that opened the help
    // The snapshot and the window count must come last. Anything drawn or opened after them would
    // look like something the help system left behind.
    before = Cells(mem);
    windowsBefore = ui::OpenWindowCount(p);
  }

  // One key a second, so that a refused key's flush finds no other typed ahead.
  void Type(const std::vector<std::string>& keys) {
    // The clock is kept between calls, so later calls append to the script: after Type({kF3}) at
    // second 1, the next call starts at second 2.
    for (const std::string& key : keys) mem.TypeAt(++seconds, key);
  }

  // Types the keys and runs the help system: true when it returned, false
  // when it was still waiting for a key (its screen is then left as it is).
  bool Run(const std::vector<std::string>& keys = {}) {
    Type(keys);
    try {
      // The keys must be queued before this call, because HelpMenu reads them while it runs. Only
      // the end of the script is caught; another exception goes on to the test and fails it.
      HelpMenu(p);
      return true;
    } catch (const ui::ScriptEnded&) {
      return false;
    }
  }

  // Counts the help system's own windows: the tests expect 1 while help is open, whichever window
  // is showing, and 0 after Esc.
  int WindowsAdded() const { return ui::OpenWindowCount(p) - windowsBefore; }

  // Members are initialised in declaration order and p and mem refer into t, so t has to stay
  // ahead of them.
  TestProgram t;
  Program& p = t.program;
  MemoryConsole& mem = t.mem;
  std::vector<std::pair<uint8_t, uint8_t>> before;
  int windowsBefore = 0;
  double seconds = 0;
};

TEST(HelpMenu, OffersTheThreeWindowsWithTheModesTitle) {
  struct Case {
    int16_t mainChoice;
    std::string title;  // columns 27-55 (the station title is one shorter)
  };
  for (const Case& c : {Case{1, "◄ GENERAL DISPLAY HELP MENU ►"}, Case{3, "  ◄ STATION INFO HELP MENU ► "}}) {
    SCOPED_TRACE(c.mainChoice);
    HelpSession s(c.mainChoice);
    // Without keys the menu must still be waiting. The assertion stops the test otherwise, as a
    // returned help system would leave no menu to examine.
    ASSERT_FALSE(s.Run());
    EXPECT_EQ(s.WindowsAdded(), 1);
    ExpectFrame(s.mem, 9, 25, 7, 33);
    // The frame takes columns 25 and 57, leaving 31 inside: the 29 of the title and a blank on
    // either side.
    EXPECT_EQ(s.mem.Text(10, 26, 31), " " + c.title + " ");
    EXPECT_EQ(s.mem.Text(11, 27, 29), Repeat("─", 29));
    EXPECT_EQ(s.mem.Text(12, 27, 29), "<F2> = General Help          ");
    EXPECT_EQ(s.mem.Text(13, 27, 29), "<F3> = Station Abbreviations ");
    EXPECT_EQ(s.mem.Text(14, 27, 29), "<F4> = ITU Country Codes     ");
    EXPECT_EQ(AttributeMarks(s.mem, 10, 27, 29), std::string(29, '#'));
    for (int row = 11; row <= 14; ++row) EXPECT_EQ(AttributeMarks(s.mem, row, 27, 29), std::string(29, '.'));
    ExpectHints(s.mem, kMenuHints);
  }
}

TEST(GeneralHelp, GeneralDisplayTextInItsFrame) {
  HelpSession s(1);
  ASSERT_FALSE(s.Run({kF2}));
  EXPECT_EQ(s.WindowsAdded(), 1);
  ExpectFrame(s.mem, 1, 4, 20, 73);
  // Entry i belongs on screen row 2 + i, so the 18 entries fill rows 2-19, all that lies inside
  // the frame. Each is padded to 69 columns so that leftover characters behind a short line are
  // noticed.
  const std::vector<std::string> rows = {
      "GENERAL DISPLAY HELP:                                                ",
      Repeat("─", 69),
      "This listing shows information about all Facsimile Weather stations  ",
      "in FREQUENCY (QRG) order.                                            ",
      "A colon <:> in a record means that the data in that field is the same",
      "as in the preceding record, while a <-> means that the data in that  ",
      "field is NOT known.                                                  ",
      "QTH = Country (ITU symbol),  QRA = Callsign                          ",
      "QRG = Frequency (kHz),       Pw  = Transmitter Power (kiloWatt)      ",
      "Rpm = Drum speed (line scan per minute),  var = variable             ",
      "IOC = Transmission module (Index Of Coöperation)                     ",
      Repeat("─", 69),
      "Used keys: <Home>  =  Go to TOP of the listing (First 13 stations)   ",
      "           <End>   =  Go to END of the listing (Last 13 stations)    ",
      "           <PgDn>  =  Step DOWN one page (= 13 stations)             ",
      "           <PgUp>  =  Go UP one page (= 13 stations)                 ",
      "           <↓>     =  Step DOWN one record in the listing            ",
      "           <↑>     =  Go UP one record in the listing                ",
  };
  for (int i = 0; i < int(rows.size()); ++i) EXPECT_EQ(s.mem.Text(2 + i, 6, 69), rows[i]) << "row " << 2 + i;
  // The heading is highlighted over its 21 characters only, not over the whole row.
  EXPECT_EQ(AttributeMarks(s.mem, 2, 6, 21), std::string(21, '#'));
  for (int row = 3; row <= 19; ++row) EXPECT_EQ(AttributeMarks(s.mem, row, 6, 69), std::string(69, '.')) << row;
  ExpectHints(s.mem, kGeneralHelpHints);
}

TEST(GeneralHelp, StationInformationTextInTheSameFrame) {
  HelpSession s(3);
  ASSERT_FALSE(s.Run({kF2}));
  ExpectFrame(s.mem, 1, 4, 20, 73);
  // These 13 entries cover rows 2-14, from the heading to the first line about the keys; rows
  // 15-19 are not compared here.
  const std::vector<std::string> rows = {
      "STATION INFO HELP:                                                   ",
      Repeat("─", 69),
      "This listing shows information about one particular facsimile weather",
      "station.  Listed are the stations address and the transmission times ",
      "(GMT/UTC) of weather analysis & prognosis which can be of use for    ",
      "analysing the current weather situation or predicting the weather.   ",
      "SFC ANAL    = Surface Analysis   -   SFC PROG    = Surface Prognosis ",
      "500hPa ANAL = 500 hPa Analysis   -   500hPa PROG = 500 hPa Prognosis ",
      "SST PROG    = Sea State Prognosis (Sea/Swell & Wave Height)          ",
      "SAT PICT    = Satellite Picture  -   TROP WNG    = Tropical Warnings ",
      "<F10> prints ALL known data about the LISTED station to the printer  ",
      Repeat("─", 69),
      "Used keys: <Home>  =  Go to TOP of the listing (First 13 stations)   ",
  };
  for (int i = 0; i < int(rows.size()); ++i) EXPECT_EQ(s.mem.Text(2 + i, 6, 69), rows[i]) << "row " << 2 + i;
  EXPECT_EQ(AttributeMarks(s.mem, 2, 6, 18), std::string(18, '#'));
  // Rows 4-12 are the explanatory text between the rules on rows 3 and 13.
  for (int row = 4; row <= 12; ++row) EXPECT_EQ(AttributeMarks(s.mem, row, 6, 69), std::string(69, '.')) << row;
  ExpectHints(s.mem, kGeneralHelpHints);
}

// Row 5 names the order the listing is in; rows 9 and 10 explain its columns.
TEST(GeneralHelp, NamesTheOrderAndItsColumns) {
  struct Case {
    int16_t sortOrder;
    std::string orderName, row5, row9, row10;
  };
  const std::string qthQra = "QTH = Country (ITU symbol),  QRA = Callsign                          ";
  const std::string pw = "Pw  = Transmitter Power (kiloWatt)                                   ";
  const std::vector<Case> cases = {
      {1, "FREQUENCY (QRG) ", "in FREQUENCY (QRG) order.                                            ", qthQra,
       "QRG = Frequency (kHz),       Pw  = Transmitter Power (kiloWatt)      "},
      {2, "STATION (NAME) ", "in STATION (NAME) order.                                             ", qthQra, pw},
      {3, "CALLSIGN (QRA) ", "in CALLSIGN (QRA) order.                                             ",
       "QTH = Country (ITU symbol),  QRG = Frequency (kHz)                   ", pw},
      {4, "COUNTRY (QTH) ", "in COUNTRY (QTH) order.                                              ",
       "QRA = Callsign,  QRG = Frequency (KHz)                               ", pw},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sortOrder);
    // The order is fixed when a session is built, so each case gets a new one.
    HelpSession s(1, c.sortOrder, c.orderName);
    ASSERT_FALSE(s.Run({kF2}));
    // Reading 71 columns takes in the blank at column 75 and the frame at column 76, which shows
    // that order names of different lengths do not move the right edge.
    EXPECT_EQ(s.mem.Text(5, 6, 71), c.row5 + " ║");  // exactly 69 characters
    EXPECT_EQ(s.mem.Text(9, 6, 69), c.row9);
    EXPECT_EQ(s.mem.Text(10, 6, 69), c.row10);
  }
}

TEST(AbbreviationsWindow, ShowsAllElevenAsStored) {
  HelpSession s(1);
  ASSERT_FALSE(s.Run({kF3}));
  EXPECT_EQ(s.WindowsAdded(), 1);
  ExpectFrame(s.mem, 5, 15, 15, 53);
  EXPECT_EQ(s.mem.Text(6, 17, 22), "STATION ABBREVIATIONS:");
  EXPECT_EQ(AttributeMarks(s.mem, 6, 17, 22), std::string(22, '#'));
  EXPECT_EQ(s.mem.Text(7, 17, 49), Repeat("─", 49));
  // These three literals pin entries 0, 5 and 10. The loop below compares the screen with the
  // table itself and would also pass if the table held the wrong text.
  EXPECT_EQ(s.mem.Text(8, 17, 49), "AFB    =  Air Force Base                         ");
  EXPECT_EQ(s.mem.Text(13, 17, 49), "OTC    =  Overseas Telecommunications Commission ");
  EXPECT_EQ(s.mem.Text(18, 17, 49), "USN    =  United States Navy                     ");
  for (int i = 0; i <= 10; ++i) {
    // The table holds code page 437 text, while Text gives UTF-8, hence the conversion.
    EXPECT_EQ(s.mem.Text(8 + i, 17, 49), cp437::ToUtf8(s.p.AbbreviationTable[i])) << "entry " << i;
    EXPECT_EQ(AttributeMarks(s.mem, 8 + i, 17, 49), std::string(49, '.')) << "entry " << i;
  }
  ExpectHints(s.mem, kAbbreviationsHints);
}

// The codes read down each column: AFS to E, then FE to KEN, then KOR to UZB, 13 in each.
const std::vector<std::string> kCountryRows = {
    "AFS = South Africa   │ FE  = Russia (East)  │ KOR = Korea             ",
    "ALS = Alaska         │ G   = United Kingdom │ NZL = New Zealand       ",
    "ATA = Antarctic      │ GEO = Georgia        │ REU = Reunion           ",
    "ARG = Argentina      │ GRC = Greece         │ RUS = Russia (West)     ",
    "AUS = Australia      │ GUM = Guam           │ SE  = Russia (E.Central)",
    "BLR = Belarus        │ HKG = Hong Kong      │ SEN = Senegal           ",
    "CAN = Canada         │ HWA = Hawaii         │ SW  = Russia (W.Central)",
    "CHN = China          │ I   = Italy          │ TAI = Taiwan            ",
    "CZR = Czech Republic │ IND = India          │ THA = Thailand          ",
    "D   = Germany        │ ISL = Iceland        │ TUR = Turkey            ",
    "DGA = Diego Garcia   │ J   = Japan          │ UKR = Ukraine           ",
    "DNK = Denmark        │ KAZ = Kazakhstan     │ USA = U.S. of America   ",
    "E   = Spain          │ KEN = Kenya          │ UZB = Uzbekistan        ",
};

void ExpectCountryCodesWindow(const MemoryConsole& mem) {
  ExpectFrame(mem, 4, 3, 17, 75);
  EXPECT_EQ(mem.Text(5, 6, 64), "I(nternational) T(elecommunications) U(nion) COUNTRY (QTH) List:");
  EXPECT_EQ(AttributeMarks(mem, 5, 6, 64), std::string(64, '#'));
  EXPECT_EQ(mem.Text(6, 6, 70), Repeat("─", 70));
  for (int i = 0; i < 13; ++i) {
    EXPECT_EQ(mem.Text(7 + i, 6, 70), kCountryRows[i]) << "row " << 7 + i;
    // The divider is also checked as its raw code page 437 byte, 179. The first is at offset 21 of
    // the row text, which is column 6 + 21 = 27, and the second at offset 44, column 50.
    EXPECT_EQ(mem.Character(7 + i, 27), 179) << "row " << 7 + i;
    EXPECT_EQ(mem.Character(7 + i, 50), 179) << "row " << 7 + i;
    EXPECT_EQ(AttributeMarks(mem, 7 + i, 6, 70), std::string(70, '.')) << "row " << 7 + i;
  }
  ExpectHints(mem, kCountryCodesHints);
}

TEST(CountryCodesWindow, ShowsThe39CodesInThreeColumns) {
  HelpSession s(3);
  ASSERT_FALSE(s.Run({kF4}));
  EXPECT_EQ(s.WindowsAdded(), 1);
  ExpectCountryCodesWindow(s.mem);
}

TEST(CountryCodesWindow, TheSameHoweverOftenOpened) {
  HelpSession s(1);
  // F4 is pressed from the menu, after another window and straight after itself, so content
  // altered by an earlier showing would appear in the last one.
  ASSERT_FALSE(s.Run({kF4, kF3, kF4, kF4, kF2, kF4}));
  EXPECT_EQ(s.WindowsAdded(), 1);
  ExpectCountryCodesWindow(s.mem);
}

// Each help key closes what is on screen and shows its own window with its
// own hint line; the same key again reopens the same window.
TEST(HelpLoop, EachWindowReplacesThePreviousOne) {
  struct Step {
    std::string key;
    std::string title;  // at row, column
    int row, column;
    const HintLine* hints;
  };
  const std::vector<Step> steps = {
      {kF3, "STATION ABBREVIATIONS:", 6, 17, &kAbbreviationsHints},
      {kF4, "I(nternational)", 5, 6, &kCountryCodesHints},
      {kF2, "GENERAL DISPLAY HELP:", 2, 6, &kGeneralHelpHints},
      {kF3, "STATION ABBREVIATIONS:", 6, 17, &kAbbreviationsHints},
      {kF3, "STATION ABBREVIATIONS:", 6, 17, &kAbbreviationsHints},
      {kF2, "GENERAL DISPLAY HELP:", 2, 6, &kGeneralHelpHints},
  };
  std::vector<std::string> keys;
  // Run ends by abandoning the help system, so a session cannot continue after a check. Step n
  // therefore replays all keys up to n in a new session: for n = 2 that is F3, F4, F2, and the
  // general help must show.
  for (std::size_t n = 0; n < steps.size(); ++n) {
    const Step& step = steps[n];
    SCOPED_TRACE("after key " + std::to_string(n + 1));
    HelpSession s(1);
    for (std::size_t k = 0; k <= n; ++k) s.Type({steps[k].key});
    ASSERT_FALSE(s.Run());
    EXPECT_EQ(s.WindowsAdded(), 1);
    // size() counts bytes, which equals columns here because the titles are plain ASCII.
    EXPECT_EQ(s.mem.Text(step.row, step.column, int(step.title.size())), step.title);
    ExpectHints(s.mem, *step.hints);
  }
}

// One Esc goes straight back to the browser from the menu or any help window,
// with the windows closed, the screen as it was and the mode's hint line.
TEST(HelpLoop, EscReturnsWithTheScreenAsItWas) {
  // The last path starts with F1, which does nothing inside help, and then visits all three
  // windows before the single Esc.
  const std::vector<std::vector<std::string>> paths = {
      {kEsc}, {kF2, kEsc}, {kF3, kEsc}, {kF4, kEsc}, {kF1, kF4, kF2, kF3, kEsc}};
  for (int16_t mainChoice : {1, 3}) {
    for (std::size_t i = 0; i < paths.size(); ++i) {
      SCOPED_TRACE("mode " + std::to_string(mainChoice) + ", path " + std::to_string(i));
      HelpSession s(mainChoice);
      ASSERT_TRUE(s.Run(paths[i]));
      // The session set LastKey to F1, so Esc here must have been stored by the help system.
      EXPECT_EQ(s.p.LastKey, ui::kKeyEsc);
      EXPECT_EQ(s.mem.KeysLeft(), 0u);
      EXPECT_EQ(s.WindowsAdded(), 0);
      // Comparing inside EXPECT_TRUE prints the readable screen on failure instead of 2000 pairs
      // of numbers.
      EXPECT_TRUE(Cells(s.mem) == s.before) << s.mem.Screen();
      if (mainChoice == 3) ExpectHints(s.mem, kStationHints);
    }
  }
}

// Keys WaitKey accepts but the help system has no use for change nothing and
// do not beep; keys WaitKey refuses beep.
TEST(HelpLoop, OtherKeysDoNothing) {
  const std::vector<std::string> ignored = {
      " ",
      MemoryConsole::Extended(ui::kKeyHome),
      MemoryConsole::Extended(ui::kKeyUp),
      MemoryConsole::Extended(ui::kKeyPgUp),
      MemoryConsole::Extended(ui::kKeyEnd),
      MemoryConsole::Extended(ui::kKeyDown),
      MemoryConsole::Extended(ui::kKeyPgDn),
      kF1,
      MemoryConsole::Extended(ui::kKeyF10),
  };
  const std::vector<std::string> refused = {"x", "\r", MemoryConsole::Extended(ui::kKeyLeft)};
  for (const std::vector<std::string>& opening : {std::vector<std::string>{}, {kF3}, {kF2}}) {
    SCOPED_TRACE("after " + std::to_string(opening.size()) + " help key(s)");
    // The reference session gets only the opening keys; the other gets the same ones followed by
    // the ignored and refused keys, and both screens must match cell for cell.
    HelpSession reference(3);
    ASSERT_FALSE(reference.Run(opening));

    HelpSession s(3);
    s.Type(opening);
    s.Type(ignored);
    s.Type(refused);
    ASSERT_FALSE(s.Run());
    // Exactly three beeps, one for each refused key, also proves that the nine ignored keys were
    // silent.
    EXPECT_EQ(s.mem.beeps, int(refused.size()));
    EXPECT_EQ(s.WindowsAdded(), 1);
    EXPECT_TRUE(Cells(s.mem) == Cells(reference.mem)) << s.mem.Screen();
    // F10 is among the ignored keys and prints station data in this mode, so the printer must have
    // received nothing.
    EXPECT_TRUE(s.mem.printer.empty());
  }
}

TEST(StationHints, CoverRow23WithTheStationKeys) {
  TestProgram t;
  // The row is filled first so that blanks in the hint line must really be drawn, and so that
  // columns 1-2 and 79-80 show whether StationHints writes beyond its 76 columns.
  ui::PutText(t.program, 23, 1, std::string(80, '#'), 15);
  StationHints(t.program);
  ExpectHints(t.mem, kStationHints);
  EXPECT_EQ(t.mem.Text(23, 1, 2), "##");
  EXPECT_EQ(t.mem.Text(23, 79, 2), "##");
}

}  // namespace
}  // namespace talvo
