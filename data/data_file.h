// The scrambled station data file: its layout, the descrambling and the two
// reading passes that fill the program's tables at start-up.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "data/station_data.h"

namespace talvo {

inline constexpr const char* kDataFileName = "TALVO.DAT";

// Line numbers of the data file, which follow from the table sizes.
struct DataFileLayout {
  int stationLines;  // lines 1 .. stationLines, the last one the end marker
  int bannerLine;
  int captionLine;
  int detailStations;
  int totalLines;  // meaningful lines; any after them are ignored

  // File line of DetailTable entry (station, line), both 1-based.
  int DetailLine(int station, int line) const { return captionLine + kDetailLines * (station - 1) + line; }
};

DataFileLayout LayoutOf(TableSizes sizes);

// A data file of other sizes than 253 and 86 says so in one more line after
// its last meaningful one, stored like the others: the size line.  A file of
// those sizes has none, and stays as every reader of the format knows it.
inline constexpr std::string_view kSizeLineWord = "TALVO-SIZES";
// Every line number, page count and table index fits in 16 bits.
inline constexpr int kMostDataFileLines = 32767;

// "TALVO-SIZES 121 37": station lines (end marker included), stations.
std::string SizeLine(TableSizes sizes);

// Whether a plain line is meant as a size line (it begins with the word).
bool IsSizeLine(std::string_view plain);

// What is wrong with these sizes (at least one station line and one station,
// at most kMostDataFileLines lines in all); empty when nothing.
std::string SizesFault(int stationLines, int stations);

struct SizeLineRead {
  bool present = false;  // the last line is a size line
  TableSizes sizes;      // its sizes, else the ones given
  std::string fault;     // "line N: ..." when it is malformed, out of bounds or not right after the last meaningful line
};

// The sizes of a data file given as plain lines: its last line's, when that
// is a size line (taken off `lines`), else `otherwise`.
SizeLineRead TakeSizeLine(std::vector<std::string>& plainLines, TableSizes otherwise = {});

// The plain lines as a data file of these sizes stores them: with the size
// line after the last meaningful line unless the sizes are 253 and 86.
std::vector<std::string> WithSizeLine(std::vector<std::string> plainLines, TableSizes sizes);

// The key text: TALVO_SCRAMBLE_NUMBER in decimal, without a leading blank.
std::string FormScrambleKey();

// Every byte becomes byte XOR key[i mod key length] XOR the descramble mask;
// the key restarts with every line.  Its own inverse, so it also scrambles.
void Descramble(std::string& line, std::string_view key);

// Before the first pass: reads the whole file and takes its sizes from its
// size line, when it has one; then refuses a file whose station lines are too
// short for their fields or whose detail lines hold a name or a country code
// that does not fit, naming the line.  A file that cannot be read whole is
// left to the passes below, which say what is wrong with it.
void ReadTableSizes(StationData& p);

// First pass: BannerLine and CaptionLine; the file is closed again.
void LoadTrailerLines(StationData& p);

// Second pass: StationTable 1 .. StationCount and the whole DetailTable.  The
// file stays open; the caller closes it with p.textFile.Close().
void LoadTables(StationData& p);

// What the start-up shows between the loading's steps (its screens); nothing
// where no one looks.
struct BetweenLoadingSteps {
  std::function<void()> afterTrailerLines;
  std::function<void()> afterTables;  // the file still open
};

// All of the above in the start-up's order: the key, the sizes, the tables
// made, both passes; the file closed.
void LoadDataFile(StationData& p, const BetweenLoadingSteps& between = {});

}  // namespace talvo
