/*
 * Parses the station source text into a StationSource and derives from it the lines and records of
 * the files built from it. Parser goes through the text once, collecting errors with their line
 * numbers instead of stopping, and closes a station's block when the next one begins or the text
 * ends. The functions at the end take the parsed source: the data file's station lines and the
 * frequency facts share one sorted row list, so they match by position, while detail blocks,
 * addresses and map areas keep the order of the source. They do not check their input again, so
 * the errors should be looked at first.
 */
#include "tools/talvo-dat/station_source.h"

#include <algorithm>
#include <map>
#include <set>

#include "data/map_areas.h"
#include "data/station_rules.h"
#include "data/tables.h"
#include "data/text_fields.h"
#include "schedule/schedule.h"
#include "ui/utf8.h"

namespace talvo::source {

namespace {

// The end marker sorts after every real line in each listing order: by
// frequency, by country, by station name and by callsign.
constexpr std::string_view kMarkerName = "~~ END OF LIST ~~";
// One tenth below the 99999.9 of the end marker, so that no real frequency can sort level with it
// or after it.
constexpr double kHighestQrg = 99999.8;

// The banner is centred on column 41 of the banner bar with a blank each side:
// at most 73 characters keep it inside the bar's frame (columns 3-78).
constexpr std::size_t kBannerWidth = 73;
constexpr std::size_t kCaptionWidth = 44;
constexpr std::size_t kNameWidth = 25;
constexpr std::size_t kCallsignWidth = 5;
constexpr std::size_t kTxTimeWidth = 10;
// Wider than the 3 columns StationLine pads to: the field ends the line, so a longer value runs on
// to the right without moving another field.
constexpr std::size_t kRpmIocWidth = 7;

// Pads but never cuts: a text longer than its width would push the later columns of a station line
// to the right. The parser's width errors are what keep the columns fixed.
std::string Padded(std::string_view text, std::size_t width) {
  std::string s(text);
  if (s.size() < width) s.resize(width, ' ');
  return s;
}

std::string RightAligned(std::string_view text, std::size_t width) {
  std::string s(text);
  if (s.size() < width) s.insert(0, width - s.size(), ' ');
  return s;
}

bool AllDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool SevenBitPrintable(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c >= 32 && c < 127; });
}

// The map areas' printed texts keep the source's degree signs and primes.
bool PrintableUtf8(std::string_view s) {
  while (!s.empty()) {
    const utf8::Decoded d = utf8::DecodeFront(s);
    // Besides broken sequences this refuses the control codes below 32, 127, and the second
    // control range from 0x80 to 0x9F, which is valid UTF-8 but does not print.
    if (d.status != utf8::Status::Ok || d.code < 32 || d.code == 127 || (d.code >= 0x80 && d.code < 0xA0)) return false;
    s.remove_prefix(d.length);
  }
  return true;
}

std::string Quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

// Blank-separated words; `rest` gets what follows the first `count` words.
std::vector<std::string> Words(std::string_view text, std::size_t count, std::string& rest) {
  std::vector<std::string> words;
  std::size_t i = 0;
  // Stops early when the words run out, so a caller sees too few words by the size of the result.
  // With count 2, "A  B C d" gives A and B and leaves "C d" in rest, its inner blanks untouched.
  while (words.size() < count) {
    i = text.find_first_not_of(" \t", i);
    if (i == std::string_view::npos) break;
    const std::size_t end = std::min(text.find_first_of(" \t", i), text.size());
    words.emplace_back(text.substr(i, end - i));
    i = end;
  }
  rest = i == std::string_view::npos || i >= text.size() ? std::string() : std::string(WithoutWhiteSpace(text.substr(i)));
  return words;
}

class Parser {
 public:
  explicit Parser(std::vector<SourceError>& errors) : errors_(errors) {}

