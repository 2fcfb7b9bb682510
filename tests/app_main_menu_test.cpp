// The main menu loop and the closing screen on the memory backend.
#include <gtest/gtest.h>

#include <string>

#include "app/main_menu.h"
#include "screen/pieces.h"
#include "app/startup.h"
#include "app_test_support.h"
#include "ui/keyboard.h"
#include "ui/windows.h"

namespace talvo {
namespace {

using testing::Repeat;
using testing::Snapshot;
using testing::TestProgram;
using ui::MemoryConsole;

// Keys typed after start-up is long over, so that the menu is on screen.
constexpr double kMenuTime = 20.0;

TEST(MainMenu, IsCentredWithItsTitleEntriesAndHints) {
  TestProgram t;
  t.AddDataFile();
  Snapshot menu(t.mem, kMenuTime - 1);
  t.mem.TypeAt(kMenuTime, "\x1b");
  RunTalvo(t.program);
  ASSERT_TRUE(menu.Taken());

  EXPECT_EQ(menu.Text(8, 28, 25), "╒" + Repeat("═", 23) + "╕");
  EXPECT_EQ(menu.Text(9, 28, 25), "│    " + std::string(" ◄ MAIN MENU ► ") + "    │");
  EXPECT_EQ(menu.Text(10, 28, 25), "│" + Repeat("═", 23) + "│");
  EXPECT_EQ(menu.Text(11, 28, 25), "│  General Display      │");
  EXPECT_EQ(menu.Text(12, 28, 25), "│  Print Listings       │");
  EXPECT_EQ(menu.Text(13, 28, 25), "│  Station Information  │");
  EXPECT_EQ(menu.Text(14, 28, 25), "│  Sample Weather Maps  │");
  EXPECT_EQ(menu.Text(15, 28, 25), "│  End Program          │");
  EXPECT_EQ(menu.Text(16, 28, 25), "╘" + Repeat("═", 23) + "╛");
  EXPECT_EQ(menu.Text(7, 28, 25), std::string(25, ' '));
  EXPECT_EQ(menu.Text(17, 28, 25), std::string(25, ' '));

  EXPECT_EQ(menu.Text(3, 20, 41), " TALVO v1.2 - Facsimile Weather Stations ");
  EXPECT_EQ(menu.Text(2, 18, 45), "╔" + Repeat("═", 43) + "╗");
  EXPECT_EQ(menu.Text(23, 19, 44), "Use ↑ and ↓ keys to select and press <Enter>");
  EXPECT_EQ(menu.Text(22, 2, 78), "╔" + Repeat("═", 76) + "╗");
}

// Attributes on the menu: title, highlight, other entries, frame, hints.
TEST(MainMenu, Colours) {
  TestProgram t;
  t.AddDataFile();
  std::vector<int> seen;
  int hook = t.mem.InstallTickHook([&] {
    if (seen.empty() && t.mem.Seconds() >= kMenuTime - 1)
      for (auto [r, c] : {std::pair{9, 29}, {11, 29}, {12, 29}, {8, 28}, {3, 20}, {3, 19}, {23, 19}, {23, 23}, {23, 56}})
        seen.push_back(t.mem.Attribute(r, c));
  });
  t.mem.TypeAt(kMenuTime, "\x1b");
  RunTalvo(t.program);
  t.mem.RemoveTickHook(hook);
  EXPECT_EQ(seen, (std::vector<int>{127, 112, 15, 15, 15, 127, 112, 127, 127}));
}

// After every entry the menu comes back with its two windows and the
// highlight on the first entry, whatever was chosen before.
TEST(MainMenu, EveryEntryComesBackToTheFirstEntryWithTitleAndFooter) {
  for (int entry = 1; entry <= 4; ++entry) {
    TestProgram t;
    t.AddDataFile();
    for (int i = 1; i < entry; ++i) t.mem.TypeAt(kMenuTime, MemoryConsole::Extended(ui::kKeyDown));
    t.mem.TypeAt(kMenuTime, "\r");
    // What leaves the entry: Esc in the sort-order, print or maps menu; Space on the station screen.
    t.mem.TypeAt(kMenuTime + 1, entry == 3 ? " " : "\x1b");
    int windows = -1;
    uint8_t first = 0, chosen = 0;
    int hook = t.mem.InstallTickHook([&] {
      if (windows < 0 && t.mem.Seconds() >= kMenuTime + 5) {
        windows = ui::OpenWindowCount(t.program);
        first = t.mem.Attribute(11, 29);
        chosen = t.mem.Attribute(10 + entry, 29);
      }
    });
    t.mem.TypeAt(kMenuTime + 10, "\x1b");
    RunTalvo(t.program);
    t.mem.RemoveTickHook(hook);
    EXPECT_EQ(t.program.MainChoice, MainMenuEntry::None) << "entry " << entry;
    EXPECT_EQ(windows, 3) << "entry " << entry;  // base window, TitleBox, FooterBar
    EXPECT_EQ(first, 112) << "entry " << entry;
    if (entry > 1) {
      EXPECT_EQ(chosen, 15) << "entry " << entry;
    }
  }
}

struct ClosingRun {
  std::vector<std::string> closing;  // the closing screen during its pause
  double end = 0;                    // virtual time when the run returned
  std::string finalScreen;
};

ClosingRun RunToTheEnd(std::vector<std::string> keys, const std::string& caption = "Test caption line",
                       std::vector<std::pair<double, std::string>> later = {}) {
  TestProgram t;
  t.AddDataFile("Test banner line", caption);
  for (auto& k : keys) t.mem.TypeAt(kMenuTime, k);
  for (auto& [at, k] : later) t.mem.TypeAt(at, k);
  Snapshot closing(t.mem, kMenuTime + 1.5);
  EXPECT_EQ(RunTalvo(t.program), 0);
  EXPECT_EQ(t.mem.KeysLeft(), 0u);
  EXPECT_TRUE(t.mem.CursorVisible());
  EXPECT_EQ(t.mem.CursorRow(), 1);
  EXPECT_EQ(t.mem.CursorColumn(), 1);
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) EXPECT_EQ(t.mem.Attribute(r, c), 7) << r << "," << c;
  return {closing.rows, t.mem.Seconds(), t.mem.Screen()};
}

TEST(ClosingScreen, EscAndEndProgramEndAlikeOnABlankScreen) {
  ClosingRun esc = RunToTheEnd({"\x1b"});
  ClosingRun end = RunToTheEnd({MemoryConsole::Extended(ui::kKeyEnd), "\r"});
  ASSERT_FALSE(esc.closing.empty());
  EXPECT_EQ(esc.closing, end.closing);
  EXPECT_EQ(esc.finalScreen, Repeat(std::string(80, ' ') + "\n", 25));
  EXPECT_EQ(end.finalScreen, esc.finalScreen);
  EXPECT_NEAR(esc.end, end.end, 0.06);
}

TEST(ClosingScreen, ShowsThanksCaptionAndBanner) {
  ClosingRun run = RunToTheEnd({"\x1b"}, "A caption longer than twenty-six characters");
  ASSERT_FALSE(run.closing.empty());
  auto text = [&](int row, int col, int n) { return cp437::ToUtf8(run.closing[row - 1].substr(col - 1, n)); };
  EXPECT_EQ(text(8, 22, 36), "╔" + Repeat("═", 34) + "╗");
  EXPECT_EQ(text(9, 22, 36), "║  " + std::string("   ◄◄◄◄  END  PROGRAM  ►►►►   ") + "  ║");
  EXPECT_EQ(text(11, 24, 31), " Thank you for using TALVO v1.2");
  EXPECT_EQ(text(12, 24, 31), " THE Weather Facsimile Database");
  EXPECT_EQ(text(14, 24, 32), "  A caption longer than twen.   ");
  EXPECT_EQ(text(15, 22, 36), "╚" + Repeat("═", 34) + "╝");
  EXPECT_EQ(text(23, 33, 18), " Test banner line ");
  EXPECT_EQ(text(1, 2, 78), "┌" + Repeat("─", 76) + "┐");
}

// The closing screen lasts a 3-second pause and up to 4 seconds more: a key
// in the pause is thrown away, a key after it ends the wait at once.
TEST(ClosingScreen, TimingOnTheVirtualClock) {
  const double pause = 54 / ui::kTicksPerSecond;  // PauseSeconds(3)
  ClosingRun quiet = RunToTheEnd({"\x1b"});
  ClosingRun keyInPause = RunToTheEnd({"\x1b"}, "Test caption line", {{kMenuTime + 1.0, "x"}});
  ClosingRun keyAfter = RunToTheEnd({"\x1b"}, "Test caption line", {{kMenuTime + 4.5, "x"}});

  EXPECT_GE(quiet.end - kMenuTime, pause + 4.0);
  EXPECT_LT(quiet.end - kMenuTime, pause + 4.0 + 0.5);
  EXPECT_NEAR(keyInPause.end, quiet.end, 0.06);
  EXPECT_GE(keyAfter.end, kMenuTime + 4.5);
  EXPECT_LT(keyAfter.end, kMenuTime + 4.5 + 0.5);
}

}  // namespace
}  // namespace talvo
