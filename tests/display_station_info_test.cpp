// The Station Information screen: the station list with its highlight, the
// schedule or marker notes beside it, paging, help and the F10 printout.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "screen/pieces.h"
#include "app/startup.h"
#include "app_test_support.h"
#include "data/data_file.h"
#include "data/tables.h"
#include "display/station_information.h"
#include "tests/fixtures/address_fixture.h"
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

// The fixture's table sizes, for which the paging figures below hold.
constexpr TableSizes kSizes = testing::kFixtureSizes;

using testing::Key;
const std::string kEsc = "\x1b", kSpace = " ";
const std::string kHome = Key(ui::kKeyHome), kUp = Key(ui::kKeyUp), kPgUp = Key(ui::kKeyPgUp),
                  kEnd = Key(ui::kKeyEnd), kDown = Key(ui::kKeyDown), kPgDn = Key(ui::kKeyPgDn),
                  kF1 = Key(ui::kKeyF1), kF2 = Key(ui::kKeyF2), kF3 = Key(ui::kKeyF3), kF4 = Key(ui::kKeyF4),
                  kF10 = Key(ui::kKeyF10);

using testing::Padded;

// A program with the fixture's tables, as the main menu leaves it for
// Station Information: the base window open, rows 7-20 blank, LastKey and
// CurrentRecord 0.
struct StationTest {
  explicit StationTest(TableSizes sizes = kSizes)
      : program(std::make_unique<MemoryConsole>(), sizes), mem(program.ConsoleAs<MemoryConsole>()) {
    testing::LoadFixture(program);
    program.AddressFileFound = 1;
    program.AddressTable = {""};
    for (int k = 1; k <= program.DetailCount; ++k) program.AddressTable.push_back(fixture::FixtureAddress(k, program.DetailCount));
    program.MainChoice = MainMenuEntry::StationInformation;
    BaseWindow(program);
    ClearRows(program, 7, 20);
  }
  // Types each key 10 s after the one before, then Space, and runs the screen.
  void Run(const std::vector<std::string>& keys) {
    for (std::size_t i = 0; i < keys.size(); ++i) mem.TypeAt(10.0 * double(i + 1), keys[i]);
    mem.TypeAt(10.0 * double(keys.size() + 1), kSpace);
    StationInformation(program);
  }
  // Station shown on screen row `row` of the list, 0 for none.
  int StationOnRow(int row) const {
    const std::string shown = mem.Text(row, 4, 25);
    for (int k = 1; k <= program.DetailCount; ++k) {
      std::string name = program.DetailTable[k][1];
      name.resize(25, ' ');
      if (shown == name) return k;
    }
    return 0;
  }
  Program program;
  MemoryConsole& mem;
};

// What the list showed after a key: the station on its top row and the
// rows (3-15) in the highlight's colour.
struct ListSeen {
  int first = 0;
  std::vector<int> highlighted;
  int currentStation = 0;
  bool notice = false;
};

std::vector<ListSeen> BrowseList(StationTest& t, const std::vector<std::string>& keys) {
  std::vector<ListSeen> seen(keys.size() + 1);
  EveryTick watch(t.mem, [&] {
    const std::size_t slot = std::size_t(t.mem.Seconds() / 10.0);
    if (slot >= seen.size()) return;
    ListSeen& s = seen[slot];
    const std::string notice = t.mem.Text(13, 35, 13);
    s.notice = s.notice || notice == " TOP Listing " || notice == " END Listing ";
    s.first = t.StationOnRow(3);
    s.highlighted.clear();
    for (int row = 3; row <= 15; ++row) {
      bool bright = true, plain = true;
      for (int column = 3; column <= 29; ++column) {
        bright = bright && t.mem.Attribute(row, column) == 15;
        plain = plain && t.mem.Attribute(row, column) == 112;
      }
      if (bright) s.highlighted.push_back(row);
      if (!bright && !plain) s.highlighted.push_back(-row);  // a row of mixed colours
    }
    s.currentStation = t.program.CurrentStation;
  });
  t.Run(keys);
  return seen;
}