  StationSource Parse(std::string_view text) {
    int number = 0;
    std::size_t start = 0;
    while (start < text.size()) {
      const std::size_t end = std::min(text.find('\n', start), text.size());
      ++number;
      Line(number, text.substr(start, end - start));
      start = end + 1;
    }
    // No further station: line comes to close the last block, so it is closed here, before the
    // checks on the whole source.
    EndStation();
    if (!bannerLine_) Error(0, "no banner: line");
    if (!captionLine_) Error(0, "no caption: line");
    if (out_.stations.empty()) Error(0, "no station");
    std::stable_sort(errors_.begin(), errors_.end(),
                     [](const SourceError& a, const SourceError& b) { return a.line < b.line; });
    return out_;
  }

 private:
  void Error(int line, std::string message) { errors_.push_back({line, std::move(message)}); }

  void Line(int n, std::string_view raw) {
    const std::string line(WithoutWhiteSpace(raw));
    if (line.empty() || line[0] == '#') return;
    const std::size_t colon = line.find(':');
    const std::string key = colon == std::string::npos ? std::string() : line.substr(0, colon);
    // The key is needed before the characters can be judged, since map lines may hold UTF-8 and
    // the others only 7-bit text. A line without a colon has an empty key and falls under the
    // stricter rule.
    const bool mapLine = key == kAreaKey || key == kChartKey || key == kAreasKey;
    if (mapLine ? !PrintableUtf8(line) : !SevenBitPrintable(line))
      return Error(n, mapLine ? "only printable UTF-8 characters may be used" : "only printable 7-bit characters may be used");
    if (colon == std::string::npos) return Error(n, "expected \"key: value\"");
    const std::string value(WithoutWhiteSpace(std::string_view(line).substr(colon + 1)));

    if (key == "banner" || key == "caption") return Trailer(n, key, value);
    if (key == "station") return BeginStation(n, value);
    if (station_ == nullptr) return Error(n, Quoted(key) + " before the first station: line");
    // Frequency, area and chart lines are taken before the test for repeated keys below, because a
    // station may have many of each.
    if (key == "freq") return Frequency(n, value);
    if (key == kAreaKey) return Area(n, value);
    if (key == kChartKey) return Chart(n, value);

    // The key is noted even when its value turns out empty or wrong, so EndStation does not also
    // report the line as absent.
    if (!seen_.insert(key).second) return Error(n, "a second " + key + ": line for " + Quoted(station_->name));
    if (value.empty()) return Error(n, key + ": needs a value (\"-\" when not known)");
    if (key == kSourceNameKey)
      station_->sourceName = value;
    else if (key == "itu")
      Country(n, value);
    else if (key == "source")
      station_->source = value;
    else if (key == "address")
      station_->address = value;
    else if (key == "marker")
      Marker(n, value);
    else if (key == "ceased")
      Ceased(n, value);
    else if (key == "as-of")
      AsOf(n, value);
    else if (key == kAreasKey)
      station_->areasLine = n, station_->areas.source = value;
    else if (const auto k = std::find_if(kProducts.begin(), kProducts.end(),
                                          [&](const ProductNames& product) { return product.source == key; });
             k != kProducts.end())
      station_->schedules[std::size_t(k - kProducts.begin())] = value;
    else
      Error(n, "unknown key " + Quoted(key));
  }

  void Trailer(int n, const std::string& key, std::string value) {
    if (station_ != nullptr) return Error(n, key + ": must come before the first station");
    // Line numbers start at 1, so 0 stands for "not seen yet"; Parse relies on this at the end.
    int& seen = key == "banner" ? bannerLine_ : captionLine_;
    if (seen) return Error(n, "a second " + key + ": line");
    seen = n;
    // Quotes let a text keep blanks at its ends, which the trimming of the value would take off.
    // They come off before the width is measured.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    const std::size_t width = key == "banner" ? kBannerWidth : kCaptionWidth;
    if (value.size() > width)
      Error(n, key + " has " + std::to_string(value.size()) + " characters; at most " + std::to_string(width) + " fit");
    (key == "banner" ? out_.banner : out_.caption) = value;
  }

  void BeginStation(int n, const std::string& name) {
    // Must come first: it reads seen_ for the old block, which is cleared below, and it drops
    // station_, which push_back could leave pointing at freed memory when the vector grows.
    EndStation();
    out_.stations.push_back({});
    station_ = &out_.stations.back();
    station_->line = n;
    station_->name = name;
    seen_.clear();
    // A name with an error is kept and its block parsed on, so that the errors of its other lines
    // are reported in the same run.
    if (name.empty())
      Error(n, "station: needs a name");
    else if (name.size() > kNameWidth)
      Error(n, "station name " + Quoted(name) + " has " + std::to_string(name.size()) + " characters; at most 25 fit");
    else if (!names_.insert(name).second)
      Error(n, "a second station named " + Quoted(name));
  }

