// Long texts wrapped onto the screen, as the station screen shows schedules.
#include <gtest/gtest.h>

#include <memory>

#include "screen/wrap_text.h"
#include "ui/memory_console.h"

namespace talvo {
namespace {

using ui::MemoryConsole;

struct ScreenTest {
  // Members are initialised in the order they are declared, so program must stay before mem: mem
  // refers to the console that program owns.
  ScreenTest() : program(std::make_unique<MemoryConsole>(), TableSizes{253, 86}), mem(program.ConsoleAs<MemoryConsole>()) {}
  Program program;
  MemoryConsole& mem;
};

// With "more" the first row would be 33 characters, one over the width of 32, so the word moves
// down whole. "more 2330" has 9 characters and fills columns 48 to 56.
TEST(WrapTextOnScreen, WritesConsecutiveRowsFromTheColumn) {
  ScreenTest t;
  WrapTextOnScreen(t.program, "0000 0600 1200 1800 and some more 2330", 32, 10, 48);
  EXPECT_EQ(t.mem.printer, "");
  EXPECT_EQ(t.program.printout.WrapLineCount, 2);
  EXPECT_EQ(t.mem.Text(10, 48, 33), "0000 0600 1200 1800 and some     ");
  EXPECT_EQ(t.mem.Text(11, 48, 33), "more 2330                        ");
  EXPECT_EQ(t.mem.Attribute(10, 48), 112);
  EXPECT_EQ(t.mem.Attribute(11, 56), 112);
  EXPECT_NE(t.mem.Attribute(11, 57), 112) << "only the line's characters are written";
  EXPECT_EQ(t.mem.Attribute(11, 47), t.mem.Attribute(12, 47)) << "nothing left of the column";
  EXPECT_EQ(t.mem.CurrentAttribute(), 15);
  EXPECT_FALSE(t.mem.CursorVisible());
}

TEST(WrapTextOnScreen, EmptyTextIsOneEmptyLineAtTheRow) {
  ScreenTest t;
  WrapTextOnScreen(t.program, "", 32, 10, 48);
  EXPECT_EQ(t.program.printout.WrapLineCount, 1);
  // The cursor ends on the row below the single empty line.
  EXPECT_EQ(t.mem.CursorRow(), 11);
}

}  // namespace
}  // namespace talvo
