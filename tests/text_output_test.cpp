/*
 * Exercises the routines that write characters and attributes into the simulated PC video memory,
 * and the one that reads back the current mode. Screen builds a Toolkit around a MemoryConsole for
 * a chosen machine profile; a test sets the mode or page through video(), calls a routine on the
 * Toolkit, then inspects the result through mem or with Peek. PutText counts rows and columns from
 * 1 and writes to the active page, while DirectWrite neither clips nor follows the page, so its
 * tests read raw offsets. Retrace waits are measured by counting reads of the status port.
 */
#include "ui/text_output.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ui/cp437.h"
#include "ui/memory_console.h"

namespace talvo::ui {
namespace {

struct Screen {
  explicit Screen(MachineProfile profile = MachineProfile::VgaColour)
      : t(std::make_unique<MemoryConsole>(profile)), mem(t.ConsoleAs<MemoryConsole>()) {}
  PcVideo& video() { return mem.Video(); }
  // Holds the console that mem refers to. It stands before mem because members are initialised in
  // the order they are declared.
  Toolkit t;
  MemoryConsole& mem;
};

struct Cell {
  int row, column;
  char character;
};

struct PutTextCase {
  const char* name;
  int16_t row, column;
  std::string text;
  std::vector<Cell> expected;
};

TEST(PutText, ClampsWrapsAndDrops) {
  // The start is clamped to the 80 x 25 screen before the text runs on: 30, 90 becomes 25, 80,
  // where the A goes and the B has no cell left. From 5, 79 the X and Y fill the row and the Z
  // continues at 6, 1.
  const std::vector<PutTextCase> cases = {
      {"beyond the last row and column", 30, 90, "AB", {{25, 80, 'A'}}},
      {"past the right edge", 5, 79, "XYZ", {{5, 79, 'X'}, {5, 80, 'Y'}, {6, 1, 'Z'}}},
      {"row and column 0", 0, 0, "Q", {{1, 1, 'Q'}}},
      {"negative row and column", -3, -7, "N", {{1, 1, 'N'}}},
      {"last cell then dropped", 25, 79, "abcd", {{25, 79, 'a'}, {25, 80, 'b'}}},
      {"empty text", 10, 10, "", {}},
  };
  for (const auto& c : cases) {
    Screen s;
    std::string before = s.mem.Screen();
    // Offset 4000 is 25 rows of 80 two-byte cells, so a write running on past the last cell would
    // land here.
    uint8_t pastScreen = s.video().Peek(0xB800, 4000);
    EXPECT_EQ(PutText(s.t, c.row, c.column, c.text, 0x1F), 0) << c.name;

    std::string expected = before;
    for (const Cell& cell : c.expected) {
      EXPECT_EQ(s.mem.Character(cell.row, cell.column), uint8_t(cell.character)) << c.name;
      EXPECT_EQ(s.mem.Attribute(cell.row, cell.column), 0x1F) << c.name;
      expected[(cell.row - 1) * 81 + cell.column - 1] = cell.character;  // Screen(): 80 cells + newline per row
    }
    EXPECT_EQ(s.mem.Screen(), expected) << c.name << ": only the expected cells change";
    EXPECT_EQ(s.video().Peek(0xB800, 4000), pastScreen) << c.name << ": nothing written past the last cell";
  }
}

TEST(PutText, UsesLowByteOfAttributeAndLeavesCursor) {
  Screen s;
  s.mem.SetCursor(7, 9);
  // The low byte of 0x17F is 0x7F, which is 127; the rest is dropped.
  PutText(s.t, 3, 4, "Hi"_cp, 0x17F);
  EXPECT_EQ(s.mem.Attribute(3, 4), 127);
  EXPECT_EQ(s.mem.Attribute(3, 5), 127);
  EXPECT_EQ(s.mem.CursorRow(), 7);
  EXPECT_EQ(s.mem.CursorColumn(), 9);
}

TEST(PutText, WritesCodePageBytesOnTheActivePage) {
  Screen s;
  s.video().SetActivePage(1);
  // Row 2, column 3 is at offset 164 of page 0. Page 1 begins at 4096, so the same cell there is
  // at 4260, where 17 is the code page 437 byte for ◄.
  uint8_t page0 = s.video().Peek(0xB800, (1 * 80 + 2) * 2);
  PutText(s.t, 2, 3, "◄►"_cp, 15);
  // RowText gives UTF-8: two blanks and two glyphs of three bytes make the 8 bytes compared.
  EXPECT_EQ(s.mem.RowText(2).substr(0, 8), "  ◄►");
  EXPECT_EQ(s.video().Peek(0xB800, (1 * 80 + 2) * 2), page0) << "page 0 untouched";
  EXPECT_EQ(s.video().Peek(0xB800, 4096 + (1 * 80 + 2) * 2), 17);
}

TEST(PutText, WrapsAtTheColumnCountOfTheMode) {
  Screen s(MachineProfile::Cga);
  s.video().SetMode(1);  // 40 x 25
  PutText(s.t, 1, 40, "ab", 7);
  EXPECT_EQ(s.mem.Character(1, 40), 'a');
  EXPECT_EQ(s.mem.Character(2, 1), 'b');
}

TEST(GetVideoInfo, ColourModeOnVga) {
  Screen s;
  s.video().SetTextRows(50);
  VideoInfo info = GetVideoInfo(s.t);
  EXPECT_EQ(info.mode, 3);
  EXPECT_EQ(info.columns, 80);
  EXPECT_EQ(info.rows, 50);
  EXPECT_EQ(info.page, 0);
  EXPECT_EQ(s.t.geometry.segment, 0xB800);
  EXPECT_EQ(s.t.geometry.statusPort, 0x3DA);
  EXPECT_EQ(s.t.geometry.retraceWait, 0);
}

TEST(GetVideoInfo, MonochromeModeLeavesTheGeometry) {
  Screen s(MachineProfile::VgaMono);
  // Neither setting may show in the result: in mode 7 GetVideoInfo reports 25 rows and page 0
  // regardless.
  s.video().SetTextRows(43);
  s.video().SetActivePage(2);
  VideoInfo info = GetVideoInfo(s.t);
  EXPECT_EQ(info.mode, 7);
  EXPECT_EQ(info.columns, 80);
  EXPECT_EQ(info.rows, 25);
  EXPECT_EQ(info.page, 0);
  EXPECT_EQ(s.t.geometry.segment, 0xB000);
  EXPECT_EQ(s.t.geometry.statusPort, 0x3BA);
  EXPECT_EQ(s.t.geometry.retraceWait, 0);
}

TEST(GetVideoInfo, CgaKeepsThePresetRowsAndSetsRetraceWait) {
  Screen s(MachineProfile::Cga);
  s.video().SetActivePage(3);
  VideoInfo info = GetVideoInfo(s.t);
  EXPECT_EQ(info.rows, 25);
  EXPECT_EQ(info.page, 3);
  EXPECT_EQ(s.t.geometry.retraceWait, 1);
}

TEST(RetraceWait, EveryPutTextCellWaitsOnCgaOnly) {
  Screen cga(MachineProfile::Cga);
  PutText(cga.t, 1, 1, "abcde", 7);
  EXPECT_GE(cga.video().StatusReads(), 2u * 5) << "a falling and a rising edge per cell";
  EXPECT_EQ(cga.mem.RowText(1).substr(0, 5), "abcde");

  Screen vga;
  PutText(vga.t, 1, 1, "abcde", 7);
  EXPECT_EQ(vga.video().StatusReads(), 0u);
}

TEST(CellPrimitives, CopyBetweenScreenAndSaveAreaAndPutAttribute) {
  Screen s;
  GetVideoInfo(s.t);
  PutText(s.t, 1, 1, "xy", 0x4E);
  // CellAddress counts rows and columns from 0. CopyCell advances both offsets by one two-byte
  // cell, so two calls take from 0 to 4 and to from 10 to 14, and a run of cells needs no address
  // arithmetic between calls.
  uint16_t from = CellAddress(s.t, 0, 0), to = 10;
  CopyCell(s.t, 0xB800, from, kSaveAreaSegment, to);
  CopyCell(s.t, 0xB800, from, kSaveAreaSegment, to);
  EXPECT_EQ(from, 4);
  EXPECT_EQ(to, 14);
  EXPECT_EQ(s.t.saveArea[10], 'x');
  EXPECT_EQ(s.t.saveArea[11], 0x4E);
  EXPECT_EQ(s.t.saveArea[12], 'y');

  uint16_t back = 10, screen = CellAddress(s.t, 4, 6);
  CopyCell(s.t, kSaveAreaSegment, back, 0xB800, screen);
  EXPECT_EQ(s.mem.Character(5, 7), 'x');
  EXPECT_EQ(s.mem.Attribute(5, 7), 0x4E);

  // The attribute is the second byte of a cell, hence the + 1. PutAttribute steps over that one
  // byte, from 3 to 4, which is the start of the next cell.
  uint16_t at = uint16_t(CellAddress(s.t, 0, 1) + 1);
  PutAttribute(s.t, at, 8);
  EXPECT_EQ(at, CellAddress(s.t, 0, 2));
  EXPECT_EQ(s.mem.Character(1, 2), 'y');
  EXPECT_EQ(s.mem.Attribute(1, 2), 8);
}

TEST(DirectWrite, ColourAdapterIgnoresThePageAndWaitsPerByte) {
  Screen s;
  s.video().SetActivePage(1);
  // Row 2, column 80 is offset 318 on page 0, although page 1 is active. The b follows at 320, the
  // first cell of row 3.
  DirectWrite(s.t, "ab", 2, 80, 0x70);
  EXPECT_EQ(s.video().Peek(0xB800, (1 * 80 + 79) * 2), 'a');
  EXPECT_EQ(s.video().Peek(0xB800, (1 * 80 + 79) * 2 + 1), 0x70);
  EXPECT_EQ(s.video().Peek(0xB800, (2 * 80) * 2), 'b') << "no clipping at the right edge";
  EXPECT_GE(s.video().StatusReads(), 2u * 4) << "a retrace before each of the four bytes";
}

TEST(DirectWrite, NoClippingBelowTheScreen) {
  Screen s;
  DirectWrite(s.t, "z", 26, 1, 7);
  EXPECT_EQ(s.video().Peek(0xB800, 25 * 80 * 2), 'z');
}

TEST(DirectWrite, MonochromeEquipmentWritesB000WithoutWaiting) {
  Screen s(MachineProfile::Mda);
  DirectWrite(s.t, "ok", 1, 1, 7);
  EXPECT_EQ(s.mem.RowText(1).substr(0, 2), "ok");
  EXPECT_EQ(s.video().StatusReads(), 0u);
}

TEST(DirectWrite, EmptyTextWritesNothing) {
  Screen s;
  std::string before = s.mem.Screen();
  DirectWrite(s.t, "", 1, 1, 7);
  EXPECT_EQ(s.mem.Screen(), before);
  EXPECT_EQ(s.video().StatusReads(), 0u);
}

}  // namespace
}  // namespace talvo::ui
