// The map viewer's output forms: braille cells, libchafa's symbols, the
// terminal's answer about sixels, and the PNG file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "image/png.h"
#include "tests/file_text.h"
#include "tools/chartx/chafa_picture.h"
#include "tools/chartx/sample_chart.h"
#include "tools/chartx/terminal_picture.h"

namespace chartx {
namespace {

TEST(ChartBraille, EachDotHasItsBit) {
  struct Case {
    int x, y;
    const char* cell;
  };
  // Dots 1-3 and 7 down the left column, 4-6 and 8 down the right.
  for (Case c : {Case{0, 0, "⠁"}, {0, 1, "⠂"}, {0, 2, "⠄"}, {0, 3, "⡀"}, {1, 0, "⠈"}, {1, 1, "⠐"}, {1, 2, "⠠"},
                 {1, 3, "⢀"}}) {
    Bitmap bitmap(4, 5);  // two cells across, one down; the fifth row is no cell
    bitmap.Set(c.x + 2, c.y);
    bitmap.Set(0, 4);
    const std::vector<std::string> lines = BrailleLines(bitmap);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], std::string(" ") + c.cell) << c.x << "," << c.y;
  }
  Bitmap full(2, 4);
  full.FillRect(0, 0, 2, 4);
  EXPECT_EQ(BrailleLines(full), std::vector<std::string>{"⣿"});
}

TEST(ChartBraille, LabelsAreWrittenOnCellsOfTheirOwn) {
  Bitmap bitmap(8, 8);  // four cells across, two down, every dot black
  bitmap.FillRect(0, 0, 8, 8);
  const std::vector<CellLabel> labels = {
      {"AB", 2, 0},   // cells 1 and 2 of the first row
      {"X", 4, 0},    // on the B: left out
      {" Y", 4, 4},   // a blank clears its cell
      {"CD", 6, 4},   // runs off the right edge
      {"Z", 0, 8},    // below the last row
      {"W", -2, 0},   // left of the first column
      {"Q", 7, 0},    // a pixel inside the last cell counts as that cell
  };
  EXPECT_EQ(BrailleLines(bitmap, labels), (std::vector<std::string>{"⣿ABQ", "⣿⣿ Y"}));
}

// The screen as rows of plain text, every braille cell a '.', so lettering
// can be found by its column.
std::vector<std::string> Lettering(const std::vector<std::string>& lines) {
  std::vector<std::string> rows;
  for (const std::string& line : lines) {
    std::string row;
    for (std::size_t i = 0; i < line.size(); i += static_cast<unsigned char>(line[i]) < 0x80 ? 1 : 3)
      row += static_cast<unsigned char>(line[i]) < 0x80 ? line[i] : '.';
    rows.push_back(row);
  }
  return rows;
}

struct Found {
  int row = -1, column = -1;
};
Found Find(const std::vector<std::string>& rows, const std::string& text) {
  for (std::size_t r = 0; r < rows.size(); ++r)
    if (const std::size_t c = rows[r].find(text); c != std::string::npos) return {int(r), int(c)};
  return {};
}

// Without sixels the chart is still lettered: in characters, where dots
// are too coarse for letters.
TEST(ChartBraille, LettersTheChartInCharacters) {
  SampleChart chart;
  std::string error;
  ASSERT_TRUE(BuildSampleChart(chart, error)) << error;
  const std::vector<std::string> lines = BrailleChart(chart, 80, 25);
  const std::vector<std::string> rows = Lettering(lines);
  std::string screen;
  for (const std::string& line : lines) screen += line + "\n";
  ASSERT_EQ(rows.size(), 25u);
  for (const std::string& row : rows) ASSERT_EQ(row.size(), 80u) << screen;

  const Found frances = Find(rows, "FRANCES"), title = Find(rows, "SURFACE FORECAST");
  EXPECT_GE(frances.row, 13) << screen;  // the lower left quarter
  EXPECT_GE(frances.column, 0) << screen;
  EXPECT_LT(frances.column + 7, 40) << screen;
  EXPECT_GE(title.row, 0) << screen;  // the top left
  EXPECT_LT(title.row, 4) << screen;
  EXPECT_LT(title.column, 20) << screen;
  // A high and a low, each a letter of its own with a pressure under it.
  for (const char* mark : {" H ", " L "}) {
    const Found at = Find(rows, mark);
    ASSERT_GE(at.row, 0) << mark << "\n" << screen;
    const std::string under = rows[std::size_t(at.row) + 1].substr(std::size_t(std::max(at.column - 2, 0)), 7);
    EXPECT_NE(under.find_first_of("0123456789"), std::string::npos) << mark << " at " << at.row << "," << at.column;
  }

  // With room for all of it, the whole title block.
  const std::vector<std::string> large = Lettering(BrailleChart(chart, 120, 40));
  const Found first = Find(large, "SURFACE FORECAST  FSXX");
  ASSERT_GE(first.row, 0);
  for (const char* line : {"EGRR BRACKNELL", "T+24  VT 1200Z TUE 27 OCT 1992", "ISOBARS AT 4 HPA INTERVALS"}) {
    const Found at = Find(large, line);
    EXPECT_GT(at.row, first.row) << line;
    EXPECT_EQ(at.column, first.column) << line;
  }
}