// The screen, its colours and the window count at the first tick past `at`.
struct Picture {
  Picture(StationTest& t, double at)
      : watch(t.mem, [this, &t, at] {
          if (!rows.empty() || t.mem.Seconds() < at) return;
          for (int r = 1; r <= 25; ++r) {
            rows.push_back(t.mem.RawRow(r));
            for (int c = 1; c <= 80; ++c) attributes.push_back(t.mem.Attribute(r, c));
          }
          windows = ui::OpenWindowCount(t.program);
        }) {}
  bool Taken() const { return !rows.empty(); }
  std::string Text(int row, int column, int count = 80) const {
    return cp437::ToUtf8(rows.at(row - 1).substr(column - 1, count));
  }
  int Attribute(int row, int column) const { return attributes.at((row - 1) * 80 + column - 1); }
  std::vector<std::string> rows;
  std::vector<int> attributes;
  int windows = 0;
  EveryTick watch;
};

// Base window and the screen's four windows.
constexpr int kScreenWindows = 5;

struct Move {
  std::string key;
  int first;         // station on the list's top row afterwards
  int highlightRow;  // browser row 8-20 of the highlight
};

void ExpectJourney(const char* what, const std::vector<Move>& moves) {
  StationTest t;
  std::vector<std::string> keys;
  for (const Move& m : moves) keys.push_back(m.key);
  const std::vector<ListSeen> seen = BrowseList(t, keys);
  std::vector<Move> all = {{"", 1, 8}};
  all.insert(all.end(), moves.begin(), moves.end());
  for (std::size_t i = 0; i < all.size(); ++i) {
    const ListSeen& s = seen[i];
    EXPECT_EQ(s.first, all[i].first) << what << ", after key " << i;
    EXPECT_EQ(s.highlighted, std::vector<int>{all[i].highlightRow - 5}) << what << ", after key " << i;
    EXPECT_EQ(s.currentStation, all[i].first + all[i].highlightRow - 8) << what << ", after key " << i;
    EXPECT_EQ(t.StationOnRow(15), 0) << "the screen is closed at the end";
    EXPECT_FALSE(s.notice) << what << ", after key " << i << ": this mode shows no edge notice";
  }
}

// The screen on entry, as the four windows and their texts build it, with
// station 1 highlighted and its schedule beside the list.
TEST(StationScreen, WindowsTextsAndTheFirstStation) {
  // Colours: the titles and labels bright, the rules black; the highlighted
  // station bright on black, the others black on grey; the schedule in
  // WrapText's colours over the blanked area.
  struct Cell {
    int row, column, attribute;
  };
  const std::vector<Cell> cells = {
      {2, 4, 127},   {2, 12, 112},  {2, 34, 112},  {2, 65, 127},  {3, 34, 127},  {14, 46, 127}, {3, 3, 15},
      {3, 29, 15},   {4, 3, 112},   {15, 29, 112}, {3, 47, 127},  {3, 48, 112},  {3, 78, 127},  {18, 4, 127},
      {18, 13, 112}, {20, 13, 112}, {20, 77, 127}, {23, 5, 127},  {23, 13, 112}, {23, 27, 120}, {23, 51, 127}, {23, 57, 112}};
  StationTest t;
  Snapshot shot(t.mem, 5);
  std::vector<int> colours;
  EveryTick watch(t.mem, [&] {
    if (colours.empty() && t.mem.Seconds() >= 5)
      for (const Cell& c : cells) colours.push_back(t.mem.Attribute(c.row, c.column));
  });
  t.Run({});
  ASSERT_TRUE(shot.Taken());
  const std::vector<std::string> golden = {
      " ╔═══════════════════════════╗─╔══════════════════════════════════════════════╗ ",
      " ║ STATION ──────────────────║ ║ ────────────────────────────── TRANSMISSIONS ║ ",
      " ║ Testville                 ║ ║ SFC ANAL    : 0010 0610 1210 1810            ║ ",
      " ║ Testville North           ║ ║                                              ║ ",
      " ║ Bramford Test Radio       ║ ║ SFC PROG    : 0110 1310                      ║ ",
      " ║ Coldford Meteo Test       ║ ║                                              ║ ",
      " ║ Dunford Fax Test          ║ ║ 500hPa ANAL : 0010 1210                      ║ ",
      " ║ Elmford Test Radio        ║ ║                                              ║ ",
      " ║ Fenford Meteo Test        ║ ║ 500hPa PROG : 0210 1410                      ║ ",
      " ║ Glenford Fax Test         ║ ║                                              ║ ",
      " ║ Holtford Test Radio       ║ ║ SST PROG    : -                              ║ ",
      " ║ Ivyford Meteo Test        ║ ║ SAT PICT    : 0025 0325 0625 0925 1225 1525  ║ ",
      " ║ Junford Fax Test          ║ ║               1825 2125                      ║ ",
      " ║ Kilford Test Radio        ║ ║ TROP WNG    : -                              ║ ",
      " ║ Larkford Meteo Test       ║ ║                                              ║ ",
      " ╚═══════════════════════════╝ ╚══════════════════════════════════════════════╝ ",
      " ╔════════════════════════════════════════════════════════════════════════════╗ ",
      " ║ ADDRESS: Testville Weather Office, Radiofacsimile Section; 1 Harbour Road; ║ ",
      " ║          Testville TV1 2AB; Testland                                       ║ ",
      " ║          Source: Fictional test station 1, not on the air                  ║ ",
      " ╚════════════════════════════════════════════════════════════════════════════╝ ",
      " ╔════════════════════════════════════════════════════════════════════════════╗ ",
      " ║  <Space> = Back to the Main Menu, <F1> = Help, <F10> = Print station data  ║ ",
      " ╚════════════════════════════════════════════════════════════════════════════╝ ",
  };
  for (int row = 1; row <= 24; ++row) EXPECT_EQ(shot.Text(row, 1), golden[row - 1]) << "row " << row;
  ASSERT_EQ(colours.size(), cells.size());
  for (std::size_t i = 0; i < cells.size(); ++i)
    EXPECT_EQ(colours[i], cells[i].attribute) << "row " << cells[i].row << " column " << cells[i].column;
}

