/*
 * Tests opening and closing of pop-up windows on an 80 x 25 text screen, together with their
 * frames, shadows, opening animation and timing. OpenWindow saves the cells it will cover as a
 * record in the Toolkit's save area, explodes a box and draws the frame and shadow; CloseWindow
 * takes the newest record, puts its cells back and clears it. Windows therefore behave as a stack,
 * and a refused open adds nothing to it. The tests mostly take a Snapshot before an operation and
 * compare it cell by cell afterwards, and measure pauses on the console's own clock.
 */
#include "ui/windows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ui/cp437.h"
#include "ui/memory_console.h"
#include "ui/text_output.h"

namespace talvo::ui {
namespace {

struct Cells {
  std::vector<VideoCell> cells;
  bool operator==(const Cells& o) const {
    // The form of std::equal with both end iterators also compares the lengths, so snapshots of
    // different sizes are unequal rather than read past the end.
    return std::equal(cells.begin(), cells.end(), o.cells.begin(), o.cells.end(),
                      [](VideoCell a, VideoCell b) { return a.character == b.character && a.attribute == b.attribute; });
  }
};

// A Toolkit with its in-memory console, plus helpers for comparing whole screens. The member t
// must stay ahead of mem, which is initialised from the console t holds.
struct Screen {
  explicit Screen(MachineProfile profile = MachineProfile::VgaColour)
      : t(std::make_unique<MemoryConsole>(profile)), mem(t.ConsoleAs<MemoryConsole>()) {}

  // A background in which every cell differs from its neighbours.
  void FillPattern() {
    for (int row = 1; row <= 25; ++row) {
      std::string line;
      for (int c = 0; c < 80; ++c) line += char('A' + (row + c) % 26);
      // Attributes run from 16 to 22, so none equals the 112 most test windows use or the 7 and 8
      // of shadows. A changed attribute is thus enough to show that a cell was drawn on. The 80
      // letters end exactly at the right edge and do not wrap.
      PutText(t, int16_t(row), 1, line, int16_t(16 + row % 7));
    }
  }
  // Cells are stored row by row, so a cell given by row and column counted from 1 is at (row - 1)
  // * 80 + column - 1. Row 6, column 20 is at 419.
  Cells Snapshot() const {
    Cells s;
    for (int r = 0; r < 25; ++r)
      for (int c = 0; c < 80; ++c) s.cells.push_back(mem.Video().ShownCell(r, c));
    return s;
  }
  bool SaveAreaIsZero() const {
    return std::all_of(t.saveArea.begin(), t.saveArea.end(), [](uint8_t b) { return b == 0; });
  }
  // Reads the console's clock rather than the system's, which is what lets the tests demand exact
  // durations instead of a tolerance.
  std::chrono::nanoseconds Timed(auto&& action) {
    auto start = mem.Now();
    action();
    return mem.Now() - start;
  }

