// The station source: the human-editable text from which the build makes the
// data file and the address file.  One block per station:
//
//   station:   Cape Naval                 name, at most 25 characters
//   source-name: ...                      (optional) the name the sources use, when it differs
//   itu:       AFS                        a code of the country list
//   source:    NWS rfax 2015-07-16        where the station's facts come from
//   address:   Bag X097; Pretoria; ...    postal lines joined by "; ", or "-"
//   sfc-anal:  0500 1030                  the seven schedules ("-" for none) ...
//   sfc-prog:, 500-anal:, 500-prog:, sea-state:, sat-pict:, trop-wng:
//   marker:    !                          ... or one marker instead of them
//   ceased:    2013-10                    (optional) when the station went off the air
//   as-of:     2025-03-07                 (optional) its newest source's date; else the newest row date
//   freq:      ZSJ 4014 1600-0600 10 120/576 NWS rfax 2015-07-16 on=2015-07-16
//              callsign, kHz, TX-time, kW, Rpm/IOC ("-" unknown), then the row's
//              source, then optional words: on=DATE or ended=DATE (status and
//              its date), sideband=USB|LSB, ref=carrier|dial
//   areas:, area:, chart:                 (optional) its map areas, as data/map_areas.h writes them
//
// Before the first station: banner: and caption: (in double quotes to keep
// blanks at either end).  Lines starting with "#" and blank lines are ignored.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "context/program.h"
#include "data/frequency_facts.h"
#include "data/map_areas.h"
#include "data/products.h"

namespace talvo::source {

struct FrequencyRow {
  int line = 0;  // source line
  std::string callsign, qrg, txTime, power, rpmIoc, source;
  Reference reference = Reference::kCarrier;
  Sideband sideband = Sideband::kUsb;
  FrequencyStatus status = FrequencyStatus::kOn;
  std::string statusDate = std::string(kUnknownDate);
};

struct Station {
  int line = 0;  // source line of its "station:"
  std::string name, sourceName, itu, source, address;
  std::string ceased = std::string(kUnknownDate);  // a date when the station is off the air
  std::string asOf = std::string(kUnknownDate);    // given, or the newest date of its rows
  std::string marker;  // empty when the station has the seven schedules
  std::array<std::string, kProductCount> schedules;
  std::vector<FrequencyRow> frequencies;
  StationAreas areas;  // its map areas (data/map_areas.h); none when the source prints none
  int areasLine = 0;   // source lines of its areas:, area: and chart: lines
  std::vector<int> areaLines, chartLines;
};

struct StationSource {
  std::string banner, caption;
  std::vector<Station> stations;
};

struct SourceError {
  int line;  // 1-based source line; 0 for the source as a whole
  std::string message;
};

// Every error of the source, in line order, in `errors`; the stations read.
StationSource ParseStationSource(std::string_view text, std::vector<SourceError>& errors);

// Station lines (one per frequency row, then the end marker), the banner and
// the caption, ten detail lines per station: the data file's plain lines.
std::vector<std::string> DataFileLines(const StationSource& source);

// One entry per station line of DataFileLines, in its order, the end marker
// left out: the frequency facts file's rows.
std::vector<FrequencyFacts> FrequencyFactsOf(const StationSource& source);

// The stations' blocks of TALVO.MAP: those of every station with map areas
// or a source name.
std::vector<StationAreas> MapAreasOf(const StationSource& source);

// A warning for each schedule time of a station that no chart line holds.
std::vector<SourceError> UnmatchedChartTimes(const StationSource& source);

// The address file's plain lines: each station's name, then its address.
std::vector<std::string> AddressFileLines(const StationSource& source);

// The table sizes the source gives: its frequency rows and the end marker,
// its stations.
TableSizes SizesOf(const StationSource& source);

// A QRG as the station line holds it: rounded to one decimal, right-aligned in 7.
std::string StationLineQrg(std::string_view kiloHertz);

}  // namespace talvo::source
