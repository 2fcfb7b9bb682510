/*
 * Reads the scrambled data file into the program's tables, opening it afresh for each of three
 * passes: one finds and checks the table sizes, one takes the two lines between the tables, one
 * fills the tables. LoadDataFile keeps the order they depend on: the key comes first because each
 * pass descrambles with it, and the sizes come before the tables are made. The passes share the
 * StationData, including its one text file, and report faults through its Fail. The layout and
 * size line functions work on plain values and lines alone.
 */
#include "data/data_file.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "build_config.h"
#include "data/item_reader.h"
#include "data/tables.h"

namespace talvo {

namespace {

constexpr uint8_t kDescrambleMask = TALVO_DESCRAMBLE_MASK;
// The key is decimal text, whose bytes have the top bit clear, so for 7-bit text it is the mask
// alone that sets the top bit of a stored byte.
static_assert((TALVO_DESCRAMBLE_MASK & 0x80) != 0 && TALVO_DESCRAMBLE_MASK <= 0xFF,
              "the descramble mask is one byte with its top bit set, so that stored bytes are never "
              "blanks, quotes, commas or control characters");

// For the two loading passes, where a file that does not open ends the run. When the path search
// left a note of where it looked, that replaces the error of the open.
void OpenDataFile(StationData& p) {
  std::string error;
  if (p.textFile.Open(p.files, p.dataFile.path, &error)) return;
  if (!p.dataFile.notFound.empty()) error = "not in the current directory nor in " + p.dataFile.notFound;
  p.files.Fail(p.dataFile.path + ": cannot open: " + error);
}

// Closes the file before failing. The line total in the message follows from p.sizes, so it fits
// the file's own size line when there was one.
void FileEnded(StationData& p, int expectedLine, const char* pass) {
  p.textFile.Close();
  p.files.Fail(p.dataFile.path + ": the file ends before line " + std::to_string(expectedLine) +
               " (" + pass + " pass; a data file has " +
               std::to_string(LayoutOf(p.sizes).totalLines) + " lines)");
}

// A damaged line would shift every line after it into the wrong table entry,
// so it ends the run rather than filling the tables with wrong texts.
void ReadItem(StationData& p, ItemReader& reader, std::string& line, const char* pass) {
  // ItemsRead counts the lines read so far: the missing line is one further, while a damaged line,
  // already read, has that very number.
  if (!reader.Read(line)) FileEnded(p, reader.ItemsRead() + 1, pass);
  if (reader.LineFault().empty()) return;
  p.textFile.Close();
  p.files.Fail(p.dataFile.path + " line " + std::to_string(reader.ItemsRead()) + ": " + reader.LineFault() +
               " (the file is damaged)");
}

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// The first thing in the meaningful lines the tables cannot take as they
// stand: a station line without every field, a name or country code longer
// than its field, a country code not in the list.  Empty when none.
std::string ContentFault(const std::vector<std::string>& lines, const DataFileLayout& layout) {
  using C = StationColumns;
  // The end marker, the last station line, is never shown: only its keys count.
  for (int n = 1; n < layout.stationLines; ++n) {
    // Indexed without a check: the caller makes sure that all layout.totalLines lines are there.
    const std::string& line = lines[std::size_t(n - 1)];
    if (int(line.size()) < C::kMinimumLength)
      return "line " + std::to_string(n) + ": station line " + Quoted(line) + " has " + std::to_string(line.size()) +
             " characters; a station line has at least " + std::to_string(C::kMinimumLength);
  }
  for (int k = 1; k <= layout.detailStations; ++k) {
    const int nameLine = layout.DetailLine(k, 1), codeLine = layout.DetailLine(k, kDetailLines);
    const std::string& name = lines[std::size_t(nameLine - 1)];
    if (int(name.size()) > C::kNameLength)
      return "line " + std::to_string(nameLine) + ": station name " + Quoted(name) + " is longer than 25 characters";
    const std::string& code = lines[std::size_t(codeLine - 1)];
    // This return also protects the next line, where 3 - code.size() would wrap for a longer code.
    if (code.size() > 3) return "line " + std::to_string(codeLine) + ": country code " + Quoted(code) + " is longer than 3 characters";
    if (FindCountry(code + std::string(3 - code.size(), ' ')) == 0)
      return "line " + std::to_string(codeLine) + ": country code " + Quoted(code) + " is not in the country list";
  }
  return {};
}

}  // namespace

std::string SizeLine(TableSizes sizes) {
  return std::string(kSizeLineWord) + " " + std::to_string(sizes.stations) + " " + std::to_string(sizes.details);
}

// Looks at the beginning only, so a size line with bad numbers is still recognised and
// TakeSizeLine can say what is wrong with it.
bool IsSizeLine(std::string_view plain) { return plain.starts_with(kSizeLineWord); }

// Sizes that pass also fit in 16 bits each, which TakeSizeLine relies on when it narrows them.
std::string SizesFault(int stationLines, int stations) {
  if (stationLines < 1 || stations < 1) return "a data file has at least one station line and one station";
  if (stationLines + 2 + kDetailLines * stations > kMostDataFileLines)
    return "a data file of " + std::to_string(stationLines) + " station lines and " + std::to_string(stations) +
           " stations has " + std::to_string(stationLines + 2 + kDetailLines * stations) + " lines; at most " +
           std::to_string(kMostDataFileLines) + " fit";
  return {};
}

namespace {

// The next number of the size line after its spaces, removed from `rest`;
// false without one.  Big numbers stop growing past what any table holds.
// By hand rather than sscanf: the start-up runs nothing else of the C
// library's number scanning.
bool TakeCount(std::string_view& rest, long& count) {
  // When only blanks or nothing is left, find_first_not_of gives npos; min turns that into the end
  // of the text, so no digits are found and the result is false.
  const std::size_t start = std::min(rest.find_first_not_of(' '), rest.size());
  std::size_t end = start;
  count = 0;
  // The cap is applied at each digit, so count * 10 stays far below the limit of a long however
  // many digits follow.
  for (; end < rest.size() && rest[end] >= '0' && rest[end] <= '9'; ++end)
    count = std::min(count * 10 + (rest[end] - '0'), 1000000L);
  rest.remove_prefix(end);
  return end > start;
}

}  // namespace

// Takes a size line off plainLines even when it turns out to be faulty. Callers must look at fault
// before they use sizes: a malformed or out-of-bounds line leaves the fallback there, a misplaced
// one its own numbers.
SizeLineRead TakeSizeLine(std::vector<std::string>& plainLines, TableSizes otherwise) {
  SizeLineRead read;
  read.sizes = otherwise;
  if (plainLines.empty() || !IsSizeLine(plainLines.back())) return read;
  read.present = true;
  // Taken before the line is removed, so it is the size line's own number in the file.
  const int number = int(plainLines.size());
  const std::string line = plainLines.back();
  plainLines.pop_back();
  const std::string at = "line " + std::to_string(number) + ": ";
  long stationLines = 0, stations = 0;
  std::string_view rest = std::string_view(line).substr(kSizeLineWord.size());
  // Exactly two numbers must follow the word. "121 37 5" fails because " 5" is left over, "121"
  // because the second count finds no digit.
  if (line.find_first_not_of("0123456789 ", kSizeLineWord.size()) != std::string::npos ||
      !TakeCount(rest, stationLines) || !TakeCount(rest, stations) || rest.find_first_not_of(' ') != rest.npos) {
    read.fault = at + "the size line " + Quoted(line) + " is not \"" + std::string(kSizeLineWord) +
                 " STATION_LINES STATIONS\"";
    return read;
  }
  // The counts are long and may be as high as 1000000; cut to 99999 they are still refused as too
  // many, and the line total worked out from them fits in an int.
  if (const std::string fault = SizesFault(int(std::min(stationLines, 99999L)), int(std::min(stations, 99999L)));
      !fault.empty()) {
    read.fault = at + "the size line " + Quoted(line) + ": " + fault;
    return read;
  }
  read.sizes = {int16_t(stationLines), int16_t(stations)};
  const int belongs = LayoutOf(read.sizes).totalLines + 1;
  if (number != belongs)
    read.fault = at + "the size line gives " + std::to_string(stationLines) + " station lines and " +
                 std::to_string(stations) + " stations, which make " + std::to_string(belongs - 1) +
                 " lines, so it belongs on line " + std::to_string(belongs);
  return read;
}

// The size line goes at the very end, so plainLines must hold exactly the meaningful lines, or
// TakeSizeLine will find it misplaced.
std::vector<std::string> WithSizeLine(std::vector<std::string> plainLines, TableSizes sizes) {
  if (sizes != TableSizes{}) plainLines.push_back(SizeLine(sizes));
  return plainLines;
}

DataFileLayout LayoutOf(TableSizes sizes) {
  DataFileLayout layout;
  layout.stationLines = sizes.stations;
  layout.bannerLine = sizes.stations + 1;
  layout.captionLine = sizes.stations + 2;
  layout.detailStations = sizes.details;
  layout.totalLines = layout.captionLine + kDetailLines * sizes.details;
  return layout;
}

std::string FormScrambleKey() { return std::to_string(static_cast<long long>(TALVO_SCRAMBLE_NUMBER)); }

void Descramble(std::string& line, std::string_view key) {
  // An empty key leaves the line as it is; without this return the modulo below would divide by
  // zero.
  if (key.empty()) return;
  for (std::size_t i = 0; i < line.size(); ++i)
    line[i] = char(uint8_t(line[i]) ^ uint8_t(key[i % key.size()]) ^ kDescrambleMask);
}

void ReadTableSizes(StationData& p) {
  // Returns without a word: LoadTrailerLines opens the file again and reports the failure.
  if (!p.textFile.Open(p.files, p.dataFile.path)) return;
  ItemReader reader(p.textFile);
  std::vector<std::string> lines;
  for (std::string line; reader.Read(line);) {
    // A damaged line also ends this pass quietly, with p.sizes as they were.
    if (!reader.LineFault().empty()) {
      p.textFile.Close();
      return;
    }
    Descramble(line, p.ScrambleKey);
    lines.push_back(std::move(line));
  }
  p.textFile.Close();
  const SizeLineRead sizes = TakeSizeLine(lines, p.sizes);
  if (!sizes.fault.empty()) p.files.Fail(p.dataFile.path + " " + sizes.fault);
  p.sizes = sizes.sizes;
  const DataFileLayout layout = LayoutOf(p.sizes);
  // ContentFault indexes up to totalLines, so a shorter file must not reach it. The loading passes
  // name the line where such a file ends.
  if (int(lines.size()) < layout.totalLines) return;
  if (const std::string fault = ContentFault(lines, layout); !fault.empty()) p.files.Fail(p.dataFile.path + " " + fault);
}

// The lines can only be reached in order, so the station lines are read and dropped here, then
// read again by LoadTables. Only the two lines that are kept get descrambled.
void LoadTrailerLines(StationData& p) {
  const DataFileLayout layout = LayoutOf(p.sizes);
  OpenDataFile(p);
  ItemReader reader(p.textFile);
  std::string line;
  // Every read replaces the one before, so the last of them is the banner.
  for (int n = 1; n <= layout.bannerLine; ++n) ReadItem(p, reader, line, "first");
  Descramble(line, p.ScrambleKey);
  p.BannerLine = line;
  ReadItem(p, reader, line, "first");
  Descramble(line, p.ScrambleKey);
  p.CaptionLine = line;
  p.textFile.Close();
}

// Expects tables already made for StationCount and DetailCount; both are filled from index 1.
void LoadTables(StationData& p) {
  OpenDataFile(p);
  ItemReader reader(p.textFile);
  for (int k = 1; k <= p.StationCount; ++k) ReadItem(p, reader, p.StationTable[k], "second");
  for (int k = 1; k <= p.StationCount; ++k) {
    std::string line = p.StationTable[k];
    Descramble(line, p.ScrambleKey);
    p.StationTable[k] = line;
  }
  std::string trailer;
  // Reads the banner and the caption again only to get past them. Without these two reads the
  // detail lines would land two entries too late in DetailTable.
  ReadItem(p, reader, trailer, "second");
  ReadItem(p, reader, trailer, "second");
  for (int k = 1; k <= p.DetailCount; ++k)
    for (int j = 1; j <= kDetailLines; ++j) {
      std::string line;
      ReadItem(p, reader, line, "second");
      Descramble(line, p.ScrambleKey);
      p.DetailTable[k][j] = line;
    }
}

void LoadDataFile(StationData& p, const BetweenLoadingSteps& between) {
  p.ScrambleKey = FormScrambleKey();
  ReadTableSizes(p);
  // Must follow ReadTableSizes, which may change p.sizes, and come before LoadTables, which writes
  // into the tables.
  CreateTables(p);
  LoadTrailerLines(p);
  // Both hooks are optional, and calling an empty std::function would throw, hence the tests.
  if (between.afterTrailerLines) between.afterTrailerLines();
  LoadTables(p);
  if (between.afterTables) between.afterTables();
  // LoadTables leaves the file open so that the afterTables hook runs before it is closed.
  p.textFile.Close();
}

}  // namespace talvo
