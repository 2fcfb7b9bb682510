/*
 * Runs the pop-up list, its menu wrapper, the frame drawer and the error tune against a console
 * held in memory, then compares characters, colours and tones with expected pictures. A Screen
 * fills that console with dots and takes key presses; ListCall and FrameCall hold the arguments of
 * one call, and the called code writes its changes back into them. Keys have to be queued before
 * Run, because the list reads them until it returns or none are left. In the second case
 * ScriptEnded ends the call and leaves the open list on the screen to be examined.
 */
#include "ui/poplist.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ui/cp437.h"
#include "ui/keyboard.h"
#include "ui/memory_console.h"

namespace talvo::ui {
namespace {

// The second number of each record is a length in ticks: 1 + 2 + 1 = 4, the time the ErrorTune
// test expects to have passed.
const std::vector<ToneRecord> kErrorTune = {{1000, 1}, {1500, 2}, {500, 1}};

// Also cuts text that is too long: OfLength(3, 4) turns "Item 1" into "Item", so the entries of so
// narrow a list all read alike.
std::string Pad(std::string text, std::size_t length) {
  text.resize(length, ' ');
  return text;
}

// entries[1..count]; entries[0] stays unused.
std::vector<std::string> Entries(std::initializer_list<std::string> texts) {
  // The empty string fills slot 0, so the number of entries is size() - 1. Entries({}) therefore
  // stands for a list of none, not for an empty vector.
  std::vector<std::string> entries{""};
  entries.insert(entries.end(), texts);
  return entries;
}

// "Entry 01" .. "Entry nn"
std::vector<std::string> Numbered(int count) {
  std::vector<std::string> entries{""};
  // The leading zero below 10 keeps entries 1 to 99 at 8 characters, which fixes the columns the
  // scrolling tests look at.
  for (int i = 1; i <= count; ++i) entries.push_back("Entry " + std::string(i < 10 ? "0" : "") + std::to_string(i));
  return entries;
}

// Entries of one length, each naming its number.
std::vector<std::string> OfLength(int count, std::size_t length) {
  std::vector<std::string> entries{""};
  for (int i = 1; i <= count; ++i) entries.push_back(Pad("Item " + std::to_string(i), length));
  return entries;
}

std::string Extended(int scanCode) { return MemoryConsole::Extended(scanCode); }
const std::string kDown = Extended(kKeyDown), kUp = Extended(kKeyUp), kPgDn = Extended(kKeyPgDn),
                  kPgUp = Extended(kKeyPgUp), kHome = Extended(kKeyHome), kEnd = Extended(kKeyEnd);

std::vector<std::string> Times(int n, const std::string& key) { return std::vector<std::string>(n, key); }

// Takes the left side by value, so the caller's keys stay as they were. A single key on the right
// has to be written std::vector{kPgUp}, since a bare brace list cannot be an operand of +.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A screen on which anything the list writes shows: '.' in colour 7 everywhere.
struct Screen {
  Toolkit t{std::make_unique<MemoryConsole>()};
  // Refers to the console owned by t, so t must stay declared above it: members are initialised in
  // the order of declaration.
  MemoryConsole& mem = t.ConsoleAs<MemoryConsole>();

  Screen() {
    // Each cell takes two bytes, the character at the even offset and its attribute at the odd
    // one. The last cell, 1999, fills offsets 3998 and 3999.
    for (uint16_t cell = 0; cell < 80 * 25; ++cell) {
      mem.Video().Poke(0xB800, cell * 2, '.');
      mem.Video().Poke(0xB800, cell * 2 + 1, 7);
    }
  }

  void Press(const std::vector<std::string>& keys) {
    for (const std::string& key : keys) {
      // An extended key is a string of two bytes, a zero and then the scan code. It must be told
      // apart by its size as well as by the zero, and only the scan code is passed on.
      if (key.size() == 2 && key[0] == '\0')
        mem.TypeExtended(static_cast<uint8_t>(key[1]));
      else
        mem.Type(key);
    }
  }

