/*
 * Checks the path station data takes from stored bytes to tables. Descramble changes a line in
 * place with a repeating key, an ItemReader over an open TextFile cuts the bytes into items, and
 * two passes fill a Program: LoadTrailerLines takes the banner and caption and closes the file,
 * then LoadTables opens it again and fills the station and detail tables. Files live in a
 * MemoryConsole, so the load tests build their input from the fixture's plain lines with
 * PackedFile and can cut, extend or damage it. Faults are compared by their exact fatal message,
 * which names the line and the pass.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "build_config.h"
#include "data/data_codec.h"
#include "data/data_file.h"
#include "data/item_reader.h"
#include "data/tables.h"
#include "tests/app_test_support.h"
#include "tests/fixtures/station_fixture.h"
#include "ui/memory_console.h"

namespace talvo {
namespace {

// Taken from the build's configuration, so the expected bytes below follow whatever mask the
// program was built with.
constexpr unsigned char kMask = TALVO_DESCRAMBLE_MASK;

TEST(Descramble, EmptyLineAndEmptyKeyChangeNothing) {
  std::string empty;
  Descramble(empty, "123");
  EXPECT_EQ(empty, "");
  std::string line = "Testville";
  Descramble(line, "");
  EXPECT_EQ(line, "Testville");
}

TEST(Descramble, KeyIsUsedCyclicallyAndRestartsOnEveryLine) {
  // A byte equal to its key byte comes out as the mask alone, so a line that
  // repeats the key shows where each key byte was used.
  std::string line = "1231231";
  // The seven characters meet key places 0 1 2 0 1 2 0, so the whole line comes out as mask bytes
  // only if the key wraps after its third byte.
  Descramble(line, "123");
  EXPECT_EQ(line, std::string(7, char(kMask)));

  std::string longer = "12345";
  Descramble(longer, "123");
  EXPECT_EQ(longer.substr(0, 3), std::string(3, char(kMask)));
  EXPECT_NE(longer[3], char(kMask));  // '4' met key byte 0, not '4'

  // Equal plain lines give equal stored lines whatever came before.
  std::string first = "TEST DATA", second = "TEST DATA", between = "a longer line in between";
  // The lengths matter: 9 and 24 characters come before the second "TEST DATA", 33 in all. With a
  // key of two bytes, a place carried over from line to line would start it on '7' instead of '2',
  // and the comparison would fail.
  Descramble(first, "27");
  Descramble(between, "27");
  Descramble(second, "27");
  EXPECT_EQ(first, second);
}

TEST(Descramble, TwiceGivesBackThePlainText) {
  std::string all;
  // Takes in all 256 byte values, so bytes that would be control characters or line ends in a file
  // must survive the double pass as well.
  for (int c = 0; c < 256; ++c) all += char(c);
  std::string line = all;
  Descramble(line, FormScrambleKey());
  EXPECT_NE(line, all);
  Descramble(line, FormScrambleKey());
  EXPECT_EQ(line, all);
}

TEST(Descramble, SevenBitTextIsStoredWithTheTopBitSet) {
  std::string ascii;
  for (int c = 0; c < 128; ++c) ascii += char(c);
  Descramble(ascii, FormScrambleKey());
  // The loop variable has to be unsigned char: where plain char is signed, a byte with its top bit
  // set is negative and would never reach 128.
  for (unsigned char c : ascii) EXPECT_GE(c, 128);
}

TEST(ScrambleKey, IsTheDecimalTextOfTheBuildNumber) {
  EXPECT_EQ(FormScrambleKey(), std::to_string(TALVO_SCRAMBLE_NUMBER));
  // A blank in front would count as a key byte and move the digits one place along, changing what
  // every stored line has to look like.
  EXPECT_NE(FormScrambleKey().front(), ' ');
}

// The items a file gives, read until the reader says the file has ended.
std::vector<std::string> Items(const std::string& bytes) {
  ui::MemoryConsole console;
  console.AddFile("F", bytes);
  ConsoleFiles files(console);
  TextFile file;
  // EXPECT and not ASSERT, because the ASSERT macros return without a value and cannot be used in
  // a function that returns the items.
  EXPECT_TRUE(file.Open(files, "F"));
  ItemReader reader(file);
  std::vector<std::string> items;
  std::string item;
  while (reader.Read(item)) items.push_back(item);
  // The loop has already made one failing read by now, so this also shows that a read at the end
  // of the file is not counted.
  EXPECT_EQ(reader.ItemsRead(), int(items.size()));
  EXPECT_FALSE(reader.Read(item));  // stays at the end
  return items;
}

using V = std::vector<std::string>;

TEST(ItemReader, ReadingRule) {
  struct Case {
    const char* what;
    std::string bytes;
    V items;
  };
  // Two literals need care. The one with a NUL inside passes its length, 7, since a plain C string
  // would stop at the NUL. "ab\x1a" is split from "cd" because a hex escape takes in all the hex
  // digits that follow, and c and d are such digits.
  const Case cases[] = {
      {"one line per item", "abc\r\ndef\r\n", {"abc", "def"}},
      {"the last line needs no line end", "abc\r\ndef", {"abc", "def"}},
      {"CR alone ends a line too", "a\rb\r\n", {"a", "b"}},
      {"an empty line is an empty item", "\r\nx\r\n", {"", "x"}},
      {"leading blanks skipped, trailing kept", "   abc  \r\n", {"abc  "}},
      {"a line of blanks is an empty item", "   \r\n", {""}},
      {"other bytes are kept as they are", "a\x01\x7f\xc8\xff \r\n", {"a\x01\x7f\xc8\xff "}},
      {"a comma ends the item; the rest is the next read", "a,b,c\r\nd\r\n", {"a", "b", "c", "d"}},
      {"the rest after a comma has its blanks skipped", "a,  b\r\n", {"a", "b"}},
      {"a comma at the end leaves an empty item", "a,\r\nb\r\n", {"a", "", "b"}},
      {"quoted: up to the closing quote, commas included", "\"a,b\" tail\r\nx\r\n", {"a,b", "x"}},
      {"quoted: blanks inside kept", "  \" a \"\r\n", {" a "}},
      {"quoted: after the quote up to a comma is skipped", "\"ab\"xy,rest\r\n", {"ab", "rest"}},
      {"quoted: no closing quote takes the line", "\"abc\r\nd\r\n", {"abc", "d"}},
      {"a quote that does not begin the item is a character", "a\"b\r\n", {"a\"b"}},
      {"line feeds and NULs are dropped", std::string("a\nb\0c\r\n", 7), {"abc"}},
      {"a dropped line feed does not shield blanks", "\n  a\r\n", {"a"}},
      {"character 26 ends the file inside a line", "ab\x1a" "cd\r\nef\r\n", {"ab"}},
      {"character 26 beginning a line ends the file before it", "ab\r\n\x1a\r\ncd\r\n", {"ab"}},
      {"an empty file has no item", "", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Items(c.bytes), c.items) << c.what;
}

// The console belongs to the Program, so the reference is good only as long as p lives. Moving the
// pointer is harmless, as the Program itself stays where it is.
struct Loaded {
  std::unique_ptr<Program> p;
  ui::MemoryConsole& console;
};

// The sizes the fixture and the failure points below are written for.
using testing::kFixtureSizes;

Loaded ProgramWithFile(std::optional<std::string> file, TableSizes sizes = kFixtureSizes) {
  auto p = std::make_unique<Program>(std::make_unique<ui::MemoryConsole>(), sizes);
  auto& console = p->ConsoleAs<ui::MemoryConsole>();
  if (file) console.AddFile(kDataFileName, *file);
  CreateTables(*p);
  p->ScrambleKey = FormScrambleKey();
  return {std::move(p), console};
}

std::vector<std::string> Fixture(TableSizes sizes = kFixtureSizes) { return fixture::StationFixture(sizes.stations, sizes.details); }

// n may be 0, which gives an empty range, but must not exceed the number of lines.
std::string FirstLines(const std::vector<std::string>& lines, int n) {
  return PackedFile(std::vector<std::string>(lines.begin(), lines.begin() + n));
}

// Gives the text of the fatal error, or a fixed text when the pass returns normally, so that an
// error that fails to come shows up as a plain mismatch. An exception of another type goes through
// and fails the test.
std::string FatalMessage(Program& p, void (*pass)(StationData&)) {
  try {
    pass(p);
  } catch (const ui::FatalErrorRaised& e) {
    return e.what();
  }
  return "(no fatal error)";
}

TEST(LoadData, BothPassesFillTheTablesFromTheFixture) {
  // The second, small size shows that places are worked out from the sizes and not fixed at the
  // larger fixture's numbers.
  for (const TableSizes sizes : {kFixtureSizes, TableSizes{8, 2}}) {
    const auto plain = Fixture(sizes);
    auto [p, console] = ProgramWithFile(PackedFile(plain), sizes);
    const DataFileLayout layout = LayoutOf(sizes);

    LoadTrailerLines(*p);
    EXPECT_EQ(p->BannerLine, fixture::kBanner);
    EXPECT_EQ(p->CaptionLine, fixture::kCaption);
    EXPECT_EQ(p->textFile.Name(), "") << "the first pass closes the file";

    LoadTables(*p);
    EXPECT_EQ(p->textFile.Name(), kDataFileName) << "the second pass leaves it open";
    // The tables count from 1 and keep entry 0 empty, while the plain lines count from 0; hence
    // one entry more than the size, and k - 1 on the plain side.
    ASSERT_EQ(p->StationTable.size(), std::size_t(sizes.stations + 1));
    EXPECT_EQ(p->StationTable[0], "");
    for (int k = 1; k <= sizes.stations; ++k) EXPECT_EQ(p->StationTable[k], plain[k - 1]) << "entry " << k;
    ASSERT_EQ(p->DetailTable.size(), std::size_t(sizes.details + 1));
    for (int j = 0; j <= kDetailLines; ++j) EXPECT_EQ(p->DetailTable[0][j], "");
    for (int k = 1; k <= sizes.details; ++k) {
      EXPECT_EQ(p->DetailTable[k][0], "");
      for (int j = 1; j <= kDetailLines; ++j)
        EXPECT_EQ(p->DetailTable[k][j], plain[layout.DetailLine(k, j) - 1]) << "station " << k << " line " << j;
    }
  }
}

TEST(LoadData, ExtraLinesAfterTheLastChangeNothing) {
  const auto plain = Fixture();
  auto [exact, c1] = ProgramWithFile(PackedFile(plain));
  auto extended = plain;
  extended.insert(extended.end(), {"one more line", "", "and another"});
  // The character 26 at the very end must not disturb loading either; the reader takes it as the
  // end of the file.
  auto [longer, c2] = ProgramWithFile(PackedFile(extended) + "\x1a");
  for (Program* p : {exact.get(), longer.get()}) {
    LoadTrailerLines(*p);
    LoadTables(*p);
  }
  EXPECT_EQ(longer->BannerLine, exact->BannerLine);
  EXPECT_EQ(longer->CaptionLine, exact->CaptionLine);
  EXPECT_EQ(longer->StationTable, exact->StationTable);
  EXPECT_EQ(longer->DetailTable, exact->DetailTable);
}

// The size pass: a file with a size line loads at its sizes whatever the
// program was made with; one without keeps them; an unreadable file is left
// to the passes that say what is wrong with it.
TEST(LoadData, TheSizeLineGivesTheTableSizes) {
  const TableSizes small{8, 2};
  const auto plain = Fixture(small);
  auto [sized, c1] = ProgramWithFile(PackedFile(WithSizeLine(plain, small)), TableSizes{});
  ReadTableSizes(*sized);
  EXPECT_EQ(sized->sizes, small);
  // ProgramWithFile made the tables at the sizes given there, so they have to be made anew once
  // the size line has changed the sizes.
  CreateTables(*sized);
  LoadTrailerLines(*sized);
  LoadTables(*sized);
  EXPECT_EQ(sized->StationCount, 8);
  EXPECT_EQ(sized->DetailTable[2][1], plain[LayoutOf(small).DetailLine(2, 1) - 1]);

  auto [unsized, c2] = ProgramWithFile(PackedFile(Fixture()), TableSizes{});
  ReadTableSizes(*unsized);
  EXPECT_EQ(unsized->sizes, kFixtureSizes);

  auto [cut, c3] = ProgramWithFile(FirstLines(plain, 5), small);
  ReadTableSizes(*cut);
  EXPECT_EQ(cut->sizes, small);
  EXPECT_EQ(FatalMessage(*cut, LoadTrailerLines), "TALVO.DAT: the file ends before line 6 (first pass; a data file has 30 lines)");
}

TEST(LoadData, MissingFileEndsTheRunInTheFirstPass) {
  auto [p, console] = ProgramWithFile(std::nullopt);
  EXPECT_EQ(FatalMessage(*p, LoadTrailerLines), "TALVO.DAT: cannot open: No such file or directory");
}

TEST(LoadData, ShortFileEndsTheRunInThePassThatReadsPastItsEnd) {
  const auto plain = Fixture();
  struct Case {
    int lines;
    void (*pass)(StationData&);
    std::string message;
  };
  const Case cases[] = {
      {0, LoadTrailerLines, "TALVO.DAT: the file ends before line 1 (first pass; a data file has 1115 lines)"},
      {253, LoadTrailerLines, "TALVO.DAT: the file ends before line 254 (first pass; a data file has 1115 lines)"},
      {254, LoadTrailerLines, "TALVO.DAT: the file ends before line 255 (first pass; a data file has 1115 lines)"},
      {255, LoadTables, "TALVO.DAT: the file ends before line 256 (second pass; a data file has 1115 lines)"},
      {1114, LoadTables, "TALVO.DAT: the file ends before line 1115 (second pass; a data file has 1115 lines)"},
  };
  for (const Case& c : cases) {
    auto [p, console] = ProgramWithFile(FirstLines(plain, c.lines));
    // The first pass has to get through such a file and deliver its lines; otherwise the error
    // would come from the wrong pass.
    if (c.pass == LoadTables) {
      EXPECT_NO_THROW(LoadTrailerLines(*p)) << c.lines << " lines";
      EXPECT_EQ(p->CaptionLine, fixture::kCaption);
    }
    EXPECT_EQ(FatalMessage(*p, c.pass), c.message) << c.lines << " lines";
  }
}

TEST(LoadData, LineCountsFollowTheTableSizes) {
  const TableSizes small{8, 2};  // 8 station lines, 2 trailer lines, 20 detail lines
  const auto plain = Fixture(small);
  // Stops here if the fixture's size changes, since the cuts below at 9 and 29 lines count on 30.
  ASSERT_EQ(plain.size(), 30u);
  auto [first, c1] = ProgramWithFile(FirstLines(plain, 9), small);
  EXPECT_EQ(FatalMessage(*first, LoadTrailerLines),
            "TALVO.DAT: the file ends before line 10 (first pass; a data file has 30 lines)");
  // Only the second pass runs on this program: it opens the file itself and needs nothing from the
  // first to find the missing line.
  auto [second, c2] = ProgramWithFile(FirstLines(plain, 29), small);
  EXPECT_EQ(FatalMessage(*second, LoadTables),
            "TALVO.DAT: the file ends before line 30 (second pass; a data file has 30 lines)");
}

TEST(LoadData, AStoredCommaEndsTheRunAtItsLine) {
  // Read as it stands, the comma would split its line in two and every later
  // line would land one place further on.
  const TableSizes small{8, 2};
  auto plain = Fixture(small);
  std::string bytes = PackedFile(plain);
  // The comma goes into the bytes already scrambled, two characters before the first line's end.
  // In a line of 59 characters the line end is found at offset 59, the comma lands at offset 57,
  // and the message counts it from 1 as character 58, the plain length less one.
  bytes.insert(bytes.find("\r\n") - 2, ",");
  auto [p, console] = ProgramWithFile(bytes, small);
  const std::string length = std::to_string(plain[0].size() - 1);
  EXPECT_EQ(FatalMessage(*p, LoadTrailerLines),
            "TALVO.DAT line 1: character " + length + " is a comma, which would end the line's text early (the file is damaged)");
  // A pass that ends in a fatal error must still let go of the file.
  EXPECT_EQ(p->textFile.Name(), "") << "the file is closed";
}

}  // namespace
}  // namespace talvo