  Toolkit t;
  MemoryConsole& mem;
};

// One unit is a 44th of a tick. Multiplying before dividing rounds down once at the end, so
// Units(44) is exactly one tick and Units(88) exactly two.
std::chrono::nanoseconds Units(int n) { return n * kTickLength / 44; }

TEST(OpenWindow, GoldenScreenWithFramesAndShadows) {
  Screen s;
  for (int row = 1; row <= 25; ++row) PutText(s.t, int16_t(row), 1, std::string(80, '.'), 7);
  // The numbers are row, column, height, width, attribute, frame, shadow and speed. This window
  // fills rows 3 to 8 and columns 5 to 24, and its left shadow falls in column 4 and row 9. The
  // second one is opened over its lower right part and must hide both frame and shadow there.
  ASSERT_EQ(OpenWindow(s.t, 3, 5, 6, 20, 112, 2, 1, 0), 0);
  ASSERT_EQ(OpenWindow(s.t, 6, 20, 5, 30, 127, 1, 2, 0), 0);
  ASSERT_EQ(OpenWindow(s.t, 14, 50, 4, 12, 120, 5, 0, 0), 0);
  const char* expected[25] = {
      "................................................................................",
      "................................................................................",
      "....╔══════════════════╗........................................................",
      "...░║                  ║........................................................",
      "...░║                  ║........................................................",
      "...░║              ┌────────────────────────────┐...............................",
      "...░║              │                            │░..............................",
      "...░╚══════════════│                            │░..............................",
      "...░░░░░░░░░░░░░░░░│                            │░..............................",
      "...................└────────────────────────────┘░..............................",
      "....................░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░..............................",
      "................................................................................",
      "................................................................................",
      ".................................................╤══════════╤...................",
      ".................................................│          │...................",
      ".................................................│          │...................",
      ".................................................╘══════════╛...................",
      "................................................................................",
      "................................................................................",
      "................................................................................",
      "................................................................................",
      "................................................................................",
      "................................................................................",
      "................................................................................",
      "................................................................................",
  };
  // Solid shadow cells are blanks in attribute 7; mark them to see them.
  for (int row = 1; row <= 25; ++row) {
    std::string line;
    for (int c = 1; c <= 80; ++c) {
      uint8_t ch = s.mem.Character(row, c);
      // The attribute separates a shadow from a window's interior, which is blank too but carries
      // 112, 127 or 120. The line is built in UTF-8, so its length in bytes is not its number of
      // cells.
      line += (ch == ' ' && s.mem.Attribute(row, c) == 7) ? std::string("░") : cp437::GlyphUtf8(ch);
    }
    EXPECT_EQ(line, expected[row - 1]) << "row " << row;
  }
  EXPECT_EQ(s.mem.Attribute(4, 6), 112);
  EXPECT_EQ(s.mem.Attribute(6, 20), 127);
  EXPECT_EQ(s.mem.Attribute(14, 50), 120);
  EXPECT_EQ(OpenWindowCount(s.t), 3);
}

TEST(OpenWindow, EveryFrameStyle) {
  // Each string lists the corners top left, top right, bottom left and bottom right, then the side
  // and the top edge. The cells read below must follow the same order. Style 0 is a frame of
  // blanks.
  const char* styles[9] = {"      ", "┌┐└┘│─", "╔╗╚╝║═", "╒╕╘╛│═", "╓╖╙╜║─",
                           "╤╤╘╛│═", "╦╦╚╝║═", "┬┬└┘│─", "╥╥╙╜║─"};
  for (int style = 0; style <= 9; ++style) {
    Screen s;
    s.FillPattern();
    // Height 4 and width 5 from row 2, column 3 put the corners on rows 2 and 5 and columns 3 and
    // 7.
    ASSERT_EQ(OpenWindow(s.t, 2, 3, 4, 5, 112, int16_t(style), 0, 0), 0);
    std::string f = styles[style == 9 ? 1 : style];  // style 9 is taken as 1
    std::string got;
    for (auto [row, column] : {std::pair{2, 3}, {2, 7}, {5, 3}, {5, 7}, {3, 3}, {2, 4}}) got += cp437::GlyphUtf8(s.mem.Character(row, column));
    EXPECT_EQ(got, f) << "style " << style;
    EXPECT_EQ(s.mem.Character(3, 7), s.mem.Character(3, 3)) << "style " << style << ": both sides";
    EXPECT_EQ(s.mem.Attribute(2, 3), 112);
    EXPECT_EQ(s.mem.Character(3, 5), ' ') << "interior blank";
  }
}

// A window may reach from row 1 to row 24 and from column 2 to column 79, even with no shadow,
// which leaves room for a shadow on either side and below. A start that is too small is moved in
// and a size below 3 is raised, but a window ending too far out is refused: row 23 with height 3
// ends on 25, and column 3 with width 78 on 80.
TEST(OpenWindow, WhatFitsAndWhatIsRefused) {
  struct Case {
    int16_t row, column, height, width;
    bool opens;
    int firstRow, firstColumn, lastRow, lastColumn;
  } cases[] = {
      {1, 1, 24, 78, true, 1, 2, 24, 79},
      {22, 1, 2, 78, true, 22, 2, 24, 79},   // height 2 becomes 3
      {0, 0, 1, 1, true, 1, 2, 3, 4},        // row 1, column 2, 3 x 3
      {23, 10, 3, 10, false, 0, 0, 0, 0},
      {3, 3, 5, 78, false, 0, 0, 0, 0},
      {1, 1, 25, 10, false, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    Screen s;
    s.FillPattern();
    Cells before = s.Snapshot();
    int16_t result = OpenWindow(s.t, c.row, c.column, c.height, c.width, 112, 1, 0, 0);
    std::string name = "row " + std::to_string(c.row) + " column " + std::to_string(c.column);
    if (!c.opens) {
      EXPECT_NE(result, 0) << name;
      // A refusal must come before any drawing or saving, because the caller has no window to
      // close that would undo it.
      EXPECT_TRUE(s.Snapshot() == before) << name;
      EXPECT_TRUE(s.SaveAreaIsZero()) << name;
      continue;
    }
    EXPECT_EQ(result, 0) << name;
    // 0xDA and 0xD9 are ┌ and ┘ in code page 437. Finding these opposite corners in place fixes
    // both the position and the size after adjustment.
    EXPECT_EQ(s.mem.Character(c.firstRow, c.firstColumn), 0xDA) << name;
    EXPECT_EQ(s.mem.Character(c.lastRow, c.lastColumn), 0xD9) << name;
    // The added comparison moves one row down except on row 25, where it would leave the screen.
    // The pattern never uses attribute 112, so meeting it here would mean the window was drawn too
    // large.
    EXPECT_NE(s.mem.Attribute(c.lastRow + (c.lastRow < 25), c.lastColumn), 112) << name << ": nothing below";
    EXPECT_NE(s.mem.Attribute(c.lastRow, c.lastColumn + 1), 112) << name << ": nothing right";
    EXPECT_NE(s.mem.Attribute(c.firstRow, c.firstColumn - 1), 112) << name << ": nothing left";
  }
}

TEST(OpenWindow, ShadowKinds) {
  // Window rows 5-8, columns 10-19.  The cells each kind shades:
  struct Case {
    int16_t kind;
    int stripColumn, rowFrom, rowTo;
    bool seeThrough;
  } cases[] = {{1, 9, 9, 18, false}, {2, 20, 11, 20, false}, {3, 9, 9, 18, true}, {4, 20, 11, 20, true}};
  for (const Case& c : cases) {
    Screen s;
    s.FillPattern();
    Cells before = s.Snapshot();
    ASSERT_EQ(OpenWindow(s.t, 5, 10, 4, 10, 112, 0, c.kind, 0), 0);
    std::vector<std::pair<int, int>> shaded;
    // The side strip starts one row below the window's top and runs to the row beneath it, which
    // gives the shadow its offset look. Its last cell is also an end of the bottom row, so the
    // corner is listed twice; the list is only walked and searched, so that changes nothing.
    for (int row = 6; row <= 9; ++row) shaded.push_back({row, c.stripColumn});
    for (int column = c.rowFrom; column <= c.rowTo; ++column) shaded.push_back({9, column});
    for (auto [row, column] : shaded) {
      std::string at = "kind " + std::to_string(c.kind) + " at " + std::to_string(row) + "," + std::to_string(column);
      // Solid kinds 1 and 2 replace the cell with a blank in attribute 7. Kinds 3 and 4 keep the
      // character underneath and only change its attribute to 8.
      EXPECT_EQ(s.mem.Attribute(row, column), c.seeThrough ? 8 : 7) << at;
      uint8_t original = before.cells[(row - 1) * 80 + column - 1].character;
      EXPECT_EQ(s.mem.Character(row, column), c.seeThrough ? original : ' ') << at;
    }
    // Everything else outside the window is untouched.
    for (int row = 1; row <= 25; ++row)
      for (int column = 1; column <= 80; ++column) {
        bool window = row >= 5 && row <= 8 && column >= 10 && column <= 19;
        bool shade = std::find(shaded.begin(), shaded.end(), std::pair{row, column}) != shaded.end();
        if (window || shade) continue;
        VideoCell was = before.cells[(row - 1) * 80 + column - 1];
        ASSERT_EQ(s.mem.Character(row, column), was.character) << "kind " << c.kind << " " << row << "," << column;
        ASSERT_EQ(s.mem.Attribute(row, column), was.attribute) << "kind " << c.kind << " " << row << "," << column;
      }
  }
}

// Spells out the layout of a record: a little-endian link, the little-endian screen offset of the
// saved rectangle, its width and height in one byte each, then two bytes per cell. The shadow
// widens the 10 x 4 window to 11 x 5, so the link is 6 + 110 = 116, the offset just past the
// record, where a zero word follows. The screen offset is 656.
TEST(OpenWindow, LeftShadowSavesOneColumnLeftAndOneRowBelow) {
  Screen s;
  ASSERT_EQ(OpenWindow(s.t, 5, 10, 4, 10, 112, 1, 1, 0), 0);
  const auto& a = s.t.saveArea;
  uint16_t link = uint16_t(a[0] | a[1] << 8);
  uint16_t offset = uint16_t(a[2] | a[3] << 8);
  EXPECT_EQ(link, 6 + 2 * 11 * 5);
  EXPECT_EQ(offset, (4 * 80 + 8) * 2) << "row 5, column 9";
  EXPECT_EQ(a[4], 11);
  EXPECT_EQ(a[5], 5);
  EXPECT_EQ(a[link], 0);
  EXPECT_EQ(a[link + 1], 0);
}

TEST(OpenWindow, OutOfRangeShadowAndSpeedAreAdjusted) {
  Screen s;
  s.FillPattern();
  Cells before = s.Snapshot();
  // Shadow 5 is beyond the last kind and is taken as none. The cells at 9, 11 and 6, 20 are where
  // a shadow's bottom row and right strip would fall, so they must keep the pattern.
  ASSERT_EQ(OpenWindow(s.t, 5, 10, 4, 10, 112, 1, 5, 0), 0);
  EXPECT_EQ(s.t.saveArea[4], 10) << "no shadow: the saved rectangle is the window";
  EXPECT_EQ(s.t.saveArea[5], 4);
  EXPECT_EQ(s.mem.Attribute(9, 11), before.cells[8 * 80 + 10].attribute);
  EXPECT_EQ(s.mem.Attribute(6, 20), before.cells[5 * 80 + 19].attribute);

  // A 3 x 3 window explodes in one step; before it, OpenWindow waits 1 unit.
  EXPECT_EQ(s.Timed([&] { OpenWindow(s.t, 12, 10, 3, 3, 112, 1, 0, -5); }), Units(1) + Units(20));
  EXPECT_EQ(s.Timed([&] { OpenWindow(s.t, 12, 20, 3, 3, 112, 1, 0, 0); }), Units(1) + Units(1));
  EXPECT_EQ(s.Timed([&] { OpenWindow(s.t, 12, 30, 3, 3, 112, 1, 0, 10); }), Units(1) + Units(10));
}

// Each field of a WindowSpec reaches the routine in its own place: the same cells,
// save area and time as the eight numbers.
TEST(OpenWindow, ANamedWindowOpensTheWindowItsNumbersOpen) {
  struct Case {
    WindowSpec window;
    int16_t row, column, height, width, attribute, frame, shadow, speed;
  };
  // Cases that leave out .speed expect 0, and kStandardPace stands for -1. The first case has
  // height 2, so both forms must also go through the same raising to 3.
  const std::vector<Case> cases = {
      {{.row = 12, .col = 33, .height = 2, .width = 17, .attr = Attr::Notice, .frame = Frame::Double,
        .shadow = Shadow::Right},
       12, 33, 2, 17, 120, 2, 2, 0},
      {{.row = 3, .col = 5, .height = 7, .width = 20, .attr = Attr::Text, .frame = Frame::DoubleSides,
        .shadow = Shadow::Left, .speed = 10},
       3, 5, 7, 20, 112, 4, 1, 10},
      {{.row = 6, .col = 20, .height = 9, .width = 31, .attr = Attr::Panel, .frame = Frame::DoubleTee,
        .shadow = Shadow::RightSeeThrough, .speed = kStandardPace},
       6, 20, 9, 31, 127, 6, 4, -1},
      {{.row = 14, .col = 40, .height = 5, .width = 12, .attr = Attr::Title, .frame = Frame::None,
        .shadow = Shadow::LeftSeeThrough},
       14, 40, 5, 12, 15, 0, 3, 0},
  };
  for (const Case& c : cases) {
    // Both screens need the same background, because the covered cells are copied into the save
    // areas compared below.
    Screen byName, byNumbers;
    byName.FillPattern();
    byNumbers.FillPattern();
    // A failing ASSERT inside a lambda returns from the lambda only, so the comparisons after it
    // still run and may report further failures.
    const auto namedTime = byName.Timed([&] { ASSERT_EQ(OpenWindow(byName.t, c.window), 0); });
    const auto numbersTime = byNumbers.Timed([&] {
      ASSERT_EQ(OpenWindow(byNumbers.t, c.row, c.column, c.height, c.width, c.attribute, c.frame, c.shadow, c.speed), 0);
    });
    EXPECT_TRUE(byName.Snapshot() == byNumbers.Snapshot()) << c.row << "," << c.column;
    EXPECT_EQ(byName.t.saveArea, byNumbers.t.saveArea) << c.row << "," << c.column;
    EXPECT_EQ(namedTime, numbersTime) << c.row << "," << c.column;
  }
}

TEST(ExplodeBox, StepCounts) {
  struct Case {
    int top, left, bottom, right, steps;
  } cases[] = {
      {5, 5, 7, 7, 1},
      {1, 2, 24, 79, 13},
      {1, 1, 25, 80, 14},
      {1, 1, 40, 100, 14},  // clipped to the screen
      {5, 5, 5, 9, 0},      // one row: nothing
      {5, 5, 9, 5, 0},      // one column: nothing
  };
  for (const Case& c : cases) {
    Screen s;
    auto took = s.Timed([&] { ExplodeBox(s.t, c.top, c.left, c.bottom, c.right, 0x1E, 3); });
    // Each step clears one rectangle, so the number of clearRect calls is the number of steps, and
    // each step is followed or preceded by one pause of the given speed. A box of a single row or
    // column takes no step and no time.
    EXPECT_EQ(s.mem.Video().clearRectCalls, c.steps) << c.top << "," << c.left << " " << c.bottom << "," << c.right;
    EXPECT_EQ(took, c.steps * Units(3));
    if (c.steps == 0) continue;
    // The box reaching to 40, 100 is clipped to 25, 80, and these limits keep the check on the
    // screen as well.
    int bottom = std::min(c.bottom, 25), right = std::min(c.right, 80);
    for (int row = c.top; row <= bottom; ++row)
      for (int column = c.left; column <= right; ++column) ASSERT_EQ(s.mem.Attribute(row, column), 0x1E);
    if (c.left > 1) {
      EXPECT_NE(s.mem.Attribute(c.top, c.left - 1), 0x1E);
    }
  }
}

TEST(OpenWindow, FullWindowExplodesIn13Steps) {
  Screen s;
  // Column 1 is moved to 2, so the box covers rows 1 to 24 and columns 2 to 79, the same one that
  // takes 13 steps in ExplodeBox.StepCounts.
  ASSERT_EQ(OpenWindow(s.t, 1, 1, 24, 78, 112, 2, 0, 20), 0);
  EXPECT_EQ(s.mem.Video().clearRectCalls, 13);
}

TEST(CloseWindow, RestoresTheScreenExactlyForEveryShadowKind) {
  for (int16_t kind = 0; kind <= 4; ++kind) {
    Screen s;
    s.FillPattern();
    Cells before = s.Snapshot();
    ASSERT_EQ(OpenWindow(s.t, 4, 6, 9, 31, 112, 2, kind, 0), 0);
    // Without this check the test would also pass if OpenWindow drew nothing. The shadow lies
    // outside the window itself, so an exact match after closing shows that its cells were saved
    // too.
    EXPECT_FALSE(s.Snapshot() == before);
    EXPECT_EQ(CloseWindow(s.t, 0), 0);
    EXPECT_TRUE(s.Snapshot() == before) << "kind " << kind;
    EXPECT_TRUE(s.SaveAreaIsZero()) << "kind " << kind;
  }
}

TEST(CloseWindow, NothingOpenGivesOne) {
  Screen s;
  s.FillPattern();
  Cells before = s.Snapshot();
  EXPECT_EQ(CloseWindow(s.t, 0), 1);
  EXPECT_TRUE(s.Snapshot() == before);
}

// Ring index of a cell of a rows x columns rectangle: 0 for the outer ring.
int Ring(int r, int c, int rows, int columns) { return std::min({r, rows - 1 - r, c, columns - 1 - c}); }

TEST(CloseWindow, RestoresRingByRingFromTheOutside) {
  Screen s;
  s.FillPattern();
  Cells before = s.Snapshot();
  ASSERT_EQ(OpenWindow(s.t, 3, 5, 7, 20, 112, 1, 0, 0), 0);  // rows 3-9, columns 5-24
  Cells open = s.Snapshot();

  // Each pause between rings lasts about two ticks: the hook sees every state.
  std::vector<Cells> states;
  // The hook runs while CloseWindow pauses. A state can be seen on more than one tick, so it is
  // stored only when it differs from the last one stored.
  int hook = s.mem.InstallTickHook([&] {
    Cells now = s.Snapshot();
    if (states.empty() || !(states.back() == now)) states.push_back(now);
  });
  // A 7 x 20 rectangle has four rings, the innermost being the single middle row. Pauses fall
  // between rings and none follows the last, so there are three, of two ticks each, and three
  // states to see.
  EXPECT_EQ(s.Timed([&] { CloseWindow(s.t, 88); }), 3 * Units(88));
  // The hook refers to s and states, so it is removed before either goes out of scope.
  s.mem.RemoveTickHook(hook);

  ASSERT_EQ(states.size(), 3u);
  for (int k = 1; k <= 3; ++k)
    for (int r = 0; r < 7; ++r)
      for (int c = 0; c < 20; ++c) {
        // Turns a position inside the window into a screen index: the window starts at row 3,
        // column 5, so r = 0, c = 0 gives 2 * 80 + 4 = 164.
        int at = (r + 2) * 80 + c + 4;
        // After k rings the cells of rings 0 to k - 1 show the old background again, and those
        // further in still show the window.
        const VideoCell want = Ring(r, c, 7, 20) < k ? before.cells[at] : open.cells[at];
        ASSERT_EQ(states[k - 1].cells[at].character, want.character) << "after ring " << k << " at " << r << "," << c;
        ASSERT_EQ(states[k - 1].cells[at].attribute, want.attribute) << "after ring " << k << " at " << r << "," << c;
      }
  EXPECT_TRUE(s.Snapshot() == before);
}

TEST(CloseWindow, NegativeSpeedPausesTwentyUnitsPerRing) {
  Screen s;
  ASSERT_EQ(OpenWindow(s.t, 3, 5, 7, 20, 112, 1, 0, 0), 0);
  EXPECT_EQ(s.Timed([&] { CloseWindow(s.t, -1); }), 3 * Units(20));
  ASSERT_EQ(OpenWindow(s.t, 3, 5, 7, 20, 112, 1, 0, 0), 0);
  // Closing at speed 0 takes no time at all, unlike opening, where 0 counts as one unit per step.
  EXPECT_EQ(s.Timed([&] { CloseWindow(s.t, 0); }), std::chrono::nanoseconds(0));
}

TEST(SaveArea, FullAreaRefusesTheNextWindowAndTheOthersCloseInReverse) {
  Screen s;
  s.FillPattern();
  // 20 x 70 windows: 2,806 bytes each, so five fit into 16,384 bytes and a sixth does not.
  std::vector<Cells> beforeOpen;
  for (int i = 0; i < 5; ++i) {
    // Each text lies inside the window opened next, so every saved background is different and
    // restoring the wrong record would be noticed.
    PutText(s.t, int16_t(5 + i), 10, "window " + std::to_string(i), 15);
    beforeOpen.push_back(s.Snapshot());
    ASSERT_EQ(OpenWindow(s.t, int16_t(1 + i), 2, 20, 70, int16_t(112 + i), 1, 0, 0), 0) << i;
  }
  EXPECT_EQ(OpenWindowCount(s.t), 5);

  PutText(s.t, 12, 30, "marker", 15);
  Cells full = s.Snapshot();
  // A copy by value, so that it still holds the old bytes if the refused call changes the area.
  // Five records end at 14,030, leaving 2,354 bytes, too few for 2,806 but plenty for the 24 that
  // a 3 x 3 window takes.
  std::array<uint8_t, kSaveAreaSize> area = s.t.saveArea;
  EXPECT_NE(OpenWindow(s.t, 2, 3, 20, 70, 127, 2, 0, 0), 0);
  EXPECT_TRUE(s.Snapshot() == full) << "the refused window is not drawn";
  EXPECT_TRUE(s.t.saveArea == area) << "nor recorded";

  // A small one still fits.
  ASSERT_EQ(OpenWindow(s.t, 2, 3, 3, 3, 127, 2, 0, 0), 0);
  EXPECT_EQ(CloseWindow(s.t, 0), 0);
  EXPECT_TRUE(s.Snapshot() == full);

  // Records come off newest first, so i counts down. Window 4 covers rows 5 to 24, and each pass
  // compares just the rectangle of the window closed, rows 1 + i to 20 + i.
  for (int i = 4; i >= 0; --i) {
    EXPECT_EQ(CloseWindow(s.t, 0), 0);
    Cells now = s.Snapshot();
    // What the next window up covered was put back; the marker written on
    // top of it all reappears only where no window had saved it.
    for (int row = 1 + i; row <= 20 + i; ++row)
      for (int column = 2; column <= 71; ++column) {
        int at = (row - 1) * 80 + column - 1;
        ASSERT_EQ(now.cells[at].character, beforeOpen[i].cells[at].character) << i << " " << row << "," << column;
        ASSERT_EQ(now.cells[at].attribute, beforeOpen[i].cells[at].attribute) << i << " " << row << "," << column;
      }
  }
  EXPECT_EQ(OpenWindowCount(s.t), 0);
  EXPECT_TRUE(s.SaveAreaIsZero());
  EXPECT_EQ(CloseWindow(s.t, 0), 1);
}

TEST(SaveArea, ARecordMustEndBeforeTheLastByte) {
  // Six 15 x 77 windows take 13,896 bytes; 2,488 bytes are left.
  Screen s;
  // The same place is used for every window, since only the size matters to the save area: each
  // record takes 6 + 2 x 1,155 = 2,316 bytes. The limit tested below leaves two bytes at 16,382
  // for the zero word that follows the newest record.
  for (int i = 0; i < 6; ++i) ASSERT_EQ(OpenWindow(s.t, 1, 2, 15, 77, 112, 1, 0, 0), 0);
  EXPECT_NE(OpenWindow(s.t, 1, 2, 17, 73, 112, 1, 0, 0), 0) << "6 + 2 x 1,241 cells would end at 16,384";
  EXPECT_EQ(OpenWindow(s.t, 1, 2, 20, 62, 112, 1, 0, 0), 0) << "6 + 2 x 1,240 cells end at 16,382";
  EXPECT_EQ(OpenWindowCount(s.t), 7);
}

TEST(CloseWindow, AfterARefusalClosesTheWindowBefore) {
  Screen s;
  s.FillPattern();
  Cells before = s.Snapshot();
  ASSERT_EQ(OpenWindow(s.t, 5, 5, 5, 5, 112, 1, 2, 0), 0);
  // Height 5 from row 24 would end on row 28. A caller must not pair a CloseWindow with an open
  // that failed, because the close would take down the window beneath.
  EXPECT_NE(OpenWindow(s.t, 24, 5, 5, 5, 127, 1, 0, 0), 0);
  EXPECT_EQ(OpenWindowCount(s.t), 1);
  EXPECT_EQ(CloseWindow(s.t, 0), 0);
  EXPECT_TRUE(s.Snapshot() == before);
  EXPECT_EQ(CloseWindow(s.t, 0), 1);
}

TEST(WindowsOnCga, EveryCellAccessWaitsForRetrace) {
  Screen s(MachineProfile::Cga);
  s.FillPattern();
  Cells before = s.Snapshot();
  // The counter keeps running and filling the pattern has already raised it, so only differences
  // are compared.
  uint32_t reads = s.mem.Video().StatusReads();
  ASSERT_EQ(OpenWindow(s.t, 5, 5, 4, 6, 112, 1, 1, 0), 0);
  // The left shadow makes the saved rectangle 5 x 7, or 35 cells. The frame has two rows of 6 and
  // two sides of 2, or 16, and the shadow counts 4 + 6 = 10. At two reads per cell, opening needs
  // at least 122 reads, and closing at least 70 to put the 35 cells back.
  uint32_t saved = 5 * 7, frame = 2 * 6 + 2 * 2, shadow = 4 + 6;
  EXPECT_GE(s.mem.Video().StatusReads() - reads, 2 * (saved + frame + shadow));
  reads = s.mem.Video().StatusReads();
  EXPECT_EQ(CloseWindow(s.t, 0), 0);
  EXPECT_GE(s.mem.Video().StatusReads() - reads, 2 * saved);
  EXPECT_TRUE(s.Snapshot() == before);
}

TEST(DelayUnits, LastsOneFortyFourthOfATickPerUnit) {
  Screen s;
  EXPECT_EQ(s.Timed([&] { DelayUnits(s.t, 0); }), std::chrono::nanoseconds(0));
  EXPECT_EQ(s.Timed([&] { DelayUnits(s.t, 44); }).count(), kTickLength.count());
  // Ticks() counts whole ticks, so 440 units, at 44 to the tick, must move it by exactly 10.
  auto start = s.mem.Ticks();
  DelayUnits(s.t, 440);
  EXPECT_EQ(s.mem.Ticks() - start, 10u);
}

}  // namespace
}  // namespace talvo::ui
