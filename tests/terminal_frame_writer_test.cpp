/*
 * Feeds small frames to a FrameWriter and compares the exact bytes it returns with a readable
 * script of moves and switches. The fixture turns rows of text into video cells and keeps one
 * writer across calls, so each expected string holds only the difference from the frame before.
 * The order of the calls in a test therefore matters: the first frame sets the screen, the cursor
 * place and the current style that the next one starts from. Rows and columns count from 0.
 */
#include "ui/terminal/frame_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace talvo::ui {
namespace {

// ANSI codes written out readably, so that each expected frame shows its moves.
TerminalCodes Codes(bool lastCellScrolls = false) {
  TerminalCodes codes;
  codes.moveTo = [](int row, int column) { return "<" + std::to_string(row) + "," + std::to_string(column) + ">"; };
  codes.toColumn = [](int column) { return "<c" + std::to_string(column) + ">"; };
  codes.right = [](int count) { return "<r" + std::to_string(count) + ">"; };
  codes.allOff = "<0>";
  codes.bold = "<b>";
  codes.blink = "<k>";
  codes.reverse = "<v>";
  for (int i = 0; i < 16; ++i) codes.foreground[std::size_t(i)] = "<f" + std::to_string(i) + ">";
  for (int i = 0; i < 8; ++i) codes.background[std::size_t(i)] = "<g" + std::to_string(i) + ">";
  codes.lastCellScrolls = lastCellScrolls;
  return codes;
}

// Codes are their own glyphs; attribute 0x07 is colour 7 on 0, 0x1E bold
// 14 on 4 (the bright ones bold, as on an eight-colour terminal).
struct Fixture {
  Fixture(bool lastCellScrolls = false) : writer(Codes(lastCellScrolls), glyphs, styles) {}
  static std::array<std::string, 256> Glyphs() {
    std::array<std::string, 256> glyphs;
    // The count of 1 makes code 0 a string holding one NUL byte, not an empty one.
    for (int code = 0; code < 256; ++code) glyphs[std::size_t(code)] = std::string(1, char(code));
    return glyphs;
  }
  static std::array<CellStyle, 256> Styles() {
    std::array<CellStyle, 256> styles;
    for (int attribute = 0; attribute < 256; ++attribute) {
      CellStyle& style = styles[std::size_t(attribute)];
      style.foreground = attribute & 0x07;
      // For 0x1E this gives foreground 6, background 1 and bold, which the tests see as
      // <b><f6><g1>. Bit 7 is dropped, so no style here blinks.
      style.background = (attribute >> 4) & 0x07;
      style.bold = (attribute & 0x08) != 0;
    }
    return styles;
  }
  // A frame of `rows` rows of text, all in attribute 0x07 but where `attributes` says.
  std::string Write(const std::vector<std::string>& rows, std::vector<std::string> attributes = {},
                    std::optional<std::pair<int, int>> cursor = {}, int terminalRows = 5, int terminalColumns = 10) {
    std::vector<VideoCell> cells;
    for (std::size_t r = 0; r < rows.size(); ++r)
      for (std::size_t c = 0; c < rows[r].size(); ++c) {
        // Only 'B' selects 0x1E. Any other mark, and a missing row or column of marks, means 0x07.
        const bool bright = r < attributes.size() && c < attributes[r].size() && attributes[r][c] == 'B';
        cells.push_back(VideoCell{uint8_t(rows[r][c]), uint8_t(bright ? 0x1E : 0x07)});
      }
    std::string out;
    // The width is taken from the first row, so there must be at least one row and all must be
    // equally long, or the cells no longer line up.
    writer.Write(cells, int(rows.size()), int(rows[0].size()), terminalRows, terminalColumns, cursor, out);
    return out;
  }
  std::array<std::string, 256> glyphs = Glyphs();
  std::array<CellStyle, 256> styles = Styles();
  // Declared last because members are initialised in order of declaration and the writer is built
  // from both tables.
  FrameWriter writer;
};

TEST(FrameWriter, TheFirstFrameDrawsEveryCellFromAKnownStateAndAnUnchangedOneNothing) {
  Fixture f;
  EXPECT_EQ(f.Write({"ab", "cd"}), "<0,0><0><f7><g0>ab\r\ncd");
  EXPECT_EQ(f.Write({"ab", "cd"}), "");
  // The frame before left the cursor after "cd", at row 1, column 2.
  EXPECT_EQ(f.Write({"ab", "cd"}, {}, std::pair{1, 1}), "<c1>") << "only the cursor moves, within its row";
  f.writer.Forget();
  EXPECT_EQ(f.Write({"ab", "cd"}), "<0,0><0><f7><g0>ab\r\ncd") << "after Forget, all again";
}

TEST(FrameWriter, ReachesEachChangeByTheCheapestWay) {
  struct Case {
    const char* what;
    std::string before, after;
    std::string expected;
  };
  const Case cases[] = {
      {"a one-cell gap is reprinted", "abcdefghij", "Xbcdefghij", "<0,0>X"},
      {"a short gap: reprinted", "abcdefghij", "XbYdefghij", "<0,0>XbY"},
      {"a long gap: a column move (the right move is no shorter)", "abcdefghij", "Xbcdefghi9",
       "<0,0>X<c9>9"},
  };
  for (const Case& c : cases) {
    Fixture f;
    // The blank second row is the same in both frames, so it adds nothing to the expected bytes.
    // It leaves the cursor on row 1, away from the changes in row 0.
    f.Write({c.before, "          "});
    EXPECT_EQ(f.Write({c.after, "          "}), c.expected) << c.what;
  }
  Fixture f;
  f.Write({"abc", "def", "ghi"});
  EXPECT_EQ(f.Write({"abX", "Yef", "ghZ"}), "<0,2>X\r\nY<2,2>Z") << "CR LF to the next row's start";
}

TEST(FrameWriter, SwitchesOnlyWhatDiffersAndAllOffOnlyToEndAnAttribute) {
  Fixture f;
  f.Write({"abcd"}, {}, {}, 1, 10);
  EXPECT_EQ(f.Write({"aBCd"}, {"-BB-"}, {}, 1, 10), "<c1><b><f6><g1>BC");
  // Ending bold takes the all-off code, which drops the colours too, so both are sent again
  // although only bold had to end.
  EXPECT_EQ(f.Write({"abcd"}, {}, {}, 1, 10), "<c1><0><f7><g0>bc");
  // A reprinted gap in another colour costs its switches: moving is cheaper.
  f.Write({"aBcd"}, {"-B--"}, {}, 1, 10);
  // The cursor stands after the B in column 2, and a bare CR takes it to column 0. Reprinting the
  // B would need bold and two colours on, then all off again for the Y.
  EXPECT_EQ(f.Write({"XBYd"}, {"-B--"}, {}, 1, 10), "\r<0><f7><g0>X<c2>Y");
}

TEST(FrameWriter, AfterTheLastColumnMovesInFullAndLeavesAScrollingLastCellAlone) {
  Fixture f;
  f.Write({"abc", "def"}, {}, {}, 2, 3);
  EXPECT_EQ(f.Write({"abX", "Yef"}, {}, {}, 2, 3), "<0,2>X<1,0>Y") << "the cursor waits to wrap: not CR LF";
  Fixture scrolling(true);
  EXPECT_EQ(scrolling.Write({"abc", "def"}, {}, {}, 2, 3), "<0,0><0><f7><g0>abc<1,0>de");
  // The cursor already stands at row 1, column 2, where the last frame stopped, so the F needs no
  // move.
  EXPECT_EQ(scrolling.Write({"abc", "deF"}, {}, {}, 3, 3), "F") << "a taller terminal: not the last cell";
}

}  // namespace
}  // namespace talvo::ui