// A station name too long for its 25 columns ends the run with a clear message
// instead of being cut.
TEST(StationScreen, ANameOver25CharactersEndsTheRun) {
  StationTest t;
  t.program.DetailTable[2][1] = std::string(26, 'N');
  try {
    StationInformation(t.program);
    FAIL() << "a 26-character name was drawn";
  } catch (const ui::FatalErrorRaised& e) {
    EXPECT_NE(std::string(e.what()).find("longer than 25 characters"), std::string::npos) << e.what();
  }
}

TEST(StationPaging, PagesDownAndUp) {
  ExpectJourney("paging down", {{kPgDn, 14, 8},
                                {kPgDn, 27, 8},
                                {kPgDn, 40, 8},
                                {kPgDn, 53, 8},
                                {kPgDn, 66, 8},
                                {kPgDn, 74, 8},
                                {kDown, 74, 9},
                                {kPgDn, 74, 8}});
  ExpectJourney("paging up from the end page", {{kEnd, 74, 8},
                                                {kPgUp, 61, 8},
                                                {kPgUp, 48, 8},
                                                {kPgUp, 35, 8},
                                                {kPgUp, 22, 8},
                                                {kPgUp, 9, 8},
                                                {kPgUp, 1, 8},
                                                {kPgUp, 1, 8}});
  ExpectJourney("home and end", {{kDown, 1, 9}, {kHome, 1, 8}, {kPgDn, 14, 8}, {kDown, 14, 9},
                                 {kEnd, 74, 8}, {kEnd, 74, 8}, {kHome, 1, 8}});
}

// Up and Down move the highlight within the page and wrap round; keys without
// an action leave it.
TEST(StationPaging, TheHighlightWrapsWithinThePage) {
  ExpectJourney("first page", {{kUp, 1, 20}, {kUp, 1, 19}, {kDown, 1, 20}, {kDown, 1, 8}, {kDown, 1, 9},
                               {kEsc, 1, 9}, {kF2, 1, 9}, {kF3, 1, 9}, {kF4, 1, 9}});
  ExpectJourney("end page", {{kEnd, 74, 8}, {kUp, 74, 20}, {kDown, 74, 8}});
  ExpectJourney("a later page", {{kPgDn, 14, 8}, {kPgDn, 27, 8}, {kUp, 27, 20}, {kPgUp, 14, 8}});
}


