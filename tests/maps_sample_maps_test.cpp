// The sample maps entry on the memory backend: the VGA check, the maps menu,
// the explanation, the viewer command and the window stack around them.
#include <gtest/gtest.h>

#include <string>

#include "screen/pieces.h"
#include "app_test_support.h"
#include "maps/sample_maps.h"
#include "ui/keyboard.h"
#include "ui/windows.h"

namespace talvo {
namespace {

using testing::Repeat;
using testing::Snapshot;
using ui::MachineProfile;
using ui::MemoryConsole;

// A program on the given machine with the main menu's windows open, as the
// main menu loop enters the entry.
struct MapsTest {
  explicit MapsTest(MachineProfile profile = MachineProfile::VgaColour)
      : program(std::make_unique<MemoryConsole>(profile), testing::kFixtureSizes), mem(program.ConsoleAs<MemoryConsole>()) {
    mem.ClearScreen();
    BaseWindow(program);
    TitleBox(program);
    FooterBar(program);
    MainMenuHints(program);
  }
  Program program;
  MemoryConsole& mem;
};

TEST(SampleMaps, EscInTheMenuRunsNothingAndClosesTheMenusWindows) {
  MapsTest t;
  Snapshot menu(t.mem, 1.0);
  t.mem.TypeAt(2.0, "\x1b");
  SampleMaps(t.program);
  ASSERT_TRUE(menu.Taken());
  EXPECT_EQ(menu.Text(7, 28, 25), "╒" + Repeat("═", 23) + "╕");
  // A 22-character title in the 23 columns of the entries: no blank before it.
  EXPECT_EQ(menu.Text(8, 28, 25), "│" + std::string(" ◄ SAMPLE MAPS MENU ► ") + " │");
  EXPECT_EQ(menu.Text(10, 28, 25), "│  Surface Analysis     │");
  EXPECT_EQ(menu.Text(15, 28, 25), "│  Satellite Picture 2  │");
  EXPECT_EQ(menu.Text(16, 28, 25), "╘" + Repeat("═", 23) + "╛");
  EXPECT_EQ(menu.Text(23, 4, 75), "Use ↑ & ↓ keys to select and press <Enter> or press <Esc> for the Main Menu");

  EXPECT_TRUE(t.mem.commands.empty());
  EXPECT_EQ(ui::OpenWindowCount(t.program), 1);  // the BaseWindow
  for (int row = 7; row <= 17; ++row) EXPECT_EQ(t.mem.Text(row, 3, 76), std::string(76, ' ')) << row;
}

TEST(SampleMaps, EveryEntryExplainsTheChartThenRunsTheViewerOnTheBareScreen) {
  for (int entry = 1; entry <= 6; ++entry) {
    MapsTest t;
    for (int i = 1; i < entry; ++i) t.mem.TypeAt(1.0, MemoryConsole::Extended(ui::kKeyDown));
    t.mem.TypeAt(1.0, "\r");
    t.mem.TypeAt(1.0, "x");  // typed before the explanation is up: thrown away
    Snapshot explanation(t.mem, 3.0);
    t.mem.TypeAt(4.0, MemoryConsole::Extended(ui::kKeyF1));  // any key ends the wait
    std::string underBase;
    int windowsDuringViewer = -1;
    t.mem.onCommand = [&] {
      underBase = t.mem.Text(12, 1, 80);
      windowsDuringViewer = ui::OpenWindowCount(t.program);
    };
    SampleMaps(t.program);
    SCOPED_TRACE("entry " + std::to_string(entry));

    ASSERT_TRUE(explanation.Taken());
    EXPECT_EQ(explanation.Text(6, 15, 51), "┌" + Repeat("─", 49) + "┐");
    EXPECT_EQ(explanation.Text(7, 17, 47), "Following map is a Surface Forecast map (FSXX) ");
    EXPECT_EQ(explanation.Text(11, 17, 47), "lower left corner, the hurricane 'Frances'.    ");
    EXPECT_EQ(explanation.Text(16, 15, 51), "└" + Repeat("─", 11) + " Press any key to continue " + Repeat("─", 11) + "┘");
    EXPECT_EQ(explanation.Text(23, 3, 76),
              "If you have seen the picture, then press ANY KEY to go back to the Main Menu");

    EXPECT_EQ(t.mem.commands, std::vector<std::string>{"chartx"});
    EXPECT_EQ(windowsDuringViewer, 0);
    EXPECT_EQ(underBase, std::string(80, ' '));  // the screen start-up found
    EXPECT_EQ(t.mem.KeysLeft(), 0u);
    EXPECT_EQ(ui::OpenWindowCount(t.program), 1);  // the BaseWindow again
    EXPECT_EQ(t.mem.Text(1, 2, 78), "┌" + Repeat("─", 76) + "┐");
  }
}

// A viewer that cannot be run: a window over the BaseWindow says why until
// a key is pressed, then only the BaseWindow is left.
TEST(SampleMaps, AViewerThatCannotBeRunIsToldInAWindow) {
  MapsTest t;
  t.mem.commandFault = "chartx was not found in /opt/talvo/bin nor on PATH";
  t.mem.TypeAt(1.0, "\r");
  t.mem.TypeAt(4.0, " ");   // past the explanation
  t.mem.TypeAt(10.0, " ");  // closes the window
  Snapshot fault(t.mem, 8.0);
  SampleMaps(t.program);
  ASSERT_TRUE(fault.Taken());
  EXPECT_EQ(t.mem.commands, std::vector<std::string>{"chartx"});
  auto inside = [](const std::string& text) { return "║  " + testing::Padded(text, 57) + "║"; };
  const std::vector<std::pair<int, std::string>> rows = {
      {9, "╔" + Repeat("═", 59) + "╗"},
      {10, inside("The map viewer could not be shown:")},
      {11, inside("chartx was not found in /opt/talvo/bin nor on PATH")},
      {12, inside("")},
      {13, inside("Press any key to continue")},
      {14, "╚" + Repeat("═", 59) + "╝"}};
  for (auto [row, text] : rows) EXPECT_EQ(fault.Text(row, 10, 61), text) << "row " << row;
  EXPECT_EQ(t.mem.KeysLeft(), 0u) << "the key closed the window";
  EXPECT_EQ(ui::OpenWindowCount(t.program), 1);  // the BaseWindow
  EXPECT_EQ(t.mem.Text(11, 12, 30), std::string(30, ' '));
}

TEST(SampleMaps, OnlyAVgaShowsTheMenu) {
  struct Case { MachineProfile profile; bool vga; };
  for (Case c : {Case{MachineProfile::VgaColour, true}, {MachineProfile::VgaMono, true},
                 {MachineProfile::EgaColour, false}, {MachineProfile::EgaMono, false}, {MachineProfile::Cga, false},
                 {MachineProfile::Mda, false}, {MachineProfile::Hercules, false}}) {
    MapsTest t(c.profile);
    Snapshot shown(t.mem, 1.0);
    t.mem.TypeAt(2.0, "\x1b");
    SampleMaps(t.program);
    ASSERT_TRUE(shown.Taken());
    const std::string menuTitle = shown.Text(8, 29, 23), message = shown.Text(10, 27, 27);
    if (c.vga) {
      EXPECT_NE(menuTitle.find("SAMPLE MAPS MENU"), std::string::npos) << int(c.profile);
    } else {
      EXPECT_EQ(message, " NO VGA-card installed ... ") << int(c.profile);
      EXPECT_EQ(shown.Text(11, 27, 27), " Maps can NOT be displayed ");
      EXPECT_EQ(shown.Text(13, 27, 27), " Press any key to continue ");
    }
    EXPECT_TRUE(t.mem.commands.empty());
    EXPECT_EQ(ui::OpenWindowCount(t.program), 1) << int(c.profile);
  }
}

TEST(SampleMaps, RepeatedUseNeverLeavesMoreWindows) {
  struct Path {
    const char* what;
    MachineProfile profile;
    const char* keys;  // typed on each use: the menu's key, then the key that ends the wait
    std::size_t commands;
  };
  for (Path path : {Path{"an entry and the viewer", MachineProfile::VgaColour, "\r ", 3},
                    {"Esc in the menu", MachineProfile::VgaMono, "\x1b", 0},
                    {"the no-VGA message", MachineProfile::Cga, " ", 0}}) {
    SCOPED_TRACE(path.what);
    MapsTest t(path.profile);
    for (double at : {1.0, 10.0, 20.0})
      for (std::size_t i = 0; path.keys[i]; ++i) t.mem.TypeAt(at + 2.0 * double(i), std::string(1, path.keys[i]));
    for (int i = 0; i < 3; ++i) {
      SampleMaps(t.program);
      EXPECT_EQ(ui::OpenWindowCount(t.program), 1);
      TitleBox(t.program);  // what the main menu loop opens again
      FooterBar(t.program);
    }
    EXPECT_EQ(t.mem.commands.size(), path.commands);
  }
}

}  // namespace
}  // namespace talvo
