// Page headers, page breaks and WrapText on paper.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "print/page_layout.h"
#include "ui/memory_console.h"

namespace talvo {
namespace {

using ui::MemoryConsole;

// The printer's bytes as lines; every line must end in CR LF.
std::vector<std::string> PrintedLines(const std::string& bytes) {
  // Cuts at each CR LF and leaves a form feed on the line it ends. Bytes after the last CR LF are
  // reported as a failure and not returned as a line; empty input gives no lines.
  std::vector<std::string> lines;
  std::size_t from = 0;
  for (std::size_t end; (end = bytes.find("\r\n", from)) != std::string::npos; from = end + 2)
    lines.push_back(bytes.substr(from, end - from));
  EXPECT_EQ(from, bytes.size()) << "bytes after the last line end";
  return lines;
}

// A program without windows or loaded tables: headers and wrapped text depend only on the fields
// each test sets.
struct LayoutTest {
  LayoutTest() : program(std::make_unique<MemoryConsole>(), TableSizes{253, 86}), mem(program.ConsoleAs<MemoryConsole>()) {
    // The header takes the first 26 characters and drops the leading one, so 25 are printed,
    // ending in the middle of "longer".
    program.CaptionLine = "*Caption text that is longer than twenty-six";
  }
  std::vector<std::string> Lines() const { return PrintedLines(mem.printer); }
  Program program;
  MemoryConsole& mem;
};

// 54 fixed characters and 25 of caption make 79, the same width as the rule below.
const std::string kTitle = "   TALVO v1.2 - FACSIMILE WEATHER STATIONS            Caption text that is long";
const std::string kDashes = "   " + std::string(76, '-');

TEST(PageHeader, EachListingsLinesWithPageInItsColumn) {
  struct Case {
    int16_t kind, oneStation;
    std::string orderName;
    std::vector<std::string> listingLines;
  };
  // Kinds 1 and 2 have column heads and a second rule, 3 and 4 do not. With kind 0 PrintOneStation
  // decides: 1 gives a Station Info line without a page number, 0 leaves only the title and its
  // rule.
  const std::vector<Case> cases = {
      {1, 0, "FREQUENCY (QRG) ",
       {"   Listing in FREQUENCY (QRG) order" + std::string(38, ' ') + "Page 1", "", "",
        "   Station                   | QTH | QRA   | QRG     | TX-time   | Pw | Rpm/IOC", kDashes}},
      {1, 0, "COUNTRY (QTH) ",
       {"   Listing in COUNTRY (QTH) order" + std::string(40, ' ') + "Page 1", "", "",
        "   Station                   | QTH | QRA   | QRG     | TX-time   | Pw | Rpm/IOC", kDashes}},
      {2, 0, "", {"   ITU Country/Station List" + std::string(46, ' ') + "Page 1", "", "",
                  "   ITU Code | Country            | Station", kDashes}},
      {3, 0, "", {"   Stations Address List" + std::string(48, ' ') + "Page 1", "", ""}},
      {4, 0, "", {"   Stations Transmission Info" + std::string(43, ' ') + "Page 1", "", ""}},
      {0, 1, "", {"   Station Info", "", ""}},
      {0, 0, "", {}},
  };
  for (const Case& c : cases) {
    LayoutTest t;
    // Set so that the expected lines can start at the title; otherwise the first header would
    // begin with an empty line.
    t.program.printout.FirstHeaderDone = 1;
    t.program.ListingKind = PrintedListing(c.kind);
    t.program.printout.PrintOneStation = c.oneStation;
    t.program.OrderName = c.orderName;
    PrintPageHeader(t.program);
    std::vector<std::string> expected = {kTitle, kDashes};
    expected.insert(expected.end(), c.listingLines.begin(), c.listingLines.end());
    EXPECT_EQ(t.Lines(), expected) << "kind " << c.kind;
    EXPECT_EQ(t.program.printout.PageNumber, 1);
    // Kind 0 is left out because it prints no page number and may have only two lines, which would
    // make index 2 invalid.
    if (c.kind >= 1) {
      // The page column differs by one: kinds 1 and 2 pad to 73, as in 27 + 46 for the country
      // list, kinds 3 and 4 to 72, as in 24 + 48 for the address list.
      EXPECT_EQ(t.Lines()[2].find("Page"), c.kind <= 2 ? 73u : 72u) << "kind " << c.kind;
    }
  }
}

TEST(PageHeader, OnlyTheRunsFirstHeaderStartsWithAnEmptyLine) {
  LayoutTest t;
  t.program.ListingKind = PrintedListing::TransmissionInfo;
  PrintPageHeader(t.program);
  EXPECT_EQ(t.program.printout.FirstHeaderDone, 1);
  const std::size_t first = t.Lines().size();
  // Going back to page 0 separates the two causes: the empty line depends on FirstHeaderDone,
  // which stays 1, and not on the page number.
  t.program.printout.PageNumber = 0;  // a later printout starts counting again
  PrintPageHeader(t.program);
  const std::vector<std::string> lines = t.Lines();
  // Six lines are the empty one and five of header; the second header adds five, so its title is
  // at index 6.
  ASSERT_EQ(first, 6u);
  ASSERT_EQ(lines.size(), 11u);
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], kTitle);
  EXPECT_EQ(lines[6], kTitle);
}

