// The scrambled station data file: its layout, the descrambling and the two
// reading passes that fill the program's tables at start-up.
#pragma once

#include <string>
#include <string_view>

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

// The key text: TALVO_SCRAMBLE_NUMBER in decimal, without a leading blank.
std::string FormScrambleKey();

// Every byte becomes byte XOR key[i mod key length] XOR the descramble mask;
// the key restarts with every line.  Its own inverse, so it also scrambles.
void Descramble(std::string& line, std::string_view key);

// First pass: BannerLine and CaptionLine; the file is closed again.
void LoadTrailerLines(StationData& p);

// Second pass: StationTable 1 .. StationCount and the whole DetailTable.  The
// file stays open; the caller closes it with p.textFile.Close().
void LoadTables(StationData& p);

}  // namespace talvo
