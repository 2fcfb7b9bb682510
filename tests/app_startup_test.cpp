// Start-up on the memory backend: the screen pieces, the three screen points
// and the whole start-up sequence.
#include <gtest/gtest.h>

#include <string>

#include "app/opening_screens.h"
#include "screen/pieces.h"
#include "app/startup.h"
#include "app_test_support.h"
#include "ui/text_output.h"
#include "ui/windows.h"

namespace talvo {
namespace {

using testing::Repeat;
using testing::Snapshot;
using testing::TestProgram;

// The expected column is 41 minus half the length, rounded half to even: length 3 gives 39.5 and
// so 40, length 5 gives 38.5 and so 38, length 33 gives 24.5 and so 24.
TEST(CenterColumn, RoundsToNearestWithHalvesToEven) {
  struct Case { int length, column; };
  for (Case c : {Case{0, 41}, {1, 40}, {2, 40}, {3, 40}, {5, 38}, {6, 38}, {7, 38}, {30, 26}, {31, 26},
                 {33, 24}, {44, 19}, {80, 1}})
    EXPECT_EQ(CenterColumn(41, c.length), c.column) << "length " << c.length;
}

TEST(ClearRows, BlanksColumns3To78AndNothingWhenReversed) {
  TestProgram t;
  ui::PutText(t.program, 23, 1, std::string(80, 'x'), 7);
  ui::PutText(t.program, 6, 1, std::string(80, 'x'), 7);
  ClearRows(t.program, 23, 23);
  // A first row below the last is an empty range, so row 6 must keep all 80 of its characters.
  ClearRows(t.program, 7, 6);
  EXPECT_EQ(t.mem.RowText(23), "xx" + std::string(76, ' ') + "xx");
  EXPECT_EQ(t.mem.Attribute(23, 3), 112);
  EXPECT_EQ(t.mem.Attribute(23, 78), 112);
  EXPECT_EQ(t.mem.Attribute(23, 79), 7);
  EXPECT_EQ(t.mem.RowText(6), std::string(80, 'x'));
}

TEST(ShowBannerBar, CentresTheBannerBetweenTwoBlanks) {
  struct Case { std::string banner; int column; };
  // The column comes from the banner's length without its two blanks: 13 characters give 34.5,
  // rounded to 34, where the leading blank stands. For 81 characters the sum is 0.5, which would
  // round to 0, yet the bar has to start at column 1.
  for (const Case& c : {Case{"", 41}, Case{"Sample banner", 34}, Case{std::string(81, 'b'), 1}}) {
    TestProgram t;
    t.program.BannerLine = c.banner;
    ShowBannerBar(t.program);
    // Only the cells from the start column to column 80 can be compared, so the longest banner, 83
    // characters with its blanks, is cut to 80.
    std::string expected = (" " + c.banner + " ").substr(0, 81 - c.column);
    EXPECT_EQ(t.mem.Text(23, c.column, int(expected.size())), expected) << "length " << c.banner.size();
    EXPECT_EQ(t.mem.Attribute(23, c.column), 127);
  }
}

TEST(KeyHintLines, StandOnRow23InTheirColours) {
  TestProgram t;
  SubMenuHints(t.program);
  EXPECT_EQ(t.mem.Text(23, 4, 75), "Use ↑ & ↓ keys to select and press <Enter> or press <Esc> for the Main Menu");
  // The columns probe the arrows (8, 12), both ends of <Enter> (39, 45), the start of <Esc> (56)
  // and both ends of "Main Menu" (70, 78), with plain words between them, so a colour run off by
  // one cell shows up.
  struct Case { int column, attribute; };
  for (Case c : {Case{4, 112}, {8, 127}, {10, 112}, {12, 127}, {39, 127}, {45, 127}, {47, 112}, {56, 127},
                 {62, 112}, {70, 120}, {78, 120}})
    EXPECT_EQ(t.mem.Attribute(23, c.column), c.attribute) << "column " << c.column;

  TestProgram m;
  MainMenuHints(m.program);
  EXPECT_EQ(m.mem.Text(23, 19, 44), "Use ↑ and ↓ keys to select and press <Enter>");
  EXPECT_EQ(m.mem.Attribute(23, 23), 127);
  EXPECT_EQ(m.mem.Attribute(23, 31), 112);
}

TEST(ScreenPoints, OpenTheirWindowsWithTheirTextsAndPauses) {
  TestProgram t;
  Program& p = t.program;
  p.BannerLine = "Sample banner";
  p.CaptionLine = "Caption of the test data";

  // Must be installed before the call: the title box is up only during a pause inside
  // OpeningScreens, and by its return row 11 already shows the loading window.
  Snapshot title(t.mem, 1.0);
  OpeningScreens(p);
  ASSERT_TRUE(title.Taken());
  // Columns 1 to 16 of a base window row, which puts the box frame at columns 17 and 64.
  const std::string side = " │" + std::string(14, ' ');
  EXPECT_EQ(title.Text(10, 1), side + "╔" + Repeat("═", 46) + "╗" + std::string(14, ' ') + "│ ");
  EXPECT_EQ(title.Text(11, 1), side + "║ " + std::string(17, ' ') + "TALVO v1.2" + std::string(17, ' ') + " ║" +
                                   std::string(14, ' ') + "│ ");
  EXPECT_EQ(title.Text(12, 17, 27), "║ Caption of the test data ");
  EXPECT_EQ(title.Text(13, 17, 48), "╚" + Repeat("═", 46) + "╝");
  EXPECT_GE(t.mem.Seconds(), 36 / ui::kTicksPerSecond);

  EXPECT_EQ(ui::OpenWindowCount(p), 3);  // base, banner bar, loading window
  EXPECT_EQ(t.mem.Text(11, 17, 49), std::string("║ ") + " ONE MOMENT " + "- Reading & Converting Data File " + " ║");
  EXPECT_EQ(t.mem.Attribute(11, 19), 240);
  EXPECT_EQ(t.mem.Attribute(11, 31), 120);
  EXPECT_EQ(t.mem.Text(23, 34, 15), " Sample banner ");
  EXPECT_EQ(t.mem.Attribute(23, 34), 127);
  EXPECT_EQ(t.mem.RowText(13).find("TALVO"), std::string::npos);

  // The virtual clock runs on from the opening screens, so this pause is measured as a difference.
  double before = t.mem.Seconds();
  LoadedScreens(p);
  EXPECT_GE(t.mem.Seconds() - before, 18 / ui::kTicksPerSecond);
  EXPECT_EQ(ui::OpenWindowCount(p), 2);  // base, finished window
  EXPECT_EQ(t.mem.Text(11, 23, 37), std::string("║ ") + " FINISHED " + "Reading Facsimile Data " + " ║");
  EXPECT_EQ(t.mem.Attribute(11, 25), 112);
  EXPECT_EQ(t.mem.Attribute(11, 35), 120);
  EXPECT_EQ(t.mem.RowText(23).find("Sample banner"), std::string::npos);

  ClearingScreens(p);
  EXPECT_EQ(ui::OpenWindowCount(p), 1);  // the base window alone
  // Every inner row is checked, so remains of any window closed earlier would be found.
  for (int row = 2; row <= 23; ++row) {
    EXPECT_EQ(t.mem.RowText(row), " │" + std::string(76, ' ') + "│ ") << "row " << row;
    EXPECT_EQ(t.mem.Attribute(row, 3), 112);
  }
  EXPECT_EQ(t.mem.RowText(1), " ┌" + Repeat("─", 76) + "┐ ");
  EXPECT_EQ(t.mem.RowText(24), " └" + Repeat("─", 76) + "┘ ");
}

// The caption starts at column 19 whatever its length and is not clipped: 50 characters reach
// column 68, past the right frame at column 64.
TEST(ScreenPoints, ALongCaptionRunsOverTheTitleBoxFrame) {
  TestProgram t;
  t.program.CaptionLine = std::string(50, 'c');
  Snapshot title(t.mem, 1.0);
  OpeningScreens(t.program);
  ASSERT_TRUE(title.Taken());
  EXPECT_EQ(title.Text(12, 19, 50), std::string(50, 'c'));
}

// Nothing may be drawn or left open when the file is missing, unlike a file that proves too short
// while it is being read.
TEST(Startup, MissingDataFileStopsOnABlankScreenWithTheCursorHidden) {
  TestProgram t;
  try {
    RunTalvo(t.program);
    FAIL() << "the run went on without TALVO.DAT";
  } catch (const ui::FatalErrorRaised& e) {
    EXPECT_NE(std::string(e.what()).find("TALVO.DAT"), std::string::npos) << e.what();
  }
  EXPECT_EQ(t.mem.Screen(), Repeat(std::string(80, ' ') + "\n", 25));
  EXPECT_FALSE(t.mem.CursorVisible());
  EXPECT_EQ(ui::OpenWindowCount(t.program), 0);
}

TEST(Startup, AShortFileStopsWithTheOpeningScreensShown) {
  TestProgram t;
  auto lines = testing::PlainDataLines(t.program.sizes, "Banner", "Caption");
  // Drops the last detail line, leaving 25 of the 26 lines (4 stations, banner, caption, 2 x 10
  // details), so the failure comes only after the loading window is up.
  lines.pop_back();
  t.mem.AddFile(kDataFileName, testing::ScrambledFile(lines));
  EXPECT_THROW(RunTalvo(t.program), ui::FatalErrorRaised);
  EXPECT_EQ(t.mem.Text(11, 19, 12), " ONE MOMENT ");
}

TEST(Startup, FillsTheTablesAndEndsThroughTheMenu) {
  TestProgram t;
  t.AddDataFile();
  // Esc on the main menu ends the run, so this single key is enough to bring RunTalvo back.
  t.mem.TypeAt(20.0, "\x1b");  // keys typed before the menu is up are flushed
  EXPECT_EQ(RunTalvo(t.program), 0);
  EXPECT_EQ(t.program.AbbreviationTable[0], "AFB    =  Air Force Base                         ");
  EXPECT_EQ(t.program.AbbreviationTable[10], "USN    =  United States Navy                     ");
  EXPECT_EQ(t.program.printout.FirstHeaderDone, 0);
  // Station and detail tables count from 1, the abbreviations from 0. Only the name is compared,
  // as the line goes on with padding and further columns.
  EXPECT_EQ(t.program.StationTable[1].substr(0, 13), "Teststation 1");
  EXPECT_EQ(t.program.DetailTable[2][1], "Teststation 2");
  // The Esc was read by the menu or flushed, not left waiting.
  EXPECT_EQ(t.mem.KeysLeft(), 0u);
}

}  // namespace
}  // namespace talvo
