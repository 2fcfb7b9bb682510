// The chart map areas: the edges a station prints for each map it draws, and
// which map each of its scheduled charts is drawn on.
//
// They are written in the station source's block of the station and, built,
// in TALVO.MAP beside TALVO.DAT, in the same lines:
//
//   station:  Kodiak                          (TALVO.MAP only: the station's name in the data file)
//   source-name: Northwood                    the name its sources use, where the shown one differs
//   areas:    NWS rfax 2019-01-31             the edition the areas and charts come from
//   area:     1  40N 70N 160E 115W  -  40N - 70N, 115W - 160E
//             code, south, north, west and east edges ("-" where the
//             source prints none), the projection ("-" when not printed),
//             then optionally season=MM-DD..MM-DD and replaces=CODE (an
//             area that stands in for another in that season, for the
//             charts whose product is marked "*"), then the printed text
//   chart:    0403/1603  1  SURFACE ANALYSIS
//             the time field as printed (each HHMM in it a time), the area
//             code ("1/8": both), the product as printed
//
// A station with areas but no chart lines prints one area for all its charts.
// TALVO.MAP is the one file of the data set with a block per station, so the
// source name, which the data file has no field for, travels in it too: a
// station with a source name and no areas has a block of its two lines.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace talvo {

inline constexpr const char* kMapAreasFileName = "TALVO.MAP";
inline constexpr std::string_view kMapAreasHeader = "# TALVO map areas 1";

// The source-line keys, as the station source and TALVO.MAP write them.
inline constexpr std::string_view kAreasKey = "areas";
inline constexpr std::string_view kAreaKey = "area";
inline constexpr std::string_view kChartKey = "chart";
inline constexpr std::string_view kSourceNameKey = "source-name";

struct MonthDay {
  int month = 1, day = 1;
  bool operator==(const MonthDay&) const = default;
};

// From `from` to `to`, both days included, across the new year when `to` is
// earlier in the year.
struct Season {
  MonthDay from, to;
  bool Holds(std::chrono::year_month_day date) const;
  bool operator==(const Season&) const = default;
};

struct MapArea {
  std::string code;
  // Degrees, north and east positive; nullopt where the source prints no edge.
  std::optional<double> south, north, west, east;
  std::string projection = "-";
  std::optional<Season> season;
  std::string replaces;  // with a season: the area it stands in for then
  std::string printed;

  bool operator==(const MapArea&) const = default;
};

struct ChartLine {
  std::string times;               // as printed: "0403/1603", "----/2247"
  std::vector<std::string> codes;  // "1/8" -> 1 and 8
  std::string product;             // as printed
  bool operator==(const ChartLine&) const = default;
};

struct StationAreas {
  std::string station;  // the station's name in the data file
  std::string source;   // the areas: line
  std::vector<MapArea> areas;
  std::vector<ChartLine> charts;
  std::string sourceName{};  // the name its sources use, where it differs; else empty

  const MapArea* Find(std::string_view code) const;
  bool operator==(const StationAreas&) const = default;
};

// A position is inside an area when it lies within all four printed edges,
// edges included; an area crossing the 180th meridian has its western edge
// east of its eastern one.  An area with an edge not printed holds nothing.
bool Covers(const MapArea& area, double latitude, double longitude);

// The HHMM times of a chart line's time field, as minutes of the day.
std::vector<int> ChartMinutes(std::string_view times);

// The areas of the charts a station sends at that minute of that day: those
// of every chart line whose time field holds it, or, for a station that
// prints one area for all its charts, that one; none when no line holds it.
// In an area's season it stands in for the one it replaces on the charts
// whose product is marked "*".
std::vector<const MapArea*> AreasAt(const StationAreas& station, int minuteOfDay,
                                    std::chrono::year_month_day date);

// One line's value (after "area:" or "chart:"); an error names what is wrong.
struct AreaLineResult {
  std::optional<MapArea> area;
  std::string error;
};
AreaLineResult ParseAreaLine(std::string_view value);
struct ChartLineResult {
  std::optional<ChartLine> chart;
  std::string error;
};
ChartLineResult ParseChartLine(std::string_view value);

// What is wrong with a station's areas as a whole: an area code given twice,
// a chart on an area the station does not print, a replaced area it lacks.
// A finding names the area or chart line it is about by its index.
struct AreaFinding {
  std::string message;
  bool warning = false;
  int area = -1, chart = -1;  // which line it is about, when one
};
std::vector<AreaFinding> CheckStationAreas(const StationAreas& station);
// A warning for each scheduled time no chart line holds, at a station whose
// charts have areas line by line.
std::vector<AreaFinding> UnmatchedTimes(const StationAreas& station, const std::vector<int>& scheduleMinutes);

// TALVO.MAP's text for these stations.
std::string MapAreasText(const std::vector<StationAreas>& stations);

// TALVO.MAP read back; on a fault, `error` names the file's line.
struct MapAreasFile {
  std::vector<StationAreas> stations;
  std::string error;  // "TALVO.MAP line 12: ...": the file, the line and the fault
  int line = 0;       // the fault's line and message alone
  std::string fault;
};
MapAreasFile ParseMapAreas(std::string_view text, std::string_view fileName);

// TALVO.MAP beside the data file at `dataPath`.
std::string MapAreasPath(std::string_view dataPath);

// TALVO.MAP beside the data file, read; none (and no error) when there is no
// such file: the stations then have no areas.
MapAreasFile LoadMapAreas(const std::string& dataPath);

}  // namespace talvo