  // What a finished block lacks.
  void EndStation() {
    // Does nothing when no block is open, as before the first station.
    if (station_ == nullptr) return;
    Station& s = *station_;
    const int n = s.line;
    const std::string who = "station " + Quoted(s.name);
    for (const char* key : {"itu", "source", "address"})
      if (!seen_.count(key)) Error(n, who + " has no " + key + ": line");
    std::vector<std::string> missing;
    int schedules = 0;
    for (const ProductNames& product : kProducts) {
      if (seen_.count(std::string(product.source)))
        ++schedules;
      else
        missing.emplace_back(product.source);
    }
    if (!s.marker.empty() && schedules > 0)
      Error(n, who + " has a marker and schedules; give one or the other");
    else if (s.marker.empty() && schedules < kProductCount)
      Error(n, who + " has no " + missing.front() + ": line (give all seven schedules, or a marker)");
    if (s.frequencies.empty())
      Error(n, who + " has no freq: line; a station known by name only is left out");
    // The station's newest source dates it, unless it says otherwise.
    std::string newest = s.ceased == kUnknownDate ? std::string() : s.ceased;
    // Two things happen to each frequency: its date counts towards the newest, and if the station
    // has ceased, a frequency still marked as on becomes ended with the station's date. The date
    // must be read before it is overwritten. Dates start with the year and have fixed-width parts,
    // so comparing them as text gives time order: "2023-11" comes before "2024", and "2024" before
    // "2024-05".
    for (FrequencyRow& f : s.frequencies) {
      if (f.statusDate != kUnknownDate) newest = std::max(newest, f.statusDate);
      if (s.ceased != kUnknownDate && f.status == FrequencyStatus::kOn) {
        f.status = FrequencyStatus::kEnded;
        f.statusDate = s.ceased;
      }
    }
    // An as-of: line wins even if it gives the unknown date; seen_ is asked, not the value.
    if (!seen_.count("as-of") && !newest.empty()) s.asOf = newest;
    CheckAreas(s);
    station_ = nullptr;
  }

  void Area(int n, const std::string& value) {
    AreaLineResult area = ParseAreaLine(value);
    if (!area.area) return Error(n, area.error);
    // The area and its line number are added together and only on success, so that areaLines[i]
    // belongs to areas[i]. CheckAreas depends on this, and the chart lines are kept in the same
    // way.
    station_->areas.areas.push_back(std::move(*area.area));
    station_->areaLines.push_back(n);
  }

  void Chart(int n, const std::string& value) {
    ChartLineResult chart = ParseChartLine(value);
    if (!chart.chart) return Error(n, chart.error);
    station_->areas.charts.push_back(std::move(*chart.chart));
    station_->chartLines.push_back(n);
  }

  void CheckAreas(Station& s) {
    // Done when the block closes because the name line can come after the area and chart lines.
    s.areas.station = s.name;
    s.areas.sourceName = s.sourceName;
    const bool any = !s.areas.areas.empty() || !s.areas.charts.empty();
    if (any && s.areasLine == 0) Error(s.line, "station " + Quoted(s.name) + " has map areas but no areas: line naming their source");
    if (!s.areas.charts.empty() && s.areas.areas.empty())
      Error(s.chartLines.front(), "station " + Quoted(s.name) + " has chart: lines but no area: line");
    for (const AreaFinding& f : CheckStationAreas(s.areas)) {
      // A finding names an area or a chart by its index, negative when it does not apply, and is
      // reported on the line that gave it; one about neither goes to the station's first line.
      const int at = f.area >= 0 ? s.areaLines[std::size_t(f.area)] : f.chart >= 0 ? s.chartLines[std::size_t(f.chart)] : s.line;
      Error(at, f.message);
    }
  }

