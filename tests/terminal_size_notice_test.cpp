// The notice a terminal too small for the screen shows: wrapped to its width
// down to 20 columns, a shorter form below that or when the rows run out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/terminal/console.h"

namespace talvo::ui {
namespace {

using V = std::vector<std::string>;

TEST(SizeNotice, WrapsToTheWidthThenTakesTheShortestFormThatFits) {
  struct Case {
    int columns, rows;
    V lines;
  };
  const Case cases[] = {
      {60, 20,
       {"TALVO needs a terminal of at least 80 columns and 25 rows.", "This one has 60 columns and 20 rows.",
        "Please make it larger."}},
      {40, 10,
       {"TALVO needs a terminal of at least 80", "columns and 25 rows.", "This one has 40 columns and 10 rows.",
        "Please make it larger."}},
      {20, 12,
       {"TALVO needs a", "terminal of at least", "80 columns and 25", "rows.", "This one has 20", "columns and 12 rows.",
        "Please make it", "larger."}},
      // Too few rows for the sentences: one line.
      {40, 3, {"TALVO needs 80x25, this is 40x3"}},
      {20, 5, {"TALVO needs 80x25"}},
      {19, 10, {"TALVO needs 80x25"}},
      {12, 10, {"Needs 80x25"}},
      {5, 2, {"80x25"}},
      {3, 2, {"80x"}},
  };
  for (const Case& c : cases) {
    const V lines = SizeNoticeLines(80, 25, c.columns, c.rows);
    EXPECT_EQ(lines, c.lines) << c.columns << "x" << c.rows;
    for (const std::string& line : lines) EXPECT_LE(int(line.size()), c.columns) << line;
  }
}

}  // namespace
}  // namespace talvo::ui