TEST(PageHeader, ShortCaptionGivesFewerCharacters) {
  LayoutTest t;
  t.program.printout.FirstHeaderDone = 1;
  // The first character is dropped here too, so the blank is not printed and "Short" begins in the
  // usual caption column.
  t.program.CaptionLine = " Short";
  t.program.ListingKind = PrintedListing::AddressList;
  PrintPageHeader(t.program);
  EXPECT_EQ(t.Lines()[0], "   TALVO v1.2 - FACSIMILE WEATHER STATIONS            Short");
}

TEST(PageBreak, RuleWithFormFeedThenTheNextHeaderWithTwoDigitPage) {
  LayoutTest t;
  t.program.printout.FirstHeaderDone = 1;
  t.program.ListingKind = PrintedListing::CountryList;
  t.program.printout.PageNumber = 9;
  PageBreak(t.program);
  // 79 characters of rule, one form feed and two for the line end make 82. The form feed comes
  // before CR LF, so it stays on the rule's line.
  EXPECT_EQ(t.mem.printer.substr(0, 82), kDashes + "\f\r\n");
  const std::vector<std::string> lines = t.Lines();
  // The rule and seven header lines, which puts the listing line at index 3. A two-digit page
  // number extends to the right and "Page" keeps its column.
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[0], kDashes + "\f");
  EXPECT_EQ(lines[3], "   ITU Country/Station List" + std::string(46, ' ') + "Page 10");
  EXPECT_EQ(t.program.printout.PageNumber, 10);
}

TEST(NumberText, LeadingAndTrailingBlank) { EXPECT_EQ(NumberText(86), " 86 "); }

// WrapText's printer forms, chosen by ListingKind and PrintOneStation.
TEST(WrapText, PrinterForms) {
  const std::string pad(24, ' ');
  struct Case {
    std::string name;
    int16_t kind, oneStation, width;
    std::string text;
    std::vector<std::string> lines;
  };
  // A line breaks at the last blank among the first width + 1 characters, and the blanks after the
  // break are skipped. At width 5, " aaa bbbb" breaks at its fifth character and keeps the leading
  // blank. With no blank in reach the word is cut at the width, and a width below 1 acts as 1. For
  // frequencies the final ", " gives way to " kHz", which may run past the width: five values of
  // nine characters and "1234," are 50 and still fit.
  const std::vector<Case> cases = {
      {"fits", 3, 0, 20, "short text", {"   short text"}},
      {"empty", 3, 0, 20, "", {"   "}},
      {"one station", 0, 1, 10, "aaaa bbbb cccc", {"   aaaa bbbb", "   cccc"}},
      {"blanks after a break skipped", 3, 0, 5, "aaaa    bbbb", {"   aaaa ", "   bbbb"}},
      {"leading blank kept", 3, 0, 5, " aaa bbbb", {"    aaa", "   bbbb"}},
      {"last word one character", 3, 0, 4, "aaaa b", {"   aaaa", "   b"}},
      {"word longer than width is cut", 3, 0, 4, "abcdefghij kl", {"   abcd", "   efgh", "   ij", "   kl"}},
      {"width 0 goes a character a line", 3, 0, 0, "ab c", {"   a", "   b", "   c"}},
      {"a negative width too", 3, 0, -7, "ab c", {"   a", "   b", "   c"}},
      {"frequencies one line", 4, 0, 50, "1, 2, ", {"   Frequencies:         1, 2 kHz"}},
      {"frequencies of exactly 50", 4, 0, 50,
       "12345.0, 12345.0, 12345.0, 12345.0, 12345.0, 1234, ",
       {"   Frequencies:         12345.0, 12345.0, 12345.0, 12345.0, 12345.0, 1234 kHz"}},
      {"frequencies wrapped", 4, 0, 50,
       "12345.0, 12345.0, 12345.0, 12345.0, 12345.0, 12345.0, 7880.0, ",
       {"   Frequencies:         12345.0, 12345.0, 12345.0, 12345.0, 12345.0,",
        pad + "12345.0, 7880.0 kHz"}},
      {"frequencies break at the last blank", 4, 0, 10, "12345678, 1234567, ",
       {"   Frequencies:         12345678,", pad + "1234567 kHz"}},
  };
  for (const Case& c : cases) {
    LayoutTest t;
    t.program.ListingKind = PrintedListing(c.kind);
    t.program.printout.PrintOneStation = c.oneStation;
    const std::string before = t.mem.RowText(5);
    WrapText(t.program, c.text, c.width);
    EXPECT_EQ(t.Lines(), c.lines) << c.name;
    // Empty text still counts as one line, because a line holding only the margin is printed for
    // it.
    EXPECT_EQ(t.program.printout.WrapLineCount, int16_t(c.lines.size())) << c.name;
    // With these settings the text goes to the printer alone, so a screen row noted beforehand
    // must be unchanged.
    EXPECT_EQ(t.mem.RowText(5), before) << c.name << ": nothing on the screen";
    EXPECT_EQ(t.mem.CurrentAttribute(), 15) << c.name;
    EXPECT_FALSE(t.mem.CursorVisible()) << c.name;
  }
}

}  // namespace
}  // namespace talvo