  // Rows top..bottom, columns left..right, as UTF-8 lines.
  std::vector<std::string> Picture(int top, int left, int bottom, int right) const {
    // Rows and columns count from 1 and both ends are included. A frame character takes several
    // bytes in UTF-8, so compare whole strings and do not index them by column.
    std::vector<std::string> rows;
    for (int r = top; r <= bottom; ++r) {
      std::string row;
      for (int c = left; c <= right; ++c) row += cp437::GlyphUtf8(mem.Character(r, c));
      rows.push_back(row);
    }
    return rows;
  }

  std::string Text(int row, int left, int right) const { return Picture(row, left, row, right)[0]; }

  // Stops at the first cell that differs and names it in the failure. A range with right below
  // left holds no cells and succeeds.
  testing::AssertionResult Coloured(int row, int left, int right, int attribute) const {
    for (int c = left; c <= right; ++c)
      if (mem.Attribute(row, c) != attribute)
        return testing::AssertionFailure() << "row " << row << " column " << c << " has attribute "
                                           << int(mem.Attribute(row, c)) << ", not " << attribute;
    return testing::AssertionSuccess();
  }
};

// One call of the list with the program's colours.
struct ListCall {
  // title, pageSize, shadow and choice are changed by the call, so a test reads its results here.
  // A ListCall that has run no longer holds its first arguments.
  std::string title;
  int16_t pageSize;
  std::vector<std::string> entries;
  std::string position = "0";
  int16_t shadow = 0;
  int16_t choice = -1;
  bool returned = false;

