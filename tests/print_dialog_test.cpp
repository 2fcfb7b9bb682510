// The printer-ready dialog and the PRINTING window.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "screen/pieces.h"
#include "app_test_support.h"
#include "print/printer_dialog.h"
#include "ui/keyboard.h"
#include "ui/memory_console.h"
#include "ui/text_output.h"
#include "ui/windows.h"

namespace talvo {
namespace {

using testing::Snapshot;
using ui::MemoryConsole;

// Holds a program on an in-memory console with just the base window open, so a window count of 1
// afterwards means that whatever the dialog or PRINTING window added is closed again.
struct DialogTest {
  DialogTest() : program(std::make_unique<MemoryConsole>(), testing::kFixtureSizes), mem(program.ConsoleAs<MemoryConsole>()) {
    BaseWindow(program);
  }
  const PrinterQuestion question{.pageCount = " 6"};
  // Must stay declared before mem: members are built in declaration order and mem is bound to the
  // console that program owns.
  Program program;
  MemoryConsole& mem;
};

TEST(PrinterReadyDialog, WordingFollowsTheLastKeyRead) {
  struct Case {
    int16_t lastKey;
    std::string row12;
  };
  // F10 alone selects the EXIT wording; no key read yet (0) and Space both give the Main Menu
  // wording.
  const std::vector<Case> cases = {
      {ui::kKeyF10, "or press <Esc> to EXIT printing.............."},
      {0, "or press <Esc> to go back to the Main Menu..."},
      {ui::kKeySpace, "or press <Esc> to go back to the Main Menu..."},
  };
  for (const Case& c : cases) {
    DialogTest t;
    t.program.LastKey = c.lastKey;
    // The snapshot is due at 0.5 and the answering key at 1, so the picture is taken while the
    // dialog still waits.
    t.mem.TypeAt(1, " ");
    Snapshot shown(t.mem, 0.5);
    uint8_t ready = 0, pages = 0;
    // The dialog is gone once the call returns, so its colours have to be sampled while it waits.
    // Column 49 is the R of READY: the sentence starts at column 18 and 31 characters come before
    // that word. In row 14 the text starts at 19 and 40 characters precede the count, which puts
    // its two cells at 59 and 60.
    const int hook = t.mem.InstallTickHook([&] {
      ready = t.mem.Attribute(10, 49);
      pages = t.mem.Attribute(14, 60);
    });
    EXPECT_EQ(PrinterReadyDialog(t.program, t.question), PrinterAnswer::Print);
    t.mem.RemoveTickHook(hook);
    ASSERT_TRUE(shown.Taken());
    EXPECT_EQ(shown.Text(10, 18, 45), "Make sure that your printer is READY FOR USE;");
    EXPECT_EQ(shown.Text(11, 18, 45), "then press the SPACE BAR to continue printing");
    EXPECT_EQ(shown.Text(12, 18, int(c.row12.size())), c.row12) << c.lastKey;
    EXPECT_EQ(shown.Text(14, 19, 42), " Number of pages that will be printed :  6");
    EXPECT_EQ(ready, 240) << "READY FOR USE; blinks";
    EXPECT_EQ(pages, 127) << "the page count";
  }
}

TEST(PrinterReadyDialog, EveryAcceptedKeyButEscStartsThePrintout) {
  struct Case {
    std::string key;
    int16_t lastKey;
  };
  const std::vector<Case> cases = {
      {" ", ui::kKeySpace},
      {MemoryConsole::Extended(ui::kKeyHome), ui::kKeyHome},
      {MemoryConsole::Extended(ui::kKeyUp), ui::kKeyUp},
      {MemoryConsole::Extended(ui::kKeyF1), ui::kKeyF1},
      {MemoryConsole::Extended(ui::kKeyF10), ui::kKeyF10},
      {"\x1b", ui::kKeyEsc},
  };
  for (const Case& c : cases) {
    DialogTest t;
    // Row 10 lies inside the dialog, so its text from before the call shows later whether closing
    // restored what was underneath.
    const std::string row10 = t.mem.RowText(10);
    t.mem.TypeAt(1, c.key);
    EXPECT_EQ(PrinterReadyDialog(t.program, t.question),
              c.lastKey == ui::kKeyEsc ? PrinterAnswer::Cancel : PrinterAnswer::Print);
    // The answering key stays behind in LastKey, the same field the dialog reads on entry to
    // choose its wording.
    EXPECT_EQ(t.program.LastKey, c.lastKey);
    EXPECT_EQ(t.mem.beeps, 0);
    EXPECT_EQ(ui::OpenWindowCount(t.program), 1) << "the dialog is closed";
    EXPECT_EQ(t.mem.RowText(10), row10);
    EXPECT_EQ(t.mem.printer, "") << "the dialog prints nothing";
  }
}

TEST(PrinterReadyDialog, RefusedKeysBeepAndTheDialogGoesOnWaiting) {
  DialogTest t;
  t.mem.TypeAt(1, "5");
  t.mem.TypeAt(2, MemoryConsole::Extended(75));  // Left
  t.mem.TypeAt(3, " ");
  EXPECT_EQ(PrinterReadyDialog(t.program, t.question), PrinterAnswer::Print);
  // One beep for "5" and one for Left. Neither ends the wait, so the space at 3 is what gives the
  // answer.
  EXPECT_EQ(t.mem.beeps, 2);
  EXPECT_EQ(t.program.LastKey, ui::kKeySpace);
}

TEST(PrinterReadyDialog, EscFromTheStationScreenPutsItsHintsBack) {
  for (bool fromStation : {false, true}) {
    DialogTest t;
    // A marker of exactly 26 characters in the hint row, the same width as the text read back
    // below, so overwriting and leaving alone can be told apart.
    ui::PutText(t.program, 23, 3, "a title over the hint line", 112);
    // Set in both rounds, so the difference in row 23 can come only from fromStationScreen and not
    // from the last key.
    t.program.LastKey = ui::kKeyF10;
    t.mem.TypeAt(1, "\x1b");
    EXPECT_EQ(PrinterReadyDialog(t.program, {.pageCount = " 1", .fromStationScreen = fromStation}),
              PrinterAnswer::Cancel);
    EXPECT_EQ(t.mem.Text(23, 3, 26), fromStation ? "  <Space> = Back to the Ma" : "a title over the hint line");
  }
}

TEST(PrinterReadyDialog, StationScreenKeyHintsStayWhenThePrintoutStarts) {
  DialogTest t;
  ui::PutText(t.program, 23, 3, "a title over the hint line", 112);
  t.mem.TypeAt(1, " ");
  // Same question as in the Esc case, but answered with Print: fromStationScreen alone does not
  // redraw the hints, the dialog must also be cancelled.
  EXPECT_EQ(PrinterReadyDialog(t.program, {.pageCount = " 1", .fromStationScreen = true}), PrinterAnswer::Print);
  EXPECT_EQ(t.mem.Text(23, 3, 26), "a title over the hint line");
}

TEST(PrintingWindow, EachFormAtItsPlace) {
  struct Case {
    PrintingForm form;
    std::string orderName;
    int row, printingColumn, labelColumn, frameLeft, frameRight;
    std::string label;
  };
  // The columns follow from the label's length. " PRINTING" takes nine cells, so the label starts
  // nine after it, and the left frame stands two before it. The FREQUENCY label is 31 characters,
  // and its right frame is 31 + 12 = 43 past the left one; the Station Info form is one cell
  // tighter, 14 + 11 = 25.
  const std::vector<Case> cases = {
      {PrintingForm::CompleteListing, "FREQUENCY (QRG) ", 12, 21, 30, 19, 19 + 43, " data in FREQUENCY (QRG) order "},
      {PrintingForm::CompleteListing, "COUNTRY (QTH) ", 12, 22, 31, 20, 20 + 41, " data in COUNTRY (QTH) order "},
      {PrintingForm::CompleteListing, "STATION (NAME) ", 12, 22, 31, 20, 20 + 42, " data in STATION (NAME) order "},
      {PrintingForm::CompleteListing, "CALLSIGN (QRA) ", 12, 22, 31, 20, 20 + 42, " data in CALLSIGN (QRA) order "},
      {PrintingForm::CountryList, "", 12, 24, 33, 22, 22 + 38, " ITU Country/Station List "},
      {PrintingForm::TransmissionInfo, "", 12, 23, 32, 21, 21 + 40, " Stations Transmission Info "},
      {PrintingForm::StationData, "", 8, 51, 60, 49, 49 + 25, " Station Info "},
  };
  for (const Case& c : cases) {
    DialogTest t;
    // OrderName carries its own trailing blank, which separates it from "order" in the label. The
    // other forms have fixed labels and leave it empty.
    t.program.OrderName = c.orderName;
    OpenPrintingWindow(t.program, c.form);
    EXPECT_EQ(ui::OpenWindowCount(t.program), 2) << c.label;
    EXPECT_EQ(t.mem.Text(c.row, c.printingColumn, 9), " PRINTING") << c.label;
    EXPECT_EQ(t.mem.Attribute(c.row, c.printingColumn + 1), 240) << c.label;
    EXPECT_EQ(t.mem.Text(c.row, c.labelColumn, int(c.label.size())), c.label);
    EXPECT_EQ(t.mem.Attribute(c.row, c.labelColumn + 1), 120) << c.label;
    // The frame is three rows high, so its corners are looked for one row above and one row below
    // the text.
    EXPECT_EQ(t.mem.Text(c.row - 1, c.frameLeft, 1), "╔") << c.label;
    EXPECT_EQ(t.mem.Text(c.row + 1, c.frameRight, 1), "╝") << c.label;
  }
}

}  // namespace
}  // namespace talvo