  void Country(int n, const std::string& code) {
    station_->itu = code;
    // The code is padded to the three columns the table is searched by, and a result of 0 means
    // not found. The length is tested first, since padding does not shorten a longer code.
    if (code.size() > 3 || FindCountry(Padded(code, 3)) == 0)
      Error(n, "ITU code " + Quoted(code) + " is not in the country list");
  }

  void Marker(int n, const std::string& marker) {
    station_->marker = marker;
    if (!IsScheduleMarker(marker))
      Error(n, "marker " + Quoted(marker) + " is not one of # * & ! %");
  }

  void Ceased(int n, const std::string& date) {
    if (!IsFactsDate(date) || date == kUnknownDate)
      return Error(n, "ceased: " + Quoted(date) + " is not a date YYYY, YYYY-MM or YYYY-MM-DD");
    station_->ceased = date;
  }

  void AsOf(int n, const std::string& date) {
    if (!IsFactsDate(date)) return Error(n, "as-of: " + Quoted(date) + " is not a date YYYY, YYYY-MM, YYYY-MM-DD or -");
    station_->asOf = date;
  }

  // The key=value words that may end a freq: line, taken off its source.
  void RowWords(int n, FrequencyRow& row) {
    std::set<std::string> given;
    for (;;) {
      const std::size_t blank = row.source.find_last_of(" \t");
      const std::string word = row.source.substr(blank == std::string::npos ? 0 : blank + 1);
      const std::size_t equals = word.find('=');
      const std::string key = word.substr(0, equals), value = equals == std::string::npos ? "" : word.substr(equals + 1);
      if (equals == std::string::npos || (key != "on" && key != "ended" && key != "sideband" && key != "ref")) return;
      row.source = std::string(WithoutWhiteSpace(std::string_view(row.source).substr(0, blank == std::string::npos ? 0 : blank)));
      // The words on= and ended= share one slot because both set the status. As the reading goes
      // right to left, the rightmost is kept and the one before it is reported.
      const std::string slot = key == "ended" ? "on" : key;
      if (!given.insert(slot).second) {
        Error(n, key == "on" || key == "ended" ? "a freq: line takes one of on= and ended=" : "a second " + key + "=");
        continue;
      }
      if (key == "on" || key == "ended") {
        if (!IsFactsDate(value) || value == kUnknownDate)
          Error(n, key + "=" + value + ": " + Quoted(value) + " is not a date YYYY, YYYY-MM or YYYY-MM-DD");
        row.status = key == "ended" ? FrequencyStatus::kEnded : FrequencyStatus::kOn;
        row.statusDate = value;
      } else if (key == "sideband") {
        if (value != SidebandText(Sideband::kUsb) && value != SidebandText(Sideband::kLsb))
          Error(n, "sideband=" + value + ": it is USB or LSB");
        row.sideband = value == SidebandText(Sideband::kLsb) ? Sideband::kLsb : Sideband::kUsb;
      } else {
        if (value != "carrier" && value != "dial") Error(n, "ref=" + value + ": it is carrier or dial");
        row.reference = value == "dial" ? Reference::kDial : Reference::kCarrier;
      }
    }
  }

  void Frequency(int n, const std::string& value) {
    FrequencyRow row;
    row.line = n;
    const std::vector<std::string> w = Words(value, 5, row.source);
    // With fewer than five words there is no source to take words off, and the line is refused
    // below.
    if (w.size() == 5) RowWords(n, row);
    // The source is tested after RowWords, so a line whose sixth and last word is "on=2023" is
    // refused for lacking a source. Such a line adds no row, whereas one with a field too wide is
    // reported and still added.
    if (w.size() < 5 || row.source.empty())
      return Error(n, "freq: needs callsign, kHz, TX-time, kW, Rpm/IOC and the row's source");
    row.callsign = w[0], row.qrg = w[1], row.txTime = w[2], row.power = w[3], row.rpmIoc = w[4];
    if (row.callsign.size() > kCallsignWidth)
      Error(n, "callsign " + Quoted(row.callsign) + " has " + std::to_string(row.callsign.size()) +
                   " characters; at most 5 fit");
    QrgOf(n, row.qrg);
    if (row.txTime.size() > kTxTimeWidth)
      Error(n, "TX-time " + Quoted(row.txTime) + " has " + std::to_string(row.txTime.size()) +
                   " characters; at most 10 fit (write \"-\" when the times do not fit)");
    if (row.power != "-" && !(AllDigits(row.power) && row.power.size() <= 2))
      Error(n, "power " + Quoted(row.power) + " is not a number of kW below 100 or \"-\"");
    if (row.rpmIoc.size() > kRpmIocWidth)
      Error(n, "Rpm/IOC " + Quoted(row.rpmIoc) + " has " + std::to_string(row.rpmIoc.size()) +
                   " characters; at most 7 fit");
    station_->frequencies.push_back(row);
  }