// Each marker, when it is the whole of line 2, puts its window over the
// schedule; the schedule itself is not shown.
TEST(StationDetails, MarkerNotesWindows) {
  struct Case {
    int station;  // fixture station with the marker
    std::string marker;
    int row, column, width;  // window
    int textRow, textColumn;
    std::vector<std::string> lines;
    bool labelsShow;
  };
  const std::vector<Case> cases = {
      {3, "#", 7, 51, 21, 8, 53, {"NO DATA AVAILABLE"}, true},
      {5, "&", 3, 34, 42, 4, 36,
       {"Contents of this broadcast is dictated", "by the needs of the U.S. Air Force and",
        "due to military requirements at time  ", "encrypted.                            ",
        "This broadcast is designed as a       ", "contingency and exercise communication",
        "system.                               ", "Broadcast provides, when operational a",
        "continuous broadcast of weather fax   ", "(USB) and alphanumeric data (LSB).    "},
       false},
      {4, "*", 6, 48, 29, 7, 50,
       {"Contents of this broadcast", "is dictated by the needs  ", "of the German Air Force,  ",
        "so a fixed schedule is    ", "currently NOT available.  "},
       true},
      {7, "%", 6, 48, 29, 7, 50,
       {"Contents of this broadcast", "is solely for aviation    ", "interest and is not listed",
        "here because NO surface   ", "data is transmitted.      "},
       true},
      {6, "!", 6, 53, 18, 7, 55, {"Station is NOT", "transmitting  ", "any of the    ", "listed data.  "}, true},
  };
  for (const Case& c : cases) {
    StationTest t;
    ASSERT_EQ(t.program.DetailTable[c.station][2], c.marker);
    std::vector<std::string> keys(std::size_t(c.station - 1), kDown);
    keys.push_back(kEsc);
    const double shown = 10.0 * double(c.station - 1) + 5, again = shown + 10;
    Picture notes(t, shown), afterEsc(t, again);
    t.Run(keys);
    for (const Picture* shot : {&notes, &afterEsc}) {
      ASSERT_TRUE(shot->Taken()) << c.marker;
      EXPECT_EQ(shot->windows, kScreenWindows + 1) << c.marker;
      EXPECT_EQ(shot->Text(c.row, c.column, c.width), "╔" + Repeat("═", c.width - 2) + "╗") << c.marker;
      for (std::size_t i = 0; i < c.lines.size(); ++i) {
        const int row = c.textRow + int(i);
        EXPECT_EQ(shot->Text(row, c.textColumn, int(c.lines[i].size())), c.lines[i]) << c.marker << " line " << i;
        EXPECT_EQ(shot->Attribute(row, c.textColumn), 112) << c.marker;
      }
      EXPECT_EQ(shot->Text(3, 34, 13) == "SFC ANAL    :", c.labelsShow) << c.marker;
      if (c.labelsShow) {
        EXPECT_EQ(shot->Text(3, 47, 32), std::string(32, ' ')) << c.marker << ": no schedule";
      }
    }
  }
}

// A NotesWindow lasts one key: Down from the last marker station closes it
// and shows the next station's schedule; there line 2 is "#" followed by
// times, a schedule like any other, with lines 3-8 below it.
TEST(StationDetails, NotesCloseAfterTheKeyAndAHashWithTextIsASchedule) {
  StationTest t;
  ASSERT_EQ(t.program.DetailTable[8][2], "# 0300 0900 times unconfirmed");
  Picture onMarker(t, 65), next(t, 75);
  t.Run(std::vector<std::string>(7, kDown));
  ASSERT_TRUE(onMarker.Taken() && next.Taken());
  EXPECT_EQ(onMarker.windows, kScreenWindows + 1);
  EXPECT_EQ(next.windows, kScreenWindows);
  const std::vector<std::pair<int, std::string>> schedule = {
      {3, "# 0300 0900 times unconfirmed"}, {5, "0300 1500"}, {7, "-"}, {9, "0300 1500"},
      {11, "-"}, {12, "0300 1500"}, {14, "-"}};
  for (auto [row, text] : schedule) EXPECT_EQ(next.Text(row, 47, 32), " " + Padded(text, 31)) << "row " << row;
  for (int row : {4, 6, 8, 10, 13, 15}) EXPECT_EQ(next.Text(row, 47, 32), std::string(32, ' ')) << "row " << row;
  EXPECT_EQ(next.Text(8, 51, 21), Padded("", 21)) << "nothing of the notes window is left";
}

