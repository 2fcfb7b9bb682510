/*
 * Reads, checks and writes the map areas file, and answers which areas a station's charts show at
 * a given time and date. ParseMapAreas goes line by line, gives area and chart values to their own
 * parsers, and runs CheckStationAreas once all lines are in, so a chart may name an area that
 * comes after it. Charts refer to areas by code, looked up with StationAreas::Find. The first
 * fault empties the result and leaves only the message and its line. MapAreasText writes the same
 * layout, and LoadMapAreas finds the file beside the data file.
 */
#include "data/map_areas.h"

#include "geo/coordinates.h"
#include "ui/regular_file.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>

namespace talvo {

namespace {

constexpr std::string_view kNotPrinted = "-";
constexpr char kCodeSeparator = '/';
// The mark a product carries where a seasonal area stands in for its own.
constexpr char kSeasonalMark = '*';
constexpr std::string_view kSeasonWord = "season=";
constexpr std::string_view kReplacesWord = "replaces=";
constexpr std::string_view kStationKey = "station";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Also takes a carriage return off the end, so files with CR LF line ends read the same as those
// with LF.
std::string_view Stripped(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && (IsBlank(s.back()) || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// The next blank-separated word of `rest`, taken off it.
std::string_view NextWord(std::string_view& rest) {
  // Strips before and after taking the word, so `rest` is ready to use as the remaining text. An
  // empty word means nothing was left.
  rest = Stripped(rest);
  std::size_t end = 0;
  while (end < rest.size() && !IsBlank(rest[end])) ++end;
  const std::string_view word = rest.substr(0, end);
  rest.remove_prefix(end);
  rest = Stripped(rest);
  return word;
}

std::string Quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

// An edge as the area lines write it ("40N", "5.5S", "160E", "115W", any
// form the position parser takes), or "-" where the source prints none.
struct Edge {
  // Empty with no error for an edge that is not printed; empty with an error when the word could
  // not be read.
  std::optional<double> degrees;
  std::string error;  // what the position parser says is wrong
};
Edge ParseEdge(std::string_view word, bool latitude) {
  if (word == kNotPrinted) return {};
  const geo::Parsed<double> parsed = latitude ? geo::ParseLatitude(word) : geo::ParseLongitude(word);
  if (!parsed) return {std::nullopt, parsed.error};
  // Negative zero compares equal to 0, so this replaces it with plain zero.
  return {*parsed == 0 ? 0.0 : *parsed, {}};
}

std::string EdgeText(const std::optional<double>& degrees, bool latitude) {
  if (!degrees) return std::string(kNotPrinted);
  char number[32];
  const double magnitude = std::fabs(*degrees);
  // Without a format or precision, to_chars writes the shortest digits that read back to the same
  // value, so -5.5 as a latitude becomes "5.5S". Zero takes N or E.
  const auto [end, fault] = std::to_chars(number, number + sizeof number, magnitude);
  std::string text(number, fault == std::errc() ? end : number);
  text += latitude ? (*degrees < 0 ? 'S' : 'N') : (*degrees < 0 ? 'W' : 'E');
  return text;
}

// Leaves `value` alone unless both characters are digits; the range is for the caller to check.
bool TwoDigits(std::string_view s, int& value) {
  if (s.size() != 2 || s[0] < '0' || s[0] > '9' || s[1] < '0' || s[1] > '9') return false;
  value = (s[0] - '0') * 10 + (s[1] - '0');
  return true;
}

std::optional<MonthDay> ParseMonthDay(std::string_view text) {
  MonthDay md;
  if (text.size() != 5 || text[2] != '-' || !TwoDigits(text.substr(0, 2), md.month) ||
      !TwoDigits(text.substr(3), md.day))
    return std::nullopt;
  using namespace std::chrono;
  // 2000 is a leap year, so 02-29 is accepted for a season that recurs yearly, while 02-30, 04-31
  // and month 13 are refused.
  if (!year_month_day(year(2000), month(unsigned(md.month)), day(unsigned(md.day))).ok()) return std::nullopt;
  return md;
}

std::string MonthDayText(MonthDay md) {
  const char text[] = {char('0' + md.month / 10), char('0' + md.month % 10), '-', char('0' + md.day / 10),
                       char('0' + md.day % 10)};
  return std::string(text, sizeof text);
}

// The two dates may be in either order: "11-01..04-30" is a season across the new year, which
// Season::Holds allows for.
std::optional<Season> ParseSeason(std::string_view text) {
  const std::size_t dots = text.find("..");
  if (dots == std::string_view::npos) return std::nullopt;
  const auto from = ParseMonthDay(text.substr(0, dots));
  const auto to = ParseMonthDay(text.substr(dots + 2));
  if (!from || !to) return std::nullopt;
  return Season{*from, *to};
}

// Empty text gives one empty code and "A//B" an empty middle one; dropping these is left to
// callers.
std::vector<std::string> SplitCodes(std::string_view field) {
  std::vector<std::string> codes;
  for (;;) {
    const std::size_t at = field.find(kCodeSeparator);
    codes.emplace_back(field.substr(0, at));
    if (at == std::string_view::npos) return codes;
    field.remove_prefix(at + 1);
  }
}

std::string JoinCodes(const std::vector<std::string>& codes) {
  std::string text;
  for (const auto& code : codes) {
    if (!text.empty()) text += kCodeSeparator;
    text += code;
  }
  return text;
}

bool Within(double value, double low, double high) { return value >= low && value <= high; }

}  // namespace

bool Season::Holds(std::chrono::year_month_day date) const {
  // Month times 100 plus day orders dates within a year, with no need for day counts: 15 January
  // is 115 and 1 November is 1101.
  const auto key = [](int month, int day) { return month * 100 + day; };
  const int at = key(int(unsigned(date.month())), int(unsigned(date.day())));
  const int first = key(from.month, from.day), last = key(to.month, to.day);
  // Both end days belong to the season. For 11-01..04-30 the first key, 1101, is above the last,
  // 430, so a date counts when it is on either side of the new year: 115 is inside, 701 is not.
  return first <= last ? at >= first && at <= last : at >= first || at <= last;
}

// Gives the first area with the code, or null. The pointer goes into `areas`, so it must not be
// kept past a change to that vector.
const MapArea* StationAreas::Find(std::string_view code) const {
  for (const MapArea& area : areas)
    if (area.code == code) return &area;
  return nullptr;
}

bool Covers(const MapArea& area, double latitude, double longitude) {
  // An area with an edge that is not printed covers no point, since its extent is unknown.
  if (!area.south || !area.north || !area.west || !area.east) return false;
  if (!Within(latitude, *area.south, *area.north)) return false;
  // West greater than east means the area crosses the 180th meridian. From 160E to 115W is 160 to
  // -115: 170 and -150 are inside, 0 is not. Points on an edge count as inside.
  if (*area.west <= *area.east) return Within(longitude, *area.west, *area.east);
  return longitude >= *area.west || longitude <= *area.east;
}

// Turns "0320/1520" into 200 and 920, in the order written and with repeats kept. Parts that hold
// no valid time are passed over without an error; ParseChartLine refuses a field where none is
// left.
std::vector<int> ChartMinutes(std::string_view times) {
  std::vector<int> minutes;
  for (const std::string& part : SplitCodes(times)) {
    if (part.size() < 4) continue;
    int hours = 0, mins = 0;
    if (!TwoDigits(std::string_view(part).substr(0, 2), hours) || !TwoDigits(std::string_view(part).substr(2, 2), mins))
      continue;
    // Only dashes may follow the four digits: "0320--" still counts as 0320, but "0320-1520" is
    // skipped.
    if (part.size() > 4 && part.find_first_not_of('-', 4) != std::string::npos) continue;
    if (hours < 24 && mins < 60) minutes.push_back(hours * 60 + mins);
  }
  return minutes;
}

std::vector<const MapArea*> AreasAt(const StationAreas& station, int minuteOfDay, std::chrono::year_month_day date) {
  std::vector<const MapArea*> found;
  // Skips unknown codes, which Find gives as null, and areas already listed, as when two charts at
  // the same minute share one.
  const auto add = [&found](const MapArea* area) {
    if (area != nullptr && std::find(found.begin(), found.end(), area) == found.end()) found.push_back(area);
  };
  // With no charts there is nothing to tie an area to a time, so the station's areas are returned
  // whatever the minute. A station with charts but none at this minute gets an empty list.
  if (station.charts.empty()) {
    for (const MapArea& area : station.areas) add(&area);
    return found;
  }
  for (const ChartLine& chart : station.charts) {
    const std::vector<int> minutes = ChartMinutes(chart.times);
    if (std::find(minutes.begin(), minutes.end(), minuteOfDay) == minutes.end()) continue;
    const bool marked = chart.product.find(kSeasonalMark) != std::string::npos;
    for (const std::string& code : chart.codes) {
      // Starts with the area the code names; on a marked chart, a seasonal area that replaces this
      // code and is in season on `date` takes its place. With a season of 11-01..04-30, 15 January
      // gives the seasonal area and 1 July the named one. If several are in season, the last
      // listed wins.
      const MapArea* area = station.Find(code);
      if (marked)
        for (const MapArea& seasonal : station.areas)
          if (seasonal.season && seasonal.replaces == code && seasonal.season->Holds(date)) area = &seasonal;
      add(area);
    }
  }
  return found;
}

// Takes the fields in fixed order: code, south, north, west, east, projection, then the optional
// season words and the printed text, which may contain blanks.
AreaLineResult ParseAreaLine(std::string_view value) {
  std::string_view rest = value;
  MapArea area;
  area.code = std::string(NextWord(rest));
  if (area.code.empty()) return {std::nullopt, "area: needs a code, four edges and a projection"};
  static constexpr const char* kEdgeNames[] = {"south", "north", "west", "east"};
  // Must stay in the order of kEdgeNames, with the two latitudes first, as `i < 2` picks the
  // parser.
  std::optional<double>* edges[] = {&area.south, &area.north, &area.west, &area.east};
  for (int i = 0; i < 4; ++i) {
    const std::string_view word = NextWord(rest);
    if (word.empty()) return {std::nullopt, "area " + Quoted(area.code) + " needs four edges and a projection"};
    const bool latitude = i < 2;
    const Edge edge = ParseEdge(word, latitude);
    if (!edge.error.empty())
      return {std::nullopt, "area " + Quoted(area.code) + ": " + kEdgeNames[i] + " edge: " + edge.error +
                                " (a " + (latitude ? "latitude" : "longitude") + ", or - when not printed)"};
    *edges[i] = edge.degrees;
  }
  // Only south and north are compared; west greater than east is allowed, being how an area across
  // the 180th meridian is written.
  if (area.south && area.north && *area.south > *area.north)
    return {std::nullopt, "area " + Quoted(area.code) + ": its south edge is north of its north edge"};
  area.projection = std::string(NextWord(rest));
  if (area.projection.empty()) return {std::nullopt, "area " + Quoted(area.code) + " needs a projection (- when not printed)"};
  for (;;) {
    // Remembers the text before each word, because the first word that is neither option opens the
    // printed text and has to be put back. The two options may come in either order. At the end of
    // the line the empty word also ends the loop.
    std::string_view before = rest;
    const std::string_view word = NextWord(rest);
    if (word.substr(0, kSeasonWord.size()) == kSeasonWord) {
      area.season = ParseSeason(word.substr(kSeasonWord.size()));
      if (!area.season)
        return {std::nullopt, "area " + Quoted(area.code) + ": " + Quoted(word) + " is no season=MM-DD..MM-DD"};
    } else if (word.substr(0, kReplacesWord.size()) == kReplacesWord) {
      area.replaces = std::string(word.substr(kReplacesWord.size()));
    } else {
      rest = before;
      break;
    }
  }
  // Refuses either option without the other; "replaces=" with nothing after it counts as absent.
  if (area.season.has_value() != !area.replaces.empty())
    return {std::nullopt, "area " + Quoted(area.code) + ": season= and replaces= go together"};
  area.printed = std::string(Stripped(rest));
  if (area.printed.empty()) return {std::nullopt, "area " + Quoted(area.code) + " needs its printed text"};
  return {std::move(area), {}};
}

ChartLineResult ParseChartLine(std::string_view value) {
  std::string_view rest = value;
  ChartLine chart;
  chart.times = std::string(NextWord(rest));
  const std::string_view codes = NextWord(rest);
  // What is left after two words, inner blanks included, together with any seasonal mark that
  // AreasAt looks for.
  chart.product = std::string(rest);
  if (codes.empty() || chart.product.empty()) return {std::nullopt, "chart: needs a time, an area code and a product"};
  if (ChartMinutes(chart.times).empty()) return {std::nullopt, "chart: " + Quoted(chart.times) + " holds no HHMM time"};
  chart.codes = SplitCodes(codes);
  if (std::any_of(chart.codes.begin(), chart.codes.end(), [](const std::string& c) { return c.empty(); }))
    return {std::nullopt, "chart: " + Quoted(codes) + " is no area code"};
  return {std::move(chart), {}};
}

// Each finding carries the index of the area or chart it concerns, or -1, which ParseMapAreas
// turns into a line number. Lookups cover the whole station, so it should be complete before this
// is called.
std::vector<AreaFinding> CheckStationAreas(const StationAreas& station) {
  std::vector<AreaFinding> findings;
  std::set<std::string> codes;
  for (std::size_t i = 0; i < station.areas.size(); ++i) {
    const MapArea& area = station.areas[i];
    // A repeated code is a fault because Find would only ever reach the first of the two.
    if (!codes.insert(area.code).second)
      findings.push_back({"a second area " + Quoted(area.code) + " for " + Quoted(station.station), false, int(i)});
    if (area.season && station.Find(area.replaces) == nullptr)
      findings.push_back({"area " + Quoted(area.code) + " replaces area " + Quoted(area.replaces) + ", which " +
                              Quoted(station.station) + " does not have",
                          false, int(i)});
  }
  for (std::size_t i = 0; i < station.charts.size(); ++i)
    for (const std::string& code : station.charts[i].codes)
      if (station.Find(code) == nullptr)
        findings.push_back({"unknown area code " + Quoted(code) + " for " + Quoted(station.station), false, -1, int(i)});
  return findings;
}

std::vector<AreaFinding> UnmatchedTimes(const StationAreas& station, const std::vector<int>& scheduleMinutes) {
  std::vector<AreaFinding> findings;
  // Without charts AreasAt does not go by time, so no time can lack an area.
  if (station.charts.empty()) return findings;
  std::set<int> charted;
  for (const ChartLine& chart : station.charts)
    for (int minute : ChartMinutes(chart.times)) charted.insert(minute);
  std::set<int> told;
  for (int minute : scheduleMinutes) {
    // The insert into `told` fails for a minute already reported, so a time that recurs in the
    // schedule gives one warning.
    if (charted.count(minute) || !told.insert(minute).second) continue;
    // Expects a minute of the day, 0 to 1439. For 920 the digits are 920/600 = 1, 15 % 10 = 5,
    // 20/10 = 2 and 0, making "1520".
    const char hhmm[] = {char('0' + minute / 600), char('0' + minute / 60 % 10), char('0' + minute % 60 / 10),
                         char('0' + minute % 10)};
    findings.push_back({"no chart line holds " + Quoted(station.station) + "'s time " + std::string(hhmm, 4) +
                            ": its charts then have no map area",
                        true});
  }
  return findings;
}

std::string MapAreasText(const std::vector<StationAreas>& stations) {
  std::string text = std::string(kMapAreasHeader) + "\n";
  const auto line = [&text](std::string_view key, std::string_view value) {
    text += key;
    text += ": ";
    text += value;
    text += '\n';
  };
  for (const StationAreas& s : stations) {
    text += '\n';
    line(kStationKey, s.station);
    // Left out when empty, because ParseMapAreas refuses the key without a name.
    if (!s.sourceName.empty()) line(kSourceNameKey, s.sourceName);
    if (!s.areas.empty() || !s.source.empty()) line(kAreasKey, s.source);
    for (const MapArea& a : s.areas) {
      std::string value = a.code + " " + EdgeText(a.south, true) + " " + EdgeText(a.north, true) + " " +
                          EdgeText(a.west, false) + " " + EdgeText(a.east, false) + " " + a.projection;
      // The season words have to stand between projection and printed text, the one place
      // ParseAreaLine looks for them.
      if (a.season)
        value += " " + std::string(kSeasonWord) + MonthDayText(a.season->from) + ".." + MonthDayText(a.season->to) +
                 " " + std::string(kReplacesWord) + a.replaces;
      line(kAreaKey, value + " " + a.printed);
    }
    for (const ChartLine& c : s.charts) line(kChartKey, c.times + " " + JoinCodes(c.codes) + " " + c.product);
  }
  return text;
}

MapAreasFile ParseMapAreas(std::string_view text, std::string_view fileName) {
  MapAreasFile file;
  // Stations read so far are dropped, so a faulty file never yields part of its contents. The
  // message is kept both bare and with file name and line.
  const auto fail = [&](int n, const std::string& message) {
    file.stations.clear();
    file.line = n;
    file.fault = message;
    file.error = std::string(fileName) + " line " + std::to_string(n) + ": " + message;
    return file;
  };
  int n = 0;
  bool headerSeen = false;
  // Each station's source lines, for the findings on the station as a whole.
  struct Lines {
    int station = 0;
    std::vector<int> areas, charts;
  };
  // Grows in step with file.stations, and its inner lists with each station's areas and charts, so
  // one index serves both. A push to one without the other would report wrong lines.
  std::vector<Lines> lines;
  while (!text.empty()) {
    // The last line may lack its LF: `end` is then the size of the text, and the second min keeps
    // remove_prefix within bounds.
    const std::size_t end = std::min(text.find('\n'), text.size());
    const std::string_view raw = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    ++n;
    // The header has to be the very first line; blank and # lines are skipped only after it.
    if (!headerSeen) {
      if (Stripped(raw) != kMapAreasHeader) return fail(n, "not a map areas file (no " + Quoted(kMapAreasHeader) + ")");
      headerSeen = true;
      continue;
    }
    const std::string_view line = Stripped(raw);
    if (line.empty() || line.front() == '#') continue;
    // The first colon splits the line, so a value may contain more of them.
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return fail(n, "expected \"key: value\"");
    const std::string_view key = line.substr(0, colon), value = Stripped(line.substr(colon + 1));
    if (key == kStationKey) {
      if (value.empty()) return fail(n, "station: needs a name");
      file.stations.push_back({std::string(value), {}, {}, {}, {}});
      lines.push_back({n, {}, {}});
      continue;
    }
    // Checked before back() is called, which needs at least one station.
    if (file.stations.empty()) return fail(n, Quoted(key) + " before the first station: line");
    StationAreas& station = file.stations.back();
    if (key == kAreasKey) {
      station.source = std::string(value);
    } else if (key == kSourceNameKey) {
      if (value.empty()) return fail(n, "source-name: needs a name");
      station.sourceName = std::string(value);
    } else if (key == kAreaKey) {
      AreaLineResult area = ParseAreaLine(value);
      if (!area.area) return fail(n, area.error);
      station.areas.push_back(std::move(*area.area));
      lines.back().areas.push_back(n);
    } else if (key == kChartKey) {
      ChartLineResult chart = ParseChartLine(value);
      if (!chart.chart) return fail(n, chart.error);
      station.charts.push_back(std::move(*chart.chart));
      lines.back().charts.push_back(n);
    } else {
      return fail(n, "unknown key " + Quoted(key));
    }
  }
  // Empty text never enters the loop, so the absent header is reported here.
  if (!headerSeen) return fail(1, "not a map areas file (empty)");
  for (std::size_t i = 0; i < file.stations.size(); ++i)
    for (const AreaFinding& f : CheckStationAreas(file.stations[i])) {
      // Warnings do not make the file unusable; the first finding that is not one does.
      if (f.warning) continue;
      const int at = f.area >= 0 ? lines[i].areas[std::size_t(f.area)]
                     : f.chart >= 0 ? lines[i].charts[std::size_t(f.chart)]
                                    : lines[i].station;
      return fail(at, f.message);
    }
  return file;
}

std::string MapAreasPath(std::string_view dataPath) {
  const std::size_t slash = dataPath.rfind('/');
  const std::string folder = slash == std::string_view::npos ? std::string() : std::string(dataPath.substr(0, slash + 1));
  return folder + kMapAreasFileName;
}

MapAreasFile LoadMapAreas(const std::string& dataPath) {
  const std::string path = MapAreasPath(dataPath);
  const FileRead read = ReadRegularFile(path, kMaxDataFileBytes);
  if (!read.bytes) {
    MapAreasFile none;
    // A missing file gives no stations and no error, so map areas are optional; one that exists
    // but cannot be read sets the error.
    if (!read.missing) none.error = path + ": cannot be read: " + read.error;
    return none;
  }
  return ParseMapAreas(*read.bytes, path);
}

}  // namespace talvo