  void QrgOf(int n, const std::string& qrg) {
    const std::size_t point = qrg.find('.');
    const std::string whole = qrg.substr(0, point);
    const std::string fraction = point == std::string::npos ? "" : qrg.substr(point + 1);
    if (!AllDigits(whole) || (point != std::string::npos && !AllDigits(fraction)))
      return Error(n, "frequency " + Quoted(qrg) + " is not a number of kHz");
    if (fraction.size() > 3) return Error(n, "frequency " + Quoted(qrg) + " has more than three decimals");
    // The value is judged as the station line will show it, after rounding: 99999.849 becomes
    // 99999.8 and passes, 99999.85 becomes 99999.9 and is refused.
    if (std::stod(StationLineQrg(qrg)) > kHighestQrg) Error(n, "frequency " + Quoted(qrg) + " is above 99999.8 kHz");
  }

  std::vector<SourceError>& errors_;
  StationSource out_;
  // Points into out_.stations, and is null outside a block.
  Station* station_ = nullptr;
  std::set<std::string> seen_;   // keys of the current block
  std::set<std::string> names_;  // station names so far
  int bannerLine_ = 0, captionLine_ = 0;
};

// What the TX-time field shows: the times, or that the frequency is no longer
// on the air.
std::string TxTimeShown(const Station& s, const FrequencyRow& f) {
  // A ceased station outranks the status of the single frequency, so its rows read "off" and the
  // year, even for a frequency that ended earlier.
  if (s.ceased != kUnknownDate) return "off " + std::to_string(YearOf(s.ceased));
  if (f.status == FrequencyStatus::kEnded) return "ended " + std::to_string(YearOf(f.statusDate));
  return f.txTime;
}

std::string StationLine(const Station& s, const FrequencyRow& f) {
  // Columns counted from 0: name 0-24, country 25-27, callsign 28-32, QRG 33-39, time 40-49, power
  // 50-51, then Rpm/IOC from 52. SortedRows cuts its keys at these places, so the two must change
  // together.
  return Padded(s.name, kNameWidth) + Padded(s.itu, 3) + Padded(f.callsign, kCallsignWidth) +
         StationLineQrg(f.qrg) + Padded(TxTimeShown(s, f), kTxTimeWidth) + RightAligned(f.power, 2) +
         RightAligned(f.rpmIoc, 3);
}

// The pointers lead into the StationSource the rows were made from, so the rows must not outlive
// it or a change to its vectors.
struct Row {
  std::string line;
  const Station* station;
  const FrequencyRow* frequency;
};

// Frequency order as the keyed sort gives it: QRG, then the station name;
// the whole line keeps ties in a fixed order.
std::vector<Row> SortedRows(const StationSource& source) {
  std::vector<Row> rows;
  for (const Station& s : source.stations)
    for (const FrequencyRow& f : s.frequencies) rows.push_back({StationLine(s, f), &s, &f});
  std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
    // Comparing the QRG as text gives number order because it is right-aligned with one decimal,
    // and a blank sorts before a digit: " 3855.0" comes before "13882.5".
    const auto ka = std::make_pair(a.line.substr(33, 7), a.line.substr(0, 25));
    const auto kb = std::make_pair(b.line.substr(33, 7), b.line.substr(0, 25));
    return ka != kb ? ka < kb : a.line < b.line;
  });
  return rows;
}

}  // namespace

StationSource ParseStationSource(std::string_view text, std::vector<SourceError>& errors) {
  Parser parser(errors);
  return parser.Parse(text);
}