// Schedule texts wrap at 32 from column 48, each on the rows its field owns
// (SST PROG one, the others two).  A text that needs more rows keeps, on its
// last row, the words that fit before " ..."; a row with no such word shows
// "...".  Nothing reaches another field's rows or the frame below.
TEST(StationDetails, SchedulesStayInTheirOwnRows) {
  StationTest t;
  auto& lines = t.program.DetailTable[1];
  lines[2] = "1111111111 2222222222 3333333333 4444";  // exactly 32, then a word: fits
  lines[3] = "0000 0100 0200 0300 0400 0500 0600 0700 0800 0900 1000 1100 1200 1300";  // three rows
  lines[4] = "0459";
  lines[5] = std::string(70, 'X');  // one word, cut into three rows
  lines[6] = "AAAA BBBB CCCC DDDD EEEE FFFF GGGG HHHH";  // SST PROG: two rows for one
  lines[7] = "12";
  lines[8] = "T001 T002 T003 T004 T005 T006 T007 T008 T009 T010 T011 T012 T013";
  Picture shot(t, 5);
  t.Run({});
  ASSERT_TRUE(shot.Taken());
  const std::vector<std::pair<int, std::string>> rows = {
      {3, "1111111111 2222222222 3333333333"}, {4, "4444"},
      {5, "0000 0100 0200 0300 0400 0500"},    {6, "0600 0700 0800 0900 1000 ..."},
      {7, "0459"},                             {8, ""},
      {9, std::string(32, 'X')},               {10, "..."},
      {11, "AAAA BBBB CCCC DDDD EEEE ..."},    {12, "12"},
      {13, ""},                                {14, "T001 T002 T003 T004 T005 T006"},
      {15, "T007 T008 T009 T010 T011 ..."}};
  for (auto [row, text] : rows) EXPECT_EQ(shot.Text(row, 48, 31), Padded(text, 31)) << "row " << row;
  EXPECT_EQ(shot.Text(3, 79, 1), "3") << "a 32-character line ends on the window's right frame";
  EXPECT_EQ(shot.Text(9, 79, 1), "X");
  for (int row : {4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15}) EXPECT_EQ(shot.Text(row, 79, 1), "║") << "row " << row;
  EXPECT_EQ(shot.Text(16, 48, 31), Repeat("═", 31)) << "the frame below the last field";
  EXPECT_EQ(shot.Attribute(6, 48), 112) << "a cut row in the schedule's colours";
}

// A 32-character line ends on the frame; the next station's shorter line
// gives the frame cell back, in the frame's colours, on every row.
TEST(StationDetails, TheFrameCellComesBackUnderAShorterLine) {
  StationTest t;
  for (int j = 2; j <= 8; ++j) {
    t.program.DetailTable[1][j] = "0000 0100 0200 0300 0400 0500 (T)";  // 33: two rows, the first of 29
    t.program.DetailTable[2][j] = "0600";
  }
  t.program.DetailTable[1][2] = "1111111111 2222222222 3333333333";  // exactly 32
  t.program.DetailTable[1][6] = "AAAA BBBB CCCC DDDD EEEE FFFF (T)";  // SST PROG's one row, cut
  t.program.DetailTable[1][8] = std::string(32, 'X');
  Picture first(t, 5), second(t, 15);
  t.Run({kDown});
  ASSERT_TRUE(first.Taken() && second.Taken());
  ASSERT_EQ(first.Text(3, 79, 1), "3");
  ASSERT_EQ(first.Text(14, 79, 1), "X");
  for (int row = 3; row <= 15; ++row) {
    EXPECT_EQ(second.Text(row, 79, 1), "║") << "row " << row;
    EXPECT_EQ(second.Attribute(row, 79), first.Attribute(16, 79)) << "row " << row;
  }
}