std::string ReadFile(const std::string& name) { return talvo::testing::FileText(name); }

// The sample chart on a 40 x 12 terminal. Set CHARTX_UPDATE_GOLDEN=1 to
// write the golden file afresh after a deliberate change of the chart.
TEST(ChartBraille, SmallChartMatchesTheGoldenText) {
  SampleChart chart;
  std::string error;
  ASSERT_TRUE(BuildSampleChart(chart, error)) << error;
  std::string text;
  for (const std::string& line : BrailleChart(chart, 40, 12)) text += line + "\n";
  const std::string golden = std::string(TALVO_SOURCE_DIR) + "/tests/golden/chartx_40x12.txt";
  if (std::getenv("CHARTX_UPDATE_GOLDEN")) std::ofstream(golden, std::ios::binary) << text;
  EXPECT_EQ(text, ReadFile(golden)) << "the chart drawn:\n" << text;
}

TEST(ChartSixel, AnswerOfTheTerminal) {
  struct Case {
    const char* reply;
    bool sixels;
  };
  for (Case c : {Case{"\x1b[?62;4;6;22c", true}, {"\x1b[?65;1;9;4c", true}, {"\x1b[?1;2c", false},
                 {"\x1b[?4;6c", false},  // 4 as the class, not as an attribute
                 {"x\x1b[?63;4c", true}, {"\x1b[?62;4;6", false}, {"", false}, {"\x1b[?62;44c", false}}) {
    EXPECT_EQ(ReportsSixel(c.reply), c.sixels) << c.reply + 1;
  }
  const ReplySpan span = FindAttributesReply("q\x1b[?1;2cz");
  EXPECT_EQ(span.start, 1u);
  EXPECT_EQ(span.length, 7u);
  EXPECT_EQ(FindAttributesReply("\x1b[A").length, 0u);  // an arrow key is no answer
}

// The chart's PNG is one bit a pixel; read back through libpng, every
// pixel is the bitmap's, also in a last byte of a row that is only partly used.
TEST(ChartPng, ReadsBackAsTheBitmap) {
  Bitmap bitmap(701, 300);
  for (int i = 0; i < 300; ++i) bitmap.Set(i * 7 / 3, i);
  bitmap.FillRect(690, 0, 701, 10);
  std::string png, error;
  ASSERT_TRUE(image::EncodePng(ToGreyImage(bitmap), png, error, image::PngDepth::Bilevel)) << error;
  EXPECT_EQ(png[24], 1) << "bit depth";

  image::GreyImage read;
  ASSERT_TRUE(image::DecodePng(png, "chart.png", read, error)) << error;
  ASSERT_EQ(read.width, 701);
  ASSERT_EQ(read.height, 300);
  int wrong = 0;
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 701; ++x) wrong += read.At(x, y) != (bitmap.Black(x, y) ? 0 : 255);
  EXPECT_EQ(wrong, 0);
}

// A picture of any width keeps its left edge in libchafa's symbols, also a
// received chart of 1809 pixels, whose rows of colour pixels are no whole
// number of four bytes.
TEST(ChafaSymbols, TheLeftEdgeStaysAtTheLeftAtAnyWidth) {
  for (const int width : {1809, 1808, 1807, 904}) {
    image::GreyImage picture(width, 1120, 255);
    for (int y = 0; y < picture.height; ++y)
      for (int x = 0; x < 8; ++x) picture.At(x, y) = 0;
    const std::vector<std::string> lines = ChafaPicture(picture, PictureKind::Symbols, {80, 25, 10, 20});
    ASSERT_EQ(lines.size(), 25u) << width;
    for (std::size_t row = 0; row < lines.size(); ++row) {
      // The first braille cell (U+2800 and its dots: E2 A0..A3 xx in UTF-8).
      const std::size_t at = lines[row].find('\xe2');
      ASSERT_NE(at, std::string::npos) << width << ", row " << row;
      ASSERT_LE(at + 3, lines[row].size());
      const int dots = ((lines[row][at + 1] & 0x03) << 6) | (lines[row][at + 2] & 0x3f);
      EXPECT_EQ(dots & 0x47, 0x47) << width << ", row " << row << ": the left column of dots, not " << std::hex << dots;
    }
  }
}

}  // namespace
}  // namespace chartx
