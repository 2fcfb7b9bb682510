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
#include "data/data_lookup.h"

namespace talvo {

// Table sizes: a data file's size line gives them; without one they are the
// format's own, 253 and 86.
struct TableSizes {
  int16_t stations = 253;  // station lines, end marker included
  int16_t details = 86;    // stations with ten detail lines

  bool operator==(const TableSizes&) const = default;
};

inline constexpr int kDetailLines = 10;

// A station's detail lines, 1 .. kDetailLines.
struct DetailLine {
  static constexpr int kName = 1;
  static constexpr int kFirstSchedule = 2;  // 2 .. 8: the times of the seven products (data/products.h)
  static constexpr int kSource = 9;         // where the station's facts come from
  static constexpr int kCountry = 10;       // the ITU country code
};

struct StationData {
  StationData(DataFiles& files, TableSizes sizes) : files(files), sizes(sizes) {}

  DataFiles& files;
  TextFile textFile;  // the file being read, if any
  TableSizes sizes;  // set from the data file's size line at start-up

  // Tables: created at start-up, index 0 always empty.
  int16_t StationCount = 0;
  int16_t DetailCount = 0;
  int16_t CountryCount = 0;
  std::vector<std::string> StationTable;                        // 0 .. StationCount
  std::vector<std::array<std::string, kDetailLines + 1>> DetailTable;  // 0 .. DetailCount x 0 .. 10
  std::array<std::string, 11> AbbreviationTable;

  DataFileChoice dataFile;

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
