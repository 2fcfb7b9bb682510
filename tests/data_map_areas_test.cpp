// The chart map areas: which positions an area holds, which areas a
// scheduled time's charts are drawn on, and TALVO.MAP read back with its
// faults named by line.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "data/map_areas.h"

namespace talvo {
namespace {

using namespace std::chrono;

// Parses one area line as it stands after "area: " in the file. The check is non-fatal because
// this function returns a value: a line that fails to parse marks the test failed, and the default
// MapArea returned lets the remaining cases still run.
MapArea Area(std::string_view line) {
  const AreaLineResult parsed = ParseAreaLine(line);
  EXPECT_TRUE(parsed.area) << line << ": " << parsed.error;
  return parsed.area.value_or(MapArea{});
}

TEST(MapAreas, APositionIsCoveredWithinAllFourEdgesAcrossTheDatelineAndNeverByAnUnprintedEdge) {
  const MapArea atlantic = Area("2 10N 60N 80W 10E - box");
  // The west edge, 135, is a larger number than the east edge, -115, so the span runs eastward
  // from 135 over 180 to -115: 170 and -150 lie inside, 100 and -100 outside.
  const MapArea pacific = Area("1 20N 70N 135E 115W - 20N - 70N, 115W - 135E");  // across 180
  // From 180W to 180E is the full circle, so latitude alone decides here: 89.9 is covered and 44.9
  // is not, whatever the longitude.
  const MapArea polar = Area("P 45N 90N 180W 180E polar pole");
  // The fields run south, north, west, east, and a lone "-" stands for an edge that is not
  // printed. Position 40, -150 satisfies all three edges given, yet must not count as covered,
  // because nothing says how far east the area reaches.
  const MapArea eastOpen = Area("4 20N 60N 160W - - EAST OF 160W");
  const MapArea noFigures = Area("L - - - - - named seas only");
  struct Case {
    // A reference, so the named areas above must outlive the table that points at them.
    const MapArea& area;
    double lat, lon;
    bool covered;
  };
  for (const Case& c : std::vector<Case>{
           {atlantic, 40, -30, true},
           {atlantic, 10, -80, true},     // on the corner
           {atlantic, 60, 10, true},      // on the opposite corner
           {atlantic, 60.01, 0, false},
           {atlantic, 40, 10.01, false},
           {atlantic, 40, -150, false},
           {pacific, 45, -150, true},     // east of the dateline
           {pacific, 45, 170, true},      // west of it
           {pacific, 45, 180, true},
           {pacific, 45, -180, true},
           {pacific, 45, -115, true},
           {pacific, 45, 135, true},
           {pacific, 45, -100, false},
           {pacific, 45, 100, false},
           {pacific, 19, -150, false},
           {polar, 90, 0, true},          // the pole
           {polar, 89.9, -179.9, true},
           {polar, 44.9, 0, false},
           {eastOpen, 40, -150, false},
           {noFigures, 40, 140, false},
       })
    EXPECT_EQ(Covers(c.area, c.lat, c.lon), c.covered) << c.area.code << " " << c.lat << "," << c.lon;
}

// Times come back as minutes since midnight, in the order written: "0403/1603" gives 243 and 963.
// Runs of dashes hold no time, whatever their length and with or without a slash, and "2460" is
// dropped because it is no time of day.
TEST(MapAreas, AChartLinesTimesAreEachHhmmItHolds) {
  struct Case {
    std::string times;
    std::vector<int> minutes;
  };
  for (const Case& c : std::vector<Case>{
           {"0403/1603", {4 * 60 + 3, 16 * 60 + 3}},
           {"----/2247", {22 * 60 + 47}},
           {"0140------", {60 + 40}},
           {"0645/-------", {6 * 60 + 45}},
           {"0500", {5 * 60}},
           {"2460", {}},
           {"------/----", {}},
       })
    EXPECT_EQ(ChartMinutes(c.times), c.minutes) << c.times;
}

// Lines as the sources print them (Kodiak 2019, Boston's seasonal area).
constexpr std::string_view kAreasFile =
    "# TALVO map areas 1\n"
    "\n"
    "station: Kodiak\n"
    "areas: NWS rfax 2019-01-31\n"
    "area: 1 20N 70N 135E 115W - 20N - 70N, 115W - 135E\n"
    "area: 3 40N 70N 160E 125W mercator 40N - 70N, 125W - 160E\n"
    "area: 8 50N 75N 150E 130W - 50N - 75N, 130W - 150E\n"
    "chart: 0427/1627 3 SURFACE PROGNOSIS\n"
    "chart: 0437/1637 1 SURFACE PROGNOSIS\n"
    "chart: 0447/---- 1/8 ICE CHART\n"
    "chart: 0447/---- 3 SEA STATE\n"
    "\n"
    "station: Boston/Marshfield\n"
    "areas: NWS rfax 2019-01-31\n"
    "area: 7 5N 31N 100W 35W - 05N - 31N, 35W - 100W\n"
    "area: * 5N 40N 100W 35W - season=12-01..05-14 replaces=7 Map area 05N-40N, 35W-100W\n"
    "chart: 0452/1824 7 CYCLONE DANGER AREA* or HIGH WIND/WAVES\n"
    "chart: 1050 7 TROPICAL SURFACE ANALYSIS\n"
    "\n"
    "station: Northwood (UK)\n"
    "areas: NWS rfax 2019-01-31\n"
    "area: ALL 26N 54N 82W 51E - 54°N.82°W 26°N.45°W 54°N.51°E 28°N.12°\n";

// Turns the clock time into minutes since midnight, so 4:47 is asked for as 287, and copies out
// the codes in the order AreasAt returns them. The comparison below therefore checks order as well
// as content.
std::vector<std::string> CodesAt(const StationAreas& station, int hour, int minute, year_month_day date) {
  std::vector<std::string> codes;
  for (const MapArea* a : AreasAt(station, hour * 60 + minute, date)) codes.push_back(a->code);
  return codes;
}

TEST(MapAreas, AScheduledTimeTakesTheAreasOfEveryChartLineHoldingIt) {
  const MapAreasFile file = ParseMapAreas(kAreasFile, "TALVO.MAP");
  ASSERT_EQ(file.error, "");
  // Must be fatal: the next line binds references to the first three stations, which would be out
  // of range in a shorter list.
  ASSERT_EQ(file.stations.size(), 3u);
  const StationAreas &kodiak = file.stations[0], &boston = file.stations[1], &northwood = file.stations[2];
  // The season is given as month and day only, 12-01..05-14, and runs over the new year: 10
  // January is inside it and 1 July outside. Both end days belong to it, which the 14 May, 15 May
  // and 1 December rows pin down.
  const year_month_day summer = 2027y / July / 1, winter = 2027y / January / 10;
  struct Case {
    const StationAreas& station;
    int hour, minute;
    year_month_day date;
    std::vector<std::string> codes;
  };
  for (const Case& c : std::vector<Case>{
           {kodiak, 4, 27, summer, {"3"}},
           {kodiak, 16, 37, summer, {"1"}},
           {kodiak, 4, 47, summer, {"1", "8", "3"}},  // a combined code and a second chart at one time
           {kodiak, 16, 47, summer, {}},
           {kodiak, 5, 0, summer, {}},
           {boston, 4, 52, summer, {"7"}},
           {boston, 4, 52, winter, {"*"}},            // the seasonal area stands in for 7
           {boston, 4, 52, 2027y / May / 14, {"*"}},
           {boston, 4, 52, 2027y / May / 15, {"7"}},
           {boston, 4, 52, 2027y / December / 1, {"*"}},
           {boston, 10, 50, winter, {"7"}},           // not marked: keeps its own area
           {northwood, 9, 0, summer, {"ALL"}},        // one area for all charts
       })
    EXPECT_EQ(CodesAt(c.station, c.hour, c.minute, c.date), c.codes)
        << c.station.station << " " << c.hour << ":" << c.minute;
}

// Compares the parsed stations, not the text, so layout and comment lines need not survive the
// writing. A misreading made the same way both times would pass that comparison, so a season and
// two signed longitudes are also checked against fixed values: 115W must be -115.
TEST(MapAreas, TheFileWrittenReadsBackTheSame) {
  const MapAreasFile file = ParseMapAreas(kAreasFile, "TALVO.MAP");
  ASSERT_EQ(file.error, "");
  const MapAreasFile again = ParseMapAreas(MapAreasText(file.stations), "TALVO.MAP");
  ASSERT_EQ(again.error, "");
  EXPECT_EQ(again.stations, file.stations);
  EXPECT_EQ(file.stations[1].areas[1].season, (Season{{12, 1}, {5, 14}}));
  EXPECT_EQ(file.stations[0].areas[0].west, 135);
  EXPECT_EQ(file.stations[0].areas[0].east, -115);
}

TEST(MapAreas, AFaultyFileIsRefusedNamingItsLine) {
  const std::string head = "# TALVO map areas 1\nstation: Kodiak\nareas: NWS rfax 2019-01-31\n";
  struct Case {
    std::string text;
    std::string error;
  };
  for (const Case& c : std::vector<Case>{
           {"# something else\n", "TALVO.MAP line 1: not a map areas file"},
           {head + "area: 1 20N 95N 135E 115W - x\n", "TALVO.MAP line 4: area \"1\": north edge: \"95N\" is beyond 90"},
           {head + "area: 1 20N 70N 135E 190W - x\n", "TALVO.MAP line 4: area \"1\": east edge: \"190W\" is beyond 180"},
           {head + "area: 1 20E 70N 135E 115W - x\n", "TALVO.MAP line 4: area \"1\": south edge: \"20E\" is a longitude"},
           {head + "area: 1 70N 20N 135E 115W - x\n", "TALVO.MAP line 4: area \"1\": its south edge is north of"},
           {head + "area: 1 20N 70N 135E 115W -\n", "TALVO.MAP line 4: area \"1\" needs its printed text"},
           {head + "area: 1 20N 70N 135E 115W - x\nchart: 0427 2 SFC\n",
            "TALVO.MAP line 5: unknown area code \"2\" for \"Kodiak\""},
           {head + "area: 1 20N 70N 135E 115W - x\narea: 1 20N 70N 135E 115W - y\n",
            "TALVO.MAP line 5: a second area \"1\" for \"Kodiak\""},
           {head + "chart: ---- 1 SFC\n", "TALVO.MAP line 4: chart: \"----\" holds no HHMM time"},
           {head + "area: * 5N 40N 100W 35W - season=12-01..05-32 replaces=7 x\n",
            "TALVO.MAP line 4: area \"*\": \"season=12-01..05-32\" is no season"},
           {"# TALVO map areas 1\narea: 1 20N 70N 135E 115W - x\n",
            "TALVO.MAP line 2: \"area\" before the first station: line"},
       }) {
    const MapAreasFile file = ParseMapAreas(c.text, "TALVO.MAP");
    // Only the start of the message is compared, up to the length of the expected text, so a case
    // may stop before the wording's end. An empty or shorter message still fails.
    EXPECT_EQ(file.error.substr(0, c.error.size()), c.error) << c.text;
    // A fault anywhere leaves no stations at all, even when the station line before it was read
    // without trouble.
    EXPECT_TRUE(file.stations.empty());
  }
}

TEST(MapAreas, ScheduledTimesWithoutAChartLineAreWarnedOfOnlyWhereChartsHaveAreasLineByLine) {
  const MapAreasFile file = ParseMapAreas(kAreasFile, "TALVO.MAP");
  ASSERT_EQ(file.error, "");
  // 0427 has a chart line and 0500 has none; 0500 is passed twice but must give a single finding.
  const std::vector<AreaFinding> kodiak = UnmatchedTimes(file.stations[0], {4 * 60 + 27, 5 * 60, 5 * 60});
  ASSERT_EQ(kodiak.size(), 1u);
  EXPECT_TRUE(kodiak[0].warning);
  EXPECT_NE(kodiak[0].message.find("0500"), std::string::npos) << kodiak[0].message;
  // Northwood has one area and no chart lines, so that area serves 0500 and there is nothing to
  // warn of.
  EXPECT_TRUE(UnmatchedTimes(file.stations[2], {5 * 60}).empty());
}

}  // namespace
}  // namespace talvo
