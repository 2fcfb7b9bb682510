// The options that choose broadcasts, as talvo now and talvo receive take
// them: one table, one reading of their values, one naming of the stations.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "cli/options.h"
#include "schedule/schedule.h"

namespace talvo::onair {

// Which broadcasts, as the command line gives them.
struct BroadcastChoice {
  std::vector<std::string> stations;  // the names as given (UTF-8); NameStations turns them into filter.stations
  schedule::Filter filter;
};

inline constexpr std::array<cli::Option, 5> kFilterOptions = {{
    {.name = "station", .takes = cli::Takes::kValue, .value = "NAME",
     .help = "the station so named: its whole name or its sources' name, or\na beginning no other station's names have (any case); repeatable,\nor a comma list"},
    {.name = "country", .takes = cli::Takes::kValue, .value = "ITU",
     .help = "stations of these ITU country codes (repeatable, or a comma list)"},
    {.name = "band", .takes = cli::Takes::kValue, .value = "MHZ-MHZ",
     .help = "frequencies in these MHz ranges, e.g. 4-9 or 3-5,12-14"},
    {.name = "product", .takes = cli::Takes::kValue, .value = "NAME",
     .help = "only these chart kinds, e.g. \"SFC ANAL\" or sfc-anal,sat-pict"},
    {.name = "covering", .takes = cli::Takes::kValue, .value = "POSITION",
     .help = "only the charts whose map area holds it, edges included, e.g.\n45N,150W, 45.5,-150 or \"45°30'N 150°W\"; an area with an edge\nthe source does not print never holds it"},
}};

// Reads `given` into `choice` when it is one of kFilterOptions: false when
// it is another option; else true, `error` set to the usage error when its
// value is bad ("bad --band '9-4': ...").
bool ReadFilterOption(const cli::Given& given, BroadcastChoice& choice, std::string& error);

// The stations named, by the one rule (Schedule::StationNamed), into
// filter.stations, and each country code checked against the data, so that
// a name or code that matches nothing is said, not taken for a quiet band;
// false with the reason.
bool NameStations(const schedule::Schedule& s, BroadcastChoice& choice, std::string& error);

// A command's option table with the filters in it.
template <std::size_t... N>
constexpr std::array<cli::Option, (N + ...)> JoinOptions(const std::array<cli::Option, N>&... parts) {
  std::array<cli::Option, (N + ...)> all{};
  std::size_t at = 0;
  ((std::copy(parts.begin(), parts.end(), all.begin() + at), at += N), ...);
  return all;
}

}  // namespace talvo::onair