std::string StationLineQrg(std::string_view kiloHertz) {
  const int64_t hertz = KiloHertzToHertz(kiloHertz);
  // A text that does not convert goes through unrounded, padded to the same width, so the line
  // keeps its shape.
  if (hertz < 0) return RightAligned(kiloHertz, 7);
  // For 3855.25 kHz this is (3855250 + 50) / 100 = 38553, shown as " 3855.3".
  const int64_t tenths = (hertz + 50) / 100;  // half a tenth rounds up
  return RightAligned(std::to_string(tenths / 10) + "." + std::to_string(tenths % 10), 7);
}

std::vector<std::string> DataFileLines(const StationSource& source) {
  std::vector<std::string> lines;
  for (const Row& row : SortedRows(source)) lines.push_back(row.line);
  // The same columns as StationLine gives, filled with values that sort last: the tilde is the
  // highest printable 7-bit character.
  lines.push_back(Padded(kMarkerName, kNameWidth) + "ZZZ" + "~~~~~" + "99999.9" + Padded("-", kTxTimeWidth) + " -" +
                  "---");
  lines.push_back(source.banner);
  lines.push_back(source.caption);
  for (const Station& s : source.stations) {
    lines.push_back(s.name);
    for (std::size_t j = 0; j < kProducts.size(); ++j)
      lines.push_back(s.marker.empty() ? s.schedules[j] : j == 0 ? s.marker : "-");
    lines.push_back(SourceLineAsOf(s.source, s.asOf));
    lines.push_back(s.itu);
  }
  return lines;
}

std::vector<FrequencyFacts> FrequencyFactsOf(const StationSource& source) {
  std::vector<FrequencyFacts> facts;
  // Sorted exactly as in DataFileLines, so fact number i describes station line number i; a
  // different order in either would attach facts to the wrong frequencies.
  for (const Row& row : SortedRows(source)) {
    const FrequencyRow& f = *row.frequency;
    FrequencyFacts out = DefaultFacts(row.line);
    out.reference = f.reference;
    out.sideband = f.sideband;
    out.status = f.status;
    out.statusDate = f.statusDate;
    out.asOf = row.station->asOf;
    out.source = f.source;
    // Kept only when the line's single decimal loses something: 3855.25 shows as 3855.3, so the
    // exact text is stored, while 3855.0 needs nothing.
    if (KiloHertzToHertz(f.qrg) != KiloHertzToHertz(out.qrg)) out.kiloHertz = f.qrg;
    facts.push_back(std::move(out));
  }
  return facts;
}

std::vector<StationAreas> MapAreasOf(const StationSource& source) {
  std::vector<StationAreas> areas;
  for (const Station& s : source.stations)
    if (!s.areas.areas.empty() || !s.sourceName.empty()) areas.push_back(s.areas);
  return areas;
}

std::vector<SourceError> UnmatchedChartTimes(const StationSource& source) {
  std::vector<SourceError> warnings;
  for (const Station& s : source.stations) {
    // A station with a marker has no schedule times to compare.
    if (!s.marker.empty()) continue;
    std::vector<int> minutes;
    for (const std::string& field : s.schedules)
      for (int minute : schedule::ParseScheduleField(field).minutes) minutes.push_back(minute);
    for (const AreaFinding& f : UnmatchedTimes(s.areas, minutes)) warnings.push_back({s.areasLine, f.message});
  }
  return warnings;
}

std::vector<std::string> AddressFileLines(const StationSource& source) {
  std::vector<std::string> lines;
  // Source order, as in the detail blocks of DataFileLines, so the names of the two files agree
  // one by one.
  for (const Station& s : source.stations) {
    lines.push_back(s.name);
    lines.push_back(s.address.empty() ? "-" : s.address);
  }
  return lines;
}

TableSizes SizesOf(const StationSource& source) {
  int rows = 0;
  for (const Station& s : source.stations) rows += int(s.frequencies.size());
  // One more than the frequencies, for the end marker: 252 frequencies and 86 stations give 253
  // and 86.
  return TableSizes{int16_t(rows + 1), int16_t(source.stations.size())};
}

}  // namespace talvo::source