  // A list still waiting when the keys run out stays on the screen as it is.
  void Run(Screen& s) {
    try {
      // The count leaves out the unused slot 0. An attribute is the foreground plus 16 times the
      // background, so 15 on 0 gives 15 for frame and entries, and 15 on 7 gives 127 for the
      // title. The highlighted entry shows 112, which is 0 on 7.
      POPLIST(s.t, title, pageSize, int16_t(entries.size() - 1), entries, 15, 0, 15, 7, position, shadow, choice);
      // Reached only when the list has taken Enter or Esc; ScriptEnded jumps past it, and returned
      // stays false.
      returned = true;
    } catch (const ScriptEnded&) {
    }
  }
};

TEST(PopList, FiveEntriesAtTheCentre) {
  Screen s;
  ListCall call{"TALVO MAIN MENU", 5,
                Entries({Pad("General Display", 23), Pad("Print Listings", 23), Pad("Station Information", 23),
                         Pad("Sample Weather Maps", 23), Pad("End Program", 23)})};
  // No keys are queued, so the list draws itself once and the script ends at its first wait.
  call.Run(s);
  ASSERT_FALSE(call.returned);

  const std::vector<std::string> expected = {
      "...........................",
      ".╒═══════════════════════╕.",
      ".│    TALVO MAIN MENU    │.",
      ".│═══════════════════════│.",
      ".│General Display        │.",
      ".│Print Listings         │.",
      ".│Station Information    │.",
      ".│Sample Weather Maps    │.",
      ".│End Program            │.",
      ".╘═══════════════════════╛.",
      "...........................",
  };
  // The frame covers rows 8-16 and columns 28-52. The picture is one cell larger on each side, so
  // the dots prove that nothing spills over.
  EXPECT_EQ(s.Picture(7, 27, 17, 53), expected);
  for (int row : {1, 7, 17, 25}) EXPECT_EQ(s.mem.RowText(row), std::string(80, '.')) << "row " << row;

  for (int row : {8, 10, 16}) EXPECT_TRUE(s.Coloured(row, 28, 52, 15));
  EXPECT_TRUE(s.Coloured(9, 29, 51, 127));
  EXPECT_TRUE(s.Coloured(11, 29, 51, 112));
  for (int row = 12; row <= 15; ++row) EXPECT_TRUE(s.Coloured(row, 29, 51, 15));
  for (int row = 9; row <= 15; ++row) {
    EXPECT_TRUE(s.Coloured(row, 28, 28, 15));
    EXPECT_TRUE(s.Coloured(row, 52, 52, 15));
  }

  // The title comes back filled to the width of the entries: 4 blanks, 15 characters and 4 blanks
  // make 23.
  EXPECT_EQ(call.title, "    TALVO MAIN MENU    ");
  EXPECT_EQ(call.pageSize, 5);
  EXPECT_TRUE(s.mem.tones.empty());
}

struct PlacementCase {
  // Becomes part of the test's name in gtest, so it must be unique and hold letters and digits
  // only.
  const char* name;
  int count;
  int entryLength;
  std::string position;
  int top, left;  // the title's row and column
};

// gtest finds this through the parameter's namespace and prints the name instead of the raw bytes
// of the struct.
void PrintTo(const PlacementCase& c, std::ostream* os) { *os << c.name; }

class PopListPlacement : public testing::TestWithParam<PlacementCase> {};

TEST_P(PopListPlacement, PutsTheFrameAroundTheTitleAndEntries) {
  const PlacementCase& c = GetParam();
  Screen s;
  ListCall call{"T", int16_t(c.count), OfLength(c.count, c.entryLength), c.position};
  call.Run(s);

  // Last row and column inside the frame. Below the title come the separator and the entries: with
  // top 9, left 29 and five entries of 23 characters, bottom is 9 + 5 + 1 = 15 and right is 29 +
  // 23 - 1 = 51. The frame itself lies one cell further out.
  const int bottom = c.top + c.count + 1, right = c.left + c.entryLength - 1;
  // Two opposite corners, each with the dots beside and beyond it, pin down the position and the
  // size of the frame.
  EXPECT_EQ(s.Text(c.top - 1, c.left - 2, c.left - 1), ".╒");
  EXPECT_EQ(s.Text(c.top - 2, c.left - 1, c.left - 1), ".");
  EXPECT_EQ(s.Text(bottom + 1, right + 1, right + 2), "╛.");
  EXPECT_EQ(s.Text(bottom + 2, right + 1, right + 1), ".");
  EXPECT_TRUE(s.Coloured(c.top, c.left, right, 127));
  EXPECT_EQ(s.Text(c.top + 2, c.left, right), OfLength(1, c.entryLength)[1]);
  EXPECT_TRUE(s.Coloured(c.top + 2, c.left, right, 112));
}

// The centred rows agree with 12.5 less half of the entries plus two, halves going to the even
// number: five entries give 9, four give 9.5 and so 10, six give 8.5 and so 8. In a text such as
// "05:10" the title stands one row below the row named, in the column named. Corners 3 and 4 hold
// the lower edge: five entries from row 15 and four from row 16 both end on row 21. Numbers
// outside 0 to 4 fall back to the centre.
INSTANTIATE_TEST_SUITE_P(
    Positions, PopListPlacement,
    testing::Values(PlacementCase{"FiveEntries", 5, 23, "0", 9, 29},
                    PlacementCase{"FourEntriesHalfGoesToEven", 4, 23, "0", 10, 29},
                    PlacementCase{"SixEntries", 6, 23, "0", 8, 29},
                    PlacementCase{"EvenWidthHalfGoesToEven", 5, 20, "0", 9, 30},
                    PlacementCase{"RowAndColumnText", 5, 23, "05:10", 6, 10},
                    PlacementCase{"RowAndColumnTextWithBlank", 3, 8, " 3:40", 4, 40},
                    PlacementCase{"CornerAboveFour", 5, 23, "7", 9, 29},
                    PlacementCase{"CornerBelowZero", 5, 23, "-1", 9, 29},
                    PlacementCase{"Corner1", 5, 23, "1", 4, 9}, PlacementCase{"Corner2", 5, 23, "2", 4, 49},
                    PlacementCase{"Corner3", 5, 23, "3", 15, 49}, PlacementCase{"Corner4", 5, 23, "4", 15, 9},
                    PlacementCase{"Corner3FourEntries", 4, 23, "3", 16, 49}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PopList, ScrollMarksStandInTheMiddleOfTheFrame) {
  struct Case {
    int entryLength, markColumn;
  };
  // At width 23 the frame spans columns 28-52 and the arrow stands exactly in the middle, in 40.
  // At width 20 it spans 29-50, which has no middle column, and the arrow takes the left one of
  // the two, 39.
  for (Case c : {Case{23, 39}, Case{20, 38}}) {
    Screen s;
    ListCall call{"T", 5, OfLength(6, c.entryLength)};
    call.Run(s);
    // Title on row 9, separator on 10, five entries on 11-15, then the frame's bottom line on 16.
    const int bottomLine = 9 + 5 + 2;
    EXPECT_EQ(s.Text(bottomLine, c.markColumn - 1, c.markColumn + 3), "═ ▼ ═") << "width " << c.entryLength;
    EXPECT_TRUE(s.Coloured(bottomLine, c.markColumn, c.markColumn + 2, 15));
  }
}

// Marks are three columns wide, blanks included, and "═══" means there is no mark. tunes counts
// the error tunes sounded by all the keys together.
struct ScrollCase {
  const char* name;
  std::vector<std::string> keys;
  int firstShown, highlighted;
  std::string topMark, bottomMark;
  int tunes;
};

void PrintTo(const ScrollCase& c, std::ostream* os) { *os << c.name; }

class PopListScrolling : public testing::TestWithParam<ScrollCase> {};

// Twenty entries of 8 characters, five at a time: entries on rows 11-15 from
// column 36, the marks in columns 38-40 of the separator (row 10) and of the
// frame's bottom line (row 16).
TEST_P(PopListScrolling, ShowsThePageTheHighlightAndTheMarks) {
  const ScrollCase& c = GetParam();
  Screen s;
  s.Press(c.keys);
  ListCall call{"PICK", 5, Numbered(20)};
  call.Run(s);
  ASSERT_FALSE(call.returned);

  for (int i = 0; i < 5; ++i) {
    const int row = 11 + i, entry = c.firstShown + i;
    // Numbered(20) keeps slot 0 too, so the entry number serves as the index.
    EXPECT_EQ(s.Text(row, 35, 44), "│" + Numbered(20)[entry] + "│") << "row " << row;
    EXPECT_TRUE(s.Coloured(row, 36, 43, entry == c.highlighted ? 112 : 15));
  }
  EXPECT_EQ(s.Text(10, 38, 40), c.topMark);
  EXPECT_EQ(s.Text(16, 38, 40), c.bottomMark);
  // The separator on both sides of the mark must stay whole: columns 36-37 and 41-43 are five
  // characters.
  EXPECT_EQ(s.Text(10, 36, 37) + s.Text(10, 41, 43), "═════");
  // One error tune records three tones.
  EXPECT_EQ(s.mem.tones.size(), 3u * c.tunes);
}

// The highlight moves within the page first, and the page follows only at its edge: four Downs
// reach entry 5 on page 1-5, the fifth shows 2-6. PgDn moves both by five: from entry 3, two of
// them give first entry 11 and highlight 13. When the last page is already shown, PgDn goes to
// entry 20 and sounds the tune, and PgUp does the same towards entry 1. After six Downs the page
// starts at 3 with entry 7 highlighted, so PgUp stops the page at 1 and highlights 2 without a
// tune.
INSTANTIATE_TEST_SUITE_P(
    Keys, PopListScrolling,
    testing::Values(
        ScrollCase{"Start", {}, 1, 1, "═══", " ▼ ", 0},
        ScrollCase{"DownWithinThePage", Times(4, kDown), 1, 5, "═══", " ▼ ", 0},
        ScrollCase{"DownOnEntry5Scrolls", Times(5, kDown), 2, 6, " ▲ ", " ▼ ", 0},
        ScrollCase{"UpScrollsBack", Times(5, kDown) + Times(5, kUp), 1, 1, "═══", " ▼ ", 0},
        ScrollCase{"End", {kEnd}, 16, 20, " ▲ ", "═══", 0},
        ScrollCase{"HomeAfterEnd", {kEnd, kHome}, 1, 1, "═══", " ▼ ", 0},
        ScrollCase{"HomeAndEndNeverSoundTheTune", {kHome, kEnd, kEnd, kHome, kHome}, 1, 1, "═══", " ▼ ", 0},
        ScrollCase{"PgDn", {kPgDn}, 6, 6, " ▲ ", " ▼ ", 0},
        ScrollCase{"PgDnKeepsTheHighlightsPlace", Times(2, kDown) + Times(2, kPgDn), 11, 13, " ▲ ", " ▼ ", 0},
        ScrollCase{"PgDnPastTheEnd", Times(4, kPgDn), 16, 20, " ▲ ", "═══", 1},
        ScrollCase{"PgUpBackToTheTop", {kPgDn, kPgUp}, 1, 1, "═══", " ▼ ", 0},
        ScrollCase{"PgUpNearTheTop", Times(2, kDown) + std::vector{kPgUp}, 1, 1, "═══", " ▼ ", 1},
        // The ▲ is written over only when entry 1 is highlighted.
        ScrollCase{"PgUpOntoTheFirstPageLeavesTheUpMark", Times(6, kDown) + std::vector{kPgUp}, 1, 2, " ▲ ",
                   " ▼ ", 0},
        ScrollCase{"UpOnEntry1", {kUp}, 1, 1, "═══", " ▼ ", 1},
        ScrollCase{"DownOnTheLastEntry", {kEnd, kDown}, 16, 20, " ▲ ", "═══", 1},
        ScrollCase{"UpFromTheLastEntry", {kEnd, kDown, kUp}, 16, 19, " ▲ ", "═══", 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PopList, RefusedKeysSoundTheTuneAndChangeNothing) {
  // The same list without a key press serves as the reference for each refused key.
  Screen untouched;
  ListCall{"PICK", 5, Numbered(5)}.Run(untouched);

  for (const std::string& key : {std::string("a"), std::string("Q"), std::string(" "), std::string("1"),
                                 Extended(kKeyF1), Extended(kKeyLeft), Extended(82)}) {
    // A new screen for each key, since tones add up and the comparison expects exactly one tune.
    Screen s;
    s.Press({key});
    ListCall call{"PICK", 5, Numbered(5)};
    call.Run(s);
    EXPECT_EQ(s.mem.tones, kErrorTune) << cp437::ToUtf8(key);
    EXPECT_EQ(s.mem.Screen(), untouched.mem.Screen()) << cp437::ToUtf8(key);
    // Entry 1 must still be the highlighted one.
    EXPECT_TRUE(s.Coloured(11, 36, 43, 112));
  }
}

TEST(PopList, EnterGivesTheHighlightedEntryAndEscGivesZero) {
  struct Case {
    std::vector<std::string> keys;
    int16_t choice;
  };
  // Refused keys must not disturb those after them. In the fourth case End goes to 5, Down is
  // refused there, Home goes to 1 and Down to 2, which Enter returns. Esc gives 0 wherever the
  // highlight stands.
  const std::vector<Case> cases = {
      {{"\r"}, 1},
      {{kDown, kDown, "\r"}, 3},
      {{kEnd, "\r"}, 5},
      {{kEnd, kDown, kHome, kDown, "\r"}, 2},
      {{"x", kDown, "\r"}, 2},
      {{"\x1b"}, 0},
      {{kDown, kDown, "\x1b"}, 0},
      {{kEnd, "\x1b"}, 0},
  };
  for (const Case& c : cases) {
    Screen s;
    // An arbitrary place, checked again at the end: the list must put the caller's cursor back.
    s.mem.SetCursor(3, 7);
    // Two more keys follow the closing one. If the list read on after Enter or Esc, fewer than two
    // would be left.
    s.Press(c.keys + std::vector<std::string>{"z", kDown});
    ListCall call{"PICK", 5, Numbered(5)};
    call.choice = 4;  // what the caller passes in is ignored
    call.Run(s);
    ASSERT_TRUE(call.returned);
    EXPECT_EQ(call.choice, c.choice) << "after " << c.keys.size() << " keys";
    EXPECT_EQ(s.mem.KeysLeft(), 2u) << "keys after Enter or Esc stay unread";
    EXPECT_EQ(s.mem.CursorRow(), 3);
    EXPECT_EQ(s.mem.CursorColumn(), 7);
  }
}

TEST(PopList, WritesPageSizeAndTheCentredTitleBack) {
  {
    Screen s;
    // A page of 8 is cut down to the six entries there are. The title then stands on row 8 and the
    // frame's bottom line on 8 + 6 + 2 = 16.
    ListCall call{"SIX", 8, OfLength(6, 20)};
    call.Run(s);
    EXPECT_EQ(call.pageSize, 6);
    EXPECT_EQ(s.Text(16, 29, 29), "╘") << "the frame fits six entries";
  }
  struct Case {
    std::string title;
    std::size_t width;
    std::string comesBack;
  };
  // The lead is half of the free width less a half, rounded to the nearest whole number with
  // halves going to even. Ten characters in 20 give nearest(4.5) = 4, and 6 blanks follow. A title
  // as wide as the entries or wider comes back unchanged, not cut.
  const std::vector<Case> cases = {
      {"0123456789", 20, "    0123456789      "},
      {"TALVO MAIN MENU", 23, "    TALVO MAIN MENU    "},
      {"ABC", 4, "ABC "},
      {"AB", 8, "  AB    "},    // lead nearest(2.5) = 2
      {"AB", 10, "    AB    "},  // lead nearest(3.5) = 4
      {"FULL WIDTH", 10, "FULL WIDTH"},
      {"LONGER THAN ENTRIES", 6, "LONGER THAN ENTRIES"},
  };
  for (const Case& c : cases) {
    Screen s;
    ListCall call{c.title, 3, OfLength(3, c.width)};
    call.Run(s);
    EXPECT_EQ(call.title, c.comesBack);
    EXPECT_EQ(call.pageSize, 3);
  }
}

// The shadow lies two columns left of the frame and one row below it.
TEST(PopList, DrawsTheShadowInBlackAndClearsTheCallersFlag) {
  Screen s;
  ListCall call{"TALVO MAIN MENU", 5, OfLength(5, 23)};
  call.shadow = 1;
  call.Run(s);
  // The flag serves one call only; a caller who wants another shadow has to set it again.
  EXPECT_EQ(call.shadow, 0);

  // Frame rows 8-16, columns 28-52; inside top 9, left 29, bottom 15, right 51.
  for (int row = 6; row <= 19; ++row)
    for (int column = 23; column <= 56; ++column) {
      const bool frame = row >= 8 && row <= 16 && column >= 28 && column <= 52;
      if (frame) continue;
      // The frame's shape moved one row down and two columns left: rows 9-17, columns 26-50. The
      // frame hides most of it, which leaves a strip two columns wide and the line on row 17. Cell
      // 17,50 is still shadow, 17,51 is not.
      const bool shadow = (row >= 9 && row <= 17 && (column == 26 || column == 27)) ||
                          (row == 17 && column >= 26 && column <= 50);
      EXPECT_EQ(s.Text(row, column, column), shadow ? " " : ".") << row << "," << column;
      EXPECT_EQ(s.mem.Attribute(row, column), shadow ? 0 : 7) << row << "," << column;
    }
}

TEST(PopList, WithoutAShadowNothingOutsideTheFrameChanges) {
  Screen s;
  ListCall call{"TALVO MAIN MENU", 5, OfLength(5, 23)};
  call.Run(s);
  EXPECT_EQ(call.shadow, 0);
  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column)
      if (row < 8 || row > 16 || column < 28 || column > 52) {
        // The list writes in 15, 112 and 127 and a shadow in 0, so the attribute alone tells
        // whether a cell was touched.
        ASSERT_EQ(s.mem.Attribute(row, column), 7) << row << "," << column;
      }
}

// Not used by the program: a list with nothing in it only takes Enter or Esc.
TEST(PopList, AnEmptyListGivesZero) {
  Screen s;
  // With no entry to go to, Down and End are both refused, End included, which gives two tunes of
  // three tones. Enter then answers 0, just as Esc would.
  s.Press({kDown, kEnd, "\r"});
  ListCall call{"NOTHING", 4, Entries({})};
  call.Run(s);
  ASSERT_TRUE(call.returned);
  EXPECT_EQ(call.choice, 0);
  EXPECT_EQ(call.pageSize, 0);
  EXPECT_EQ(s.mem.tones.size(), 6u);
}

// ShowMenu is POPLIST with the program's colours and a place instead of a
// position text: the same screen, tones and answer for the same keys.
TEST(ShowMenu, DrawsAndAnswersAsPopListDoes) {
  struct Case {
    const char* name;
    MenuPlace place;
    std::string position;
    int16_t pageSize;  // ShowMenu's; POPLIST gets the count for 0
    bool shadow;
    std::vector<std::string> keys;
  };
  // The position texts number the corners clockwise from the upper left, so UpperRight is "2",
  // LowerRight "3" and LowerLeft "4". A page size of 0 asks ShowMenu for all six entries on one
  // page.
  const std::vector<Case> cases = {
      {"centre, Enter on the third", MenuPlace::Centre, "0", 6, false, {kDown, kDown, "\r"}},
      {"upper right, paged, End", MenuPlace::UpperRight, "2", 3, false, {kEnd, kUp, "\r"}},
      {"lower left, Esc", MenuPlace::LowerLeft, "4", 0, false, {kPgDn, "\x1b"}},
      {"with shadow, refused key", MenuPlace::LowerRight, "3", 4, true, {"x", kHome, "\r"}},
  };
  const std::vector<std::string> entries = Numbered(6);
  for (const Case& c : cases) {
    Screen viaPopList, viaShowMenu;
    viaPopList.Press(c.keys);
    viaShowMenu.Press(c.keys);
    ListCall call{" TITLE ", c.pageSize > 0 ? c.pageSize : int16_t(6), entries, c.position, int16_t(c.shadow)};
    call.Run(viaPopList);
    ASSERT_TRUE(call.returned) << c.name;

    // ShowMenu takes its entries without the unused slot 0, yet its answer still counts from 1:
    // Down, Down, Enter gives 3 on both sides.
    const std::vector<std::string> shown(entries.begin() + 1, entries.end());
    const int16_t choice = ShowMenu(viaShowMenu.t, {.title = " TITLE ",
                                                    .entries = shown,
                                                    .pageSize = c.pageSize,
                                                    .place = c.place,
                                                    .shadow = c.shadow});
    EXPECT_EQ(choice, call.choice) << c.name;
    EXPECT_EQ(viaShowMenu.mem.tones.size(), viaPopList.mem.tones.size()) << c.name;
    for (int row = 1; row <= 25; ++row)
      for (int column = 1; column <= 80; ++column) {
        ASSERT_EQ(viaShowMenu.mem.Character(row, column), viaPopList.mem.Character(row, column))
            << c.name << " at " << row << "," << column;
        ASSERT_EQ(viaShowMenu.mem.Attribute(row, column), viaPopList.mem.Attribute(row, column))
            << c.name << " at " << row << "," << column;
      }
  }
}

// top, left, bottom and right bound the inside; the frame is drawn one cell outside them. The
// defaults give an inside of rows 5-6 and columns 10-13 with the frame on rows 4-7 and columns
// 9-14.
struct FrameCall {
  int16_t top = 5, left = 10, bottom = 6, right = 13;
  int16_t style = 4, fg = 14, bg = 9;
  int16_t grow = 0, shadow = 0;
  std::string boxTitle;

  void Run(Screen& s) { MAKEWIND(s.t, top, left, bottom, right, style, fg, bg, grow, shadow, boxTitle); }
};

TEST(MakeWind, FrameStyles) {
  // The index is the style number. Style 0 has no lines but still overwrites the frame's cells
  // with blanks in its colours.
  const std::vector<std::vector<std::string>> expected = {
      {"      ", "      ", "      ", "      "},
      {"┌────┐", "│    │", "│    │", "└────┘"},
      {"╔════╗", "║    ║", "║    ║", "╚════╝"},
      {"╓────╖", "║    ║", "║    ║", "╙────╜"},
      {"╒════╕", "│    │", "│    │", "╘════╛"},
  };
  for (int16_t style = 0; style <= 4; ++style) {
    Screen s;
    FrameCall call;
    call.style = style;
    call.Run(s);
    EXPECT_EQ(s.Picture(4, 9, 7, 14), expected[style]) << "style " << style;
    // Only the lower three bits of the background count: 9 & 7 is 1, and 1 * 16 + 14 gives 30.
    for (int row = 4; row <= 7; ++row) EXPECT_TRUE(s.Coloured(row, 9, 14, (9 & 7) * 16 + 14)) << "style " << style;
    EXPECT_EQ(s.Picture(3, 8, 8, 15), (std::vector<std::string>{"........", "." + expected[style][0] + ".",
                                                                 "." + expected[style][1] + ".",
                                                                 "." + expected[style][2] + ".",
                                                                 "." + expected[style][3] + ".", "........"}));
  }
}

TEST(MakeWind, BoxTitleIsCentredInBracketsWhenItFits) {
  struct Case {
    int16_t right;  // left is 10: a top line of right - 7 characters
    std::string boxTitle;
    std::string topLine;
  };
  // The number after "from" is the place of '[' in the top line, counted from 1: half the line
  // less half of the title's length plus one. At least one line character stays between the
  // brackets and the corners, so six letters are refused in a line of 10 although they would just
  // fill it.
  const std::vector<Case> cases = {
      {17, "ABCD", "╒[ABCD]══╕"},    // from nearest(5 - 2.5) = 2
      {17, "ABCDE", "╒[ABCDE]═╕"},   // the longest that fits a line of 10
      {17, "ABCDEF", "╒════════╕"},  // too long: left out
      {17, "", "╒════════╕"},
      {18, "ABC", "╒══[ABC]══╕"},  // from nearest(5.5 - 2) = 4
      {18, "AB", "╒══[AB]═══╕"},   // from nearest(5.5 - 1.5) = 4
  };
  for (const Case& c : cases) {
    Screen s;
    FrameCall call;
    call.right = c.right;
    call.boxTitle = c.boxTitle;
    call.Run(s);
    EXPECT_EQ(s.Text(4, 9, c.right + 1), c.topLine) << c.boxTitle;
    EXPECT_TRUE(s.Coloured(4, 9, c.right + 1, 30));
  }
}

TEST(MakeWind, GrowEndsOnTheSameFrameWithoutAShadow) {
  struct Case {
    int16_t top, left, bottom, right;
  };
  // Wide, flat and tiny insides, down to a single cell, must all end exactly on their edges.
  for (Case c : {Case{9, 29, 15, 51}, Case{5, 10, 20, 70}, Case{10, 40, 10, 40}, Case{10, 40, 11, 41},
                 Case{3, 3, 4, 30}}) {
    Screen plain, grown;
    FrameCall still{c.top, c.left, c.bottom, c.right, 2, 15, 1, 0, 0, "GROW"};
    still.Run(plain);
    // Copied after the first run, so whatever that run changed goes into the copy; only the two
    // flags are then set.
    FrameCall growing = still;
    growing.grow = 1;
    growing.shadow = 1;
    growing.Run(grown);

    EXPECT_EQ(growing.grow, 0);
    // Growing wins over the shadow: both flags are used up, but no shadow is drawn.
    EXPECT_EQ(growing.shadow, 0);
    EXPECT_EQ(grown.mem.Screen(), plain.mem.Screen()) << c.top << "," << c.left << "," << c.bottom << "," << c.right;
    for (int row = 1; row <= 25; ++row)
      for (int column = 1; column <= 80; ++column)
        ASSERT_EQ(grown.mem.Attribute(row, column), plain.mem.Attribute(row, column)) << row << "," << column;
  }
}

TEST(MakeWind, ShadowWithoutGrowIsDrawnAndCleared) {
  Screen s;
  FrameCall call;  // inside rows 5-6, columns 10-13
  call.shadow = 1;
  call.Run(s);
  EXPECT_EQ(call.shadow, 0);
  EXPECT_EQ(call.grow, 0);
  // The frame on rows 4-7 and columns 9-14 throws its shadow on rows 5-8 and columns 7-12.
  EXPECT_EQ(s.Picture(4, 6, 9, 15), (std::vector<std::string>{
                                        "...╒════╕.",
                                        ".  │    │.",
                                        ".  │    │.",
                                        ".  ╘════╛.",
                                        ".      ...",
                                        "..........",
                                    }));
  EXPECT_TRUE(s.Coloured(8, 7, 12, 0));
  EXPECT_TRUE(s.Coloured(5, 7, 8, 0));
}

TEST(ErrorTune, ThreeTonesOneAfterAnother) {
  Screen s;
  ErrorTune(s.t);
  EXPECT_EQ(s.mem.tones, kErrorTune);
  // The tune returns only after its last tone has run out, so the console's clock has moved on by
  // all four ticks.
  EXPECT_NEAR(s.mem.Seconds(), 4 / kTicksPerSecond, 1e-6);
}

}  // namespace
}  // namespace talvo::ui
