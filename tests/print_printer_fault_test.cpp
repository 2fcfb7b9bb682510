// A printout that does not reach the printer: the message window, what it
// says, that a key closes it and that everything below is as it was; and the
// printouts that end with it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "screen/pieces.h"
#include "display/station_information.h"
#include "print/print_listings.h"
#include "print/printer_fault.h"
#include "tests/app_test_support.h"
#include "ui/keyboard.h"
#include "ui/memory_console.h"
#include "ui/windows.h"

namespace talvo {
namespace {

using testing::Snapshot;
using ui::MemoryConsole;
using ui::PrintoutResult;

constexpr TableSizes kSizes = testing::kFixtureSizes;
const std::string kEnter = "\r", kSpace = " ";

const PrintoutResult kSaved{"cannot open the printer file /dev/full/x: Not a directory", "/home/ham/TALVO.PRN", ""};
const PrintoutResult kLost{"the printer command \"lp\" failed with exit status 1",
                           "", "cannot open /home/ham/TALVO.PRN: Permission denied"};

// The text rows of the message window in a picture: every row between the
// frame's top and bottom, trimmed, from the text column on.
std::vector<std::string> WindowLines(const Snapshot& s) {
  int top = 1;
  while (top <= 25 && s.Text(top, 9, 1) != "╔") ++top;
  std::vector<std::string> lines;
  for (int row = top + 1; row <= 25 && s.Text(row, 9, 1) != "╚"; ++row) {
    std::string text = s.Text(row, 12, 57);
    text.erase(text.find_last_not_of(' ') + 1);
    lines.push_back(text);
  }
  return lines;
}

struct FaultTest {
  FaultTest() : program(std::make_unique<MemoryConsole>(), kSizes), mem(program.ConsoleAs<MemoryConsole>()) {
    testing::LoadFixture(program);
    BaseWindow(program);
    TitleBox(program);
    FooterBar(program);
  }
  Program program;
  MemoryConsole& mem;
};

TEST(PrinterFault, SaysWhatFailedAndWhereThePrintoutWentThenAKeyClosesIt) {
  struct Case {
    const char* name;
    PrintoutResult result;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"saved instead",
       kSaved,
       {"The printout did not reach the printer:", kSaved.failure, "", "It has been saved instead in",
        "/home/ham/TALVO.PRN", "", "Press ANY KEY to continue..."}},
      {"not saved either",
       kLost,
       {"The printout did not reach the printer:", kLost.failure, "", "It could NOT be saved instead:",
        kLost.saveFailure, "", "Press ANY KEY to continue..."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FaultTest t;
    t.program.LastKey = ui::kKeySpace;
    const std::string screenBefore = t.mem.Screen();
    const auto saveAreaBefore = t.program.saveArea;
    t.mem.printerFault = c.result;
    t.mem.Type("a");    // typed ahead while it printed: thrown away
    t.mem.TypeAt(5, "x");  // any key, not only the accepted ones
    Snapshot shown(t.mem, 2);

    t.program.console.PrinterWrite("a line", true);
    FinishPrintout(t.program);

    ASSERT_TRUE(shown.Taken());
    EXPECT_EQ(WindowLines(shown), c.lines);
    EXPECT_EQ(t.mem.KeysLeft(), 0u);
    EXPECT_GE(t.mem.Seconds(), 5.0) << "open until the key";
    EXPECT_EQ(t.mem.Screen(), screenBefore);
    EXPECT_EQ(t.program.saveArea, saveAreaBefore) << "the window stack as before";
    EXPECT_EQ(t.program.LastKey, ui::kKeySpace) << "the closing key is nobody's answer";
    EXPECT_EQ(t.mem.printouts, std::vector<std::string>{"a line\r\n"});
  }
}

TEST(PrinterFault, APrintoutThatArrivedShowsNothingAndWaitsForNoKey) {
  FaultTest t;
  const std::string screenBefore = t.mem.Screen();
  t.program.console.PrinterWrite("one", true);
  FinishPrintout(t.program);  // a wait for a key would end the empty script
  t.program.console.PrinterWrite("two", false);
  FinishPrintout(t.program);
  EXPECT_EQ(t.mem.Screen(), screenBefore);
  EXPECT_EQ(t.mem.printouts, (std::vector<std::string>{"one\r\n", "two"}));
  EXPECT_EQ(t.mem.printer, "one\r\ntwo");
}

// Messages name paths and commands of any length; the window keeps its width.
TEST(PrinterFault, LongTextsWrapAtBlanksAndTheLastLineShowsTheCut) {
  struct Case {
    std::string text;
    std::size_t width, maxLines;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"short", 10, 3, {"short"}},
      {"exactly ten", 11, 3, {"exactly ten"}},
      {"cannot open the file", 10, 3, {"cannot", "open the", "file"}},
      {"two  blanks here", 5, 4, {"two", "blank", "s", "here"}},
      {"/a/very/long/path/name", 10, 3, {"/a/very/lo", "ng/path/na", "me"}},
      {"one two three four five six", 9, 2, {"one two", "three ..."}},
      {"", 10, 3, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FaultTextLines(c.text, c.width, c.maxLines), c.lines) << c.text;
}

TEST(PrinterFault, TheLongestMessageFitsTheScreen) {
  FaultTest t;
  const std::string longText(400, 'x');
  t.mem.printerFault = PrintoutResult{longText, "", longText};
  t.mem.TypeAt(5, "x");
  Snapshot shown(t.mem, 2);
  const int before = ui::OpenWindowCount(t.program);
  FinishPrintout(t.program);
  ASSERT_TRUE(shown.Taken());
  const std::vector<std::string> lines = WindowLines(shown);
  ASSERT_EQ(lines.size(), 11u) << "three lines for each text";
  EXPECT_EQ(lines[3], std::string(54, 'x') + "...");
  EXPECT_EQ(ui::OpenWindowCount(t.program), before);
}

// A listing from the print menu, and one station from its screen: each is
// one printout, and a fault leaves the program where it would have been.
TEST(PrinterFault, AListingThatFailsShowsTheWindowAfterItsPrintout) {
  FaultTest t;
  t.program.SortedByFrequency = 1;
  t.mem.printerFault = kSaved;
  double at = 0;
  for (const std::string& key : {std::string(kEnter), kEnter, kSpace, std::string("x")}) t.mem.TypeAt(at += 10, key);
  Snapshot fault(t.mem, 35);
  PrintListings(t.program);
  ASSERT_TRUE(fault.Taken());
  EXPECT_EQ(WindowLines(fault).at(0), "The printout did not reach the printer:");
  EXPECT_EQ(t.mem.printouts, std::vector<std::string>{t.mem.printer});
  EXPECT_NE(t.mem.printer.find("Listing in FREQUENCY (QRG) order"), std::string::npos);
  EXPECT_EQ(t.mem.KeysLeft(), 0u);
  EXPECT_EQ(ui::OpenWindowCount(t.program), 1) << "only the base window, as without a fault";
  EXPECT_EQ(t.program.ListingKind, PrintedListing::None);
}

TEST(PrinterFault, AStationPrintoutThatFailsShowsTheWindowBeforeTheScreenIsLeft) {
  FaultTest t;
  ui::CloseWindow(t.program, 0);
  ui::CloseWindow(t.program, 0);
  ClearRows(t.program, 7, 20);
  t.program.MainChoice = MainMenuEntry::StationInformation;
  t.mem.printerFault = kLost;
  t.mem.TypeAt(10, MemoryConsole::Extended(ui::kKeyF10));
  t.mem.TypeAt(20, kSpace);
  t.mem.TypeAt(30, "x");
  Snapshot fault(t.mem, 25);
  StationInformation(t.program);
  ASSERT_TRUE(fault.Taken());
  EXPECT_EQ(WindowLines(fault).at(3), "It could NOT be saved instead:");
  EXPECT_EQ(t.mem.printouts, std::vector<std::string>{t.mem.printer});
  EXPECT_EQ(t.mem.KeysLeft(), 0u);
  EXPECT_EQ(ui::OpenWindowCount(t.program), 1);
}

}  // namespace
}  // namespace talvo
