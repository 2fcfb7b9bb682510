// The program's context: the toolkit state (console, screen geometry, save
// area, LastKey), the station tables and the program-wide state through which
// the screens and printouts pass their choices.  There are no globals: a test
// creates as many programs as it likes.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "build_config.h"
#include "ui/toolkit.h"

namespace talvo {

// Table sizes; the station source decides them at build time.
struct TableSizes {
  int16_t stations = TALVO_STATION_LINES;  // station lines, end marker included
  int16_t details = TALVO_STATIONS;        // stations with ten detail lines
};

// Key columns of a sort: primary start and length, secondary start and length.
struct SortKeyColumns {
  int16_t primaryStart = 0;
  int16_t primaryLength = 0;
  int16_t secondaryStart = 0;
  int16_t secondaryLength = 0;
};

inline constexpr int kDetailLines = 10;

struct Program : ui::Toolkit {
  explicit Program(std::unique_ptr<ui::Console> console, TableSizes sizes = {})
      : ui::Toolkit(std::move(console)), sizes(sizes) {}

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
  // AddressFileFound is 0 when there is no address file.
  std::vector<std::string> AddressTable;
  int16_t AddressFileFound = 0;

  // From the data file.
  std::string ScrambleKey;
  std::string BannerLine;
  std::string CaptionLine;

  // Program-wide state.
  int16_t MainChoice = 0;
  int16_t SortOrder = 0;
  int16_t ListingKind = 0;
  std::string OrderName = "FREQUENCY (QRG) ";
  SortKeyColumns SortKeys;
  int16_t SortedByFrequency = 0;
  int16_t SortedByCountry = 0;
  int16_t SortedByStation = 0;   // station name order
  int16_t SortedByCallsign = 0;  // callsign order
  int16_t CurrentRecord = 0;
  int16_t CurrentRow = 0;
  int16_t CurrentStation = 0;
  int16_t PageNumber = 0;
  int16_t PageLine = 0;
  int16_t FirstHeaderDone = 0;
  int16_t PrintOneStation = 0;

  // Printing: what the printer-ready dialog shows and where it was opened
  // from, and how many lines the last WrapText wrote.
  std::string PageCountText;
  int16_t FromStationScreen = 0;
  int16_t WrapLineCount = 0;

  // Called on every pass of the main menu loop, just before the menu is
  // shown; tests check the state between two entries there.
  std::function<void()> onMainMenuPass;
};

}  // namespace talvo