// F1 over a NotesWindow opens the help over the bare screen; after Esc the
// notes are back.  Over a schedule, the same schedule comes back.
// The address area: the address wrapped at blanks over rows 18-20, the source
// of the station's data on the last rows it leaves; what does not fit is cut,
// ending in "...".
TEST(StationDetails, AddressAreaForEachKindOfAddress) {
  const std::string w66(66, 'W');
  const std::string fourRows = "Test Meteorological Service of the Fictional Republic of Testland, Marine Forecast "
                               "Department; Radiofacsimile Section; PO Box 1; Test City 12345; Testland; and here the "
                               "words go on past the third row, cut";
  struct Case {
    const char* what;
    int16_t fileFound;
    std::string address, source;
    std::vector<std::string> rows;  // 18, 19, 20 from column 13
  };
  const std::vector<Case> cases = {
      {"one row", 1, "Test Office; PO Box 1", "", {"Test Office; PO Box 1", "", ""}},
      {"three rows, the rest cut", 1, fourRows, "",
       {"Test Meteorological Service of the Fictional Republic of",
        "Testland, Marine Forecast Department; Radiofacsimile Section; PO",
        "Box 1; Test City 12345; Testland; and here the words go on..."}},
      {"two rows beside a source", 1, fourRows, "Test notes",
       {"Test Meteorological Service of the Fictional Republic of",
        "Testland, Marine Forecast Department; Radiofacsimile Section;...", "Source: Test notes"}},
      {"not known", 1, "-", "Test notes", {"not known", "", "Source: Test notes"}},
      {"no address file", 0, "Test Office", "", {"not known (no address file TALVO.ADR)", "", ""}},
      {"a word longer than a row", 1, w66 + " end", "", {w66.substr(0, 65), "W end", ""}},
      {"a long source on the rows the address leaves", 1, "Test Office", "Test notes of " + std::string(60, 's'),
       {"Test Office", "Source: Test notes of", std::string(60, 's')}},
      {"a source cut after the address's two rows", 1, fourRows, "Test notes dated 1 May 2009 " + std::string(40, 'x'),
       {"Test Meteorological Service of the Fictional Republic of",
        "Testland, Marine Forecast Department; Radiofacsimile Section;...",
        "Source: Test notes dated 1 May 2009..."}},
      {"a source word too long for its row", 1, "-", std::string(70, 's'),
       {"not known", "Source:", std::string(62, 's') + "..."}},
      // A cut source keeps its as-of date whole after the "...".
      {"a source that fits keeps its date where it stands", 1, fourRows, "Test notes; as of 2022",
       {"Test Meteorological Service of the Fictional Republic of",
        "Testland, Marine Forecast Department; Radiofacsimile Section;...", "Source: Test notes; as of 2022"}},
      {"a source cut before its date", 1, fourRows, "Test notes dated 1 May 2009 " + std::string(40, 'x') + "; as of 2015-07-16",
       {"Test Meteorological Service of the Fictional Republic of",
        "Testland, Marine Forecast Department; Radiofacsimile Section;...",
        "Source: Test notes dated 1 May 2009...; as of 2015-07-16"}},
      {"a source that fits its row, but not with its date", 1, fourRows,
       "Test notes of 1 May 2009 and 2 May 2011 and 2013; as of 2015-07",
       {"Test Meteorological Service of the Fictional Republic of",
        "Testland, Marine Forecast Department; Radiofacsimile Section;...",
        "Source: Test notes of 1 May 2009 and 2 May 2011...; as of 2015-07"}},
      {"a source on two rows, the third left out", 1, "Test Office",
       "Test notes of the Test Office, dated 1 May 2009 and later " + std::string(30, 'n') + " more notes " +
           std::string(60, 'm') + "; as of 2025-03-07",
       {"Test Office", "Source: Test notes of the Test Office, dated 1 May 2009 and later",
        std::string(30, 'n') + " more notes...; as of 2025-03-07"}},
      {"a cut after a separator keeps only the date's", 1, fourRows,
       "Test notes dated 1 May 2009; " + std::string(40, 'x') + "; as of 2015-07-16",
       {"Test Meteorological Service of the Fictional Republic of",
        "Testland, Marine Forecast Department; Radiofacsimile Section;...",
        "Source: Test notes dated 1 May 2009...; as of 2015-07-16"}},
      {"a word too long for the row before the date", 1, "-", std::string(150, 's') + "; as of 2022",
       {"not known", "Source:", std::string(50, 's') + "...; as of 2022"}},
      {"an ending that is no date is cut as any text", 1, fourRows,
       "Test notes dated 1 May 2009 " + std::string(40, 'x') + "; as of 1 May",
       {"Test Meteorological Service of the Fictional Republic of",
        "Testland, Marine Forecast Department; Radiofacsimile Section;...",
        "Source: Test notes dated 1 May 2009..."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StationTest t;
    t.program.AddressFileFound = c.fileFound;
    t.program.AddressTable[1] = c.address;
    t.program.DetailTable[1][9] = c.source;
    Snapshot shot(t.mem, 5);
    std::vector<int> colours;
    EveryTick watch(t.mem, [&] {
      if (colours.empty() && t.mem.Seconds() >= 5)
        for (int row = 18; row <= 20; ++row) colours.push_back(t.mem.Attribute(row, 13));
    });
    t.Run({});
    ASSERT_TRUE(shot.Taken());
    for (int row = 18; row <= 20; ++row) {
      const std::string& text = c.rows[std::size_t(row - 18)];
      EXPECT_EQ(shot.Text(row, 13, 65), Padded(text, 65)) << "row " << row;
      EXPECT_EQ(colours[std::size_t(row - 18)], text.empty() ? 127 : 112) << "row " << row;
    }
  }
}

// Every pass blanks the whole area first: a short address after a long one
// leaves no rest of it.
TEST(StationDetails, AddressAreaIsBlankedOnEveryPass) {
  StationTest t;
  t.program.AddressTable[1] = std::string(60, 'a') + " " + std::string(60, 'b') + " " + std::string(60, 'c');
  t.program.AddressTable[2] = "Test Office";
  t.program.DetailTable[1][9] = t.program.DetailTable[2][9] = "";
  for (int j = 2; j <= 8; ++j) t.program.DetailTable[2][j] = "-";  // its long schedule would reach row 18
  Snapshot first(t.mem, 5), second(t.mem, 15);
  t.Run({kDown});
  ASSERT_TRUE(first.Taken() && second.Taken());
  EXPECT_EQ(first.Text(20, 13, 60), std::string(60, 'c'));
  EXPECT_EQ(second.Text(18, 13, 65), Padded("Test Office", 65));
  EXPECT_EQ(second.Text(19, 13, 65), std::string(65, ' '));
  EXPECT_EQ(second.Text(20, 13, 65), std::string(65, ' '));
}

TEST(StationDetails, HelpAndBackRedrawTheDetails) {
  struct Case {
    int station;
    const char* what;
  };
  std::vector<int> windowsInHelp;
  for (const Case& c : {Case{3, "notes"}, Case{1, "schedule"}}) {
    StationTest t;
    std::vector<std::string> keys(std::size_t(c.station - 1), kDown);
    const double f1At = 10.0 * double(keys.size() + 1);
    keys.push_back(kF1);
    t.mem.TypeAt(f1At + 3, kEsc);
    Picture before(t, f1At - 2), inHelp(t, f1At + 2), after(t, f1At + 5);
    t.Run(keys);
    ASSERT_TRUE(before.Taken() && inHelp.Taken() && after.Taken()) << c.what;
    windowsInHelp.push_back(inHelp.windows);
    EXPECT_NE(inHelp.Text(23, 1), before.Text(23, 1)) << c.what << ": the help has its own hint line";
    EXPECT_EQ(after.windows, before.windows) << c.what;
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(after.Text(row, 1), before.Text(row, 1)) << c.what << " row " << row;
  }
  EXPECT_EQ(windowsInHelp[0], windowsInHelp[1]) << "the notes window is closed before the help opens";
}

// F10 shows the title on the hint line under the printer-ready question;
// Esc there prints nothing and the screen goes on with the same station.
TEST(StationPrint, EscInTheDialogPrintsNothing) {
  StationTest t;
  Picture before(t, 15), dialog(t, 22), after(t, 28);
  t.mem.TypeAt(25, kEsc);
  t.Run({kDown, kF10});
  ASSERT_TRUE(before.Taken() && dialog.Taken() && after.Taken());
  const std::string title = " TALVO v1.2 - " + std::string(fixture::kCaption);
  EXPECT_EQ(dialog.Text(23, 3, 76), Padded(std::string(CenterColumn(41, int(title.size())) - 3, ' ') + title, 76));
  EXPECT_EQ(dialog.Attribute(23, CenterColumn(41, int(title.size()))), 127);
  EXPECT_EQ(dialog.Text(10, 18, 30), "Make sure that your printer is");
  EXPECT_EQ(dialog.Text(14, 19, 42), " Number of pages that will be printed :  1");
  EXPECT_EQ(t.mem.printer, "");
  EXPECT_EQ(after.windows, kScreenWindows);
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(after.Text(row, 1), before.Text(row, 1)) << "row " << row;
  EXPECT_EQ(after.Attribute(4, 3), 15) << "station 2 still highlighted";
}


std::string Capitals(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return text;
}

// Any answer but Esc prints the highlighted station under the PRINTING
// window, then leaves with every window of the screen closed.  Up on the top
// row highlights the page's bottom station, and that is the one printed.
TEST(StationPrint, SpaceInTheDialogPrintsTheStationAndLeaves) {
  StationTest t;
  Picture printing(t, 22.5);
  t.mem.TypeAt(22, kSpace);
  t.Run({kUp, kF10});  // the closing Space at 30 is never read
  ASSERT_TRUE(printing.Taken());
  EXPECT_EQ(printing.Text(8, 51, 23), " PRINTING Station Info ");
  EXPECT_EQ(t.program.CurrentStation, 13);

  const std::string header = "\r\n   TALVO v1.2 - FACSIMILE WEATHER STATIONS            " +
                             std::string(fixture::kCaption.substr(1, 25)) + "\r\n";
  EXPECT_EQ(t.mem.printer.substr(0, header.size()), header);
  const std::string title = "   " + Capitals(t.program.DetailTable[13][1]) + ", ";
  EXPECT_NE(t.mem.printer.find("\r\n" + title), std::string::npos) << title;
  EXPECT_EQ(t.mem.printer.find(Capitals(t.program.DetailTable[1][1]) + ", "), std::string::npos);

  EXPECT_GE(t.mem.Seconds(), 23.0) << "the PRINTING window stays about a second";
  EXPECT_LT(t.mem.Seconds(), 30.0) << "the screen was left before the next key";
  EXPECT_EQ(ui::OpenWindowCount(t.program), 1) << "only the base window";
  EXPECT_EQ(t.program.printout.PrintOneStation, 0);
  for (int row = 2; row <= 23; ++row) EXPECT_EQ(t.mem.Text(row, 3, 76), std::string(76, ' ')) << "row " << row;
}

// From the main menu and back: Space leaves the screen.
TEST(StationScreen, SpaceReturnsToTheMainMenu) {
  testing::TestProgram t(kSizes);
  t.mem.AddFile(kDataFileName, testing::ScrambledFile(fixture::StationFixture(kSizes.stations, kSizes.details)));
  t.mem.TypeAt(20, kDown);
  t.mem.TypeAt(20.5, kDown);
  t.mem.TypeAt(21, "\r");
  t.mem.TypeAt(30, kSpace);
  t.mem.TypeAt(40, kEsc);
  Snapshot screen(t.mem, 25);
  Snapshot back(t.mem, 35);
  EXPECT_EQ(RunTalvo(t.program), 0);
  ASSERT_TRUE(screen.Taken() && back.Taken());
  EXPECT_EQ(screen.Text(2, 65, 13), "TRANSMISSIONS");
  EXPECT_EQ(screen.Text(3, 4, 9), "Testville");
  EXPECT_EQ(back.Text(3, 20, 41), " TALVO v1.2 - Facsimile Weather Stations ");
  EXPECT_EQ(back.Text(13, 28, 25), "│  Station Information  │");
  EXPECT_EQ(back.Text(23, 19, 44), "Use ↑ and ↓ keys to select and press <Enter>");
  for (int row : {5, 6, 17, 20}) EXPECT_EQ(back.Text(row, 3, 76), std::string(76, ' ')) << row;
}

}  // namespace
}  // namespace talvo
