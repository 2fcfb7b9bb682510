// The station data the program runs on: the tables, the texts of the data
// file and the addresses, and where they are read from.  The context holds
// one; the data layer's functions take it, so they need no screen.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "build_config.h"
#include "data/data_files.h"

namespace talvo {

// Table sizes; the station source decides them at build time.
struct TableSizes {
  int16_t stations = TALVO_STATION_LINES;  // station lines, end marker included
  int16_t details = TALVO_STATIONS;        // stations with ten detail lines
};

inline constexpr int kDetailLines = 10;

struct StationData {
  StationData(DataFiles& files, TableSizes sizes) : files(files), sizes(sizes) {}

  DataFiles& files;
  TextFile textFile;  // the file being read, if any
  const TableSizes sizes;

  // Tables: created at start-up, index 0 always empty.
  int16_t StationCount = 0;
  int16_t DetailCount = 0;
  int16_t CountryCount = 0;
  std::vector<std::string> StationTable;                        // 0 .. StationCount
  std::vector<std::array<std::string, kDetailLines + 1>> DetailTable;  // 0 .. DetailCount x 0 .. 10
  std::array<std::string, 11> AbbreviationTable;

  // Where the data file is read from; the address file sits beside it.
  std::string DataFilePath = "TALVO.DAT";
  // Set when the data file is neither in the current directory nor in this
  // installed data directory, so the missing-file error can name both.
  std::string DataFileNotIn;

  // From the address file (data/address_file.h), read after the tables:
  // 0 .. DetailCount, entry 0 empty, "-" for an address not known.
  // AddressFileFound is false when there is no address file.
  std::vector<std::string> AddressTable;
  bool AddressFileFound = false;

  // From the data file.
  std::string ScrambleKey;
  std::string BannerLine;
  std::string CaptionLine;
};

}  // namespace talvo
