// Data files made by the fixture generator at a multiple of the shipped
// data's sizes, stored as the program reads them (scrambled, CR LF).
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "data/data_file.h"
#include "data/station_data.h"
#include "tests/fixtures/address_fixture.h"
#include "tests/fixtures/station_fixture.h"

namespace talvo::bench {

inline std::string Stored(const std::vector<std::string>& plain) {
  const std::string key = FormScrambleKey();
  std::string file;
  for (std::string line : plain) {
    Descramble(line, key);
    file += line + "\r\n";
  }
  return file;
}

// The station lines grown by `factor`, the stations too as far as the format
// allows (a data file holds at most kMostDataFileLines lines: the station
// lines, banner and caption, ten per station, the size line).
inline TableSizes Grown(TableSizes shipped, int factor) {
  const int lines = shipped.stations * factor;
  const int fit = (kMostDataFileLines - lines - 3) / kDetailLines;
  return TableSizes{int16_t(lines), int16_t(std::min(shipped.details * factor, fit))};
}

inline std::string GrownDataFile(TableSizes sizes) {
  return Stored(WithSizeLine(fixture::StationFixture(sizes.stations, sizes.details), sizes));
}

inline std::string GrownAddressFile(TableSizes sizes) {
  return Stored(fixture::AddressFixture(sizes.stations, sizes.details));
}

}  // namespace talvo::bench
