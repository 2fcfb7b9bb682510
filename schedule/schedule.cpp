/*
 * Turns the stations' text fields into times and finds the broadcasts around an instant. The
 * Schedule constructor parses the product times and TX-time windows once into parsed_, whose
 * entries match stations_ by index. Around then lays these daily minutes over the calendar days it
 * needs, derives each broadcast's end from the station's next start, and attaches frequencies and
 * map areas before filtering and sorting. Clock times are UTC minutes of the day; ParseInstant,
 * IsoText and ClockText convert between instants and text.
 */
#include "schedule/schedule.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "data/station_names.h"
#include "data/text_fields.h"

namespace talvo::schedule {

namespace {

using std::chrono::minutes;

// An empty text is not digits, so what passes can go to Number.
bool IsDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Expects digits only, and few enough for an int; there is no check here.
int Number(std::string_view digits) {
  int n = 0;
  for (char c : digits) n = n * 10 + (c - '0');
  return n;
}

// "HHMM" as minutes of the day; `end` also takes 2400.
std::optional<int> ClockMinutes(std::string_view text, bool end = false) {
  // "0630" gives 390. "2400" gives kMinutesPerDay when `end` is set, so a window can reach past
  // the last minute of the day; as a start it is refused.
  if (text.size() != 4 || !IsDigits(text)) return std::nullopt;
  const int hours = Number(text.substr(0, 2)), mins = Number(text.substr(2));
  if (end && hours == 24 && mins == 0) return kMinutesPerDay;
  if (hours > 23 || mins > 59) return std::nullopt;
  return hours * 60 + mins;
}

// Drops blanks, hyphens and underscores and raises the case, so "sea-state" and "Sea State" both
// become "SEASTATE".
std::string Folded(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == ' ' || c == '-' || c == '_') continue;
    out += char(std::toupper(static_cast<unsigned char>(c)));
  }
  return out;
}

// The casts matter: tolower on a negative char, as in non-ASCII text, is undefined.
bool StartsWithFolded(std::string_view text, std::string_view prefix) {
  if (prefix.size() > text.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
      return false;
  return true;
}

bool SameFolded(std::string_view a, std::string_view b) { return a.size() == b.size() && StartsWithFolded(a, b); }

// floor goes to the earlier day even before 1970, which keeps MinuteOfDay from 0 to 1439.
Instant DayStart(Instant t) { return std::chrono::floor<std::chrono::days>(t); }

int MinuteOfDay(Instant t) { return int((t - DayStart(t)).count()); }

}  // namespace

// The row number in kProducts becomes the Product, so the table and the enum must stay in the same
// order. The first match wins.
std::optional<Product> ProductNamed(std::string_view name) {
  const std::string wanted = Folded(name);
  // The station screen's labels, and the station source's names (500-anal, sea-state, ...).
  for (int i = 0; i < kProductCount; ++i)
    if (Folded(kProducts[std::size_t(i)].label) == wanted || Folded(kProducts[std::size_t(i)].source) == wanted)
      return Product(i);
  return std::nullopt;
}

std::string KhzText(Hertz hz) { return HertzToKiloHertz(hz); }

// A result below zero from KiloHertzToHertz is taken as text that is no frequency.
std::optional<Hertz> ParseKhz(std::string_view text) {
  const int64_t hz = KiloHertzToHertz(WithoutBlanks(text));
  if (hz < 0) return std::nullopt;
  return hz;
}

// "0600-2400" becomes the span 360 to 1440 and "ended 2007" becomes Off. The words are matched
// with their case; whatever fits no form is Unknown.
TxWindow ParseTxTime(std::string_view field) {
  field = WithoutBlanks(field);
  if (field == "ALL") return {TxWindow::Kind::Always};
  for (std::string_view word : {std::string_view("ended "), std::string_view("off ")})
    if (field.starts_with(word) && field.size() == word.size() + 4 && IsDigits(field.substr(word.size())))
      return {TxWindow::Kind::Off};
  if (field.size() == 9 && field[4] == '-') {
    const auto from = ClockMinutes(field.substr(0, 4)), to = ClockMinutes(field.substr(5), true);
    if (from && to) return {TxWindow::Kind::Span, *from, *to};
  }
  return {TxWindow::Kind::Unknown};
}

// Unknown counts as sending, so a field that cannot be read does not hide its frequency. A span
// includes its start but not its end: 2200-0400 covers 23:00 by the first comparison and 03:00 by
// the second, and leaves out 04:00.
bool Sends(const TxWindow& window, int minuteOfDay) {
  switch (window.kind) {
    case TxWindow::Kind::Always:
    case TxWindow::Kind::Unknown: return true;
    case TxWindow::Kind::Off: return false;
    case TxWindow::Kind::Span:
      if (window.from < window.to) return minuteOfDay >= window.from && minuteOfDay < window.to;
      // Across midnight; the same start and end is the whole day.
      return minuteOfDay >= window.from || minuteOfDay < window.to;
  }
  return false;
}

// "0030 - 1230 12x" gives the minutes 30 and 750 and the skipped word "12x"; a lone "-" is passed
// over silently.
ScheduleTimes ParseScheduleField(std::string_view field) {
  ScheduleTimes out;
  std::size_t at = 0;
  while (at < field.size()) {
    const std::size_t from = field.find_first_not_of(' ', at);
    if (from == std::string_view::npos) break;
    // For the last word find gives npos, which min turns into the end of the field.
    const std::size_t to = std::min(field.find(' ', from), field.size());
    const std::string_view word = field.substr(from, to - from);
    at = to;
    if (word == "-") continue;
    if (const auto m = ClockMinutes(word))
      out.minutes.push_back(*m);
    else
      out.skipped.emplace_back(word);
  }
  return out;
}

Schedule::Schedule(std::vector<Station> stations) : stations_(std::move(stations)) {
  parsed_.resize(stations_.size());
  for (std::size_t s = 0; s < stations_.size(); ++s) {
    Parsed& parsed = parsed_[s];
    for (int p = 0; p < kProductCount; ++p)
      for (int m : ParseScheduleField(stations_[s].schedules[std::size_t(p)]).minutes)
        parsed.starts.emplace_back(m, Product(p));
    // Ordered by minute, then product. Around's upper_bound and its use of front() as the day's
    // first start rely on this order, and unique needs it to bring duplicates together.
    std::sort(parsed.starts.begin(), parsed.starts.end());
    parsed.starts.erase(std::unique(parsed.starts.begin(), parsed.starts.end()), parsed.starts.end());
    for (Frequency& f : stations_[s].frequencies) {
      // One window for each frequency, ended ones too, so that both lists share an index.
      parsed.windows.push_back(ParseTxTime(f.txTime));
      // A TX-time of "ended 2007" or "off 2007" ends the frequency as the facts would.
      if (parsed.windows.back().kind == TxWindow::Kind::Off && !f.ended) {
        f.ended = true;
        f.endedOn = f.txTime.substr(f.txTime.rfind(' ') + 1);
      }
    }
  }
}

bool SameCountry(std::string_view a, std::string_view b) { return SameFolded(WithoutBlanks(a), WithoutBlanks(b)); }

int Schedule::StationNamed(std::string_view name, std::string& error) const {
  std::vector<StationName> names;
  names.reserve(stations_.size());
  // Filled in the order of stations_, so a position in this list is also a station index.
  for (const Station& s : stations_) names.push_back({s.name, s.sourceName});
  return FindStationNamed(names, name, error);
}

// Gives indexes into the station's frequencies, not the frequencies themselves. `station` must be
// a valid index.
std::vector<int> Schedule::FrequenciesAt(int station, int minuteOfDay) const {
  std::vector<int> out;
  const Station& s = stations_[std::size_t(station)];
  for (std::size_t f = 0; f < s.frequencies.size(); ++f)
    if (!s.frequencies[f].ended && Sends(parsed_[std::size_t(station)].windows[f], minuteOfDay))
      out.push_back(int(f));
  return out;
}

std::vector<Broadcast> Schedule::Around(Instant at, minutes within, const Filter& filter) const {
  std::vector<Broadcast> out;
  if (within < minutes(0)) within = minutes(0);
  // No broadcast is taken to last longer than kLongestProduct, so one that began before `from` is
  // over by `at`. With `within` at 0 only broadcasts already in progress can remain.
  const Instant from = at - kLongestProduct, until = at + within;
  for (std::size_t s = 0; s < stations_.size(); ++s) {
    const Station& station = stations_[s];
    const Parsed& parsed = parsed_[s];
    if (parsed.starts.empty()) continue;
    if (!filter.stations.empty() &&
        std::find(filter.stations.begin(), filter.stations.end(), int(s)) == filter.stations.end())
      continue;
    if (!filter.itus.empty() && std::none_of(filter.itus.begin(), filter.itus.end(), [&](const std::string& itu) {
          return SameCountry(station.itu, itu);
        }))
      continue;
    // Each start time recurs daily: go through the days the span touches.
    for (Instant day = DayStart(from); day < until; day += std::chrono::days(1)) {
      for (std::size_t i = 0; i < parsed.starts.size(); ++i) {
        const auto [minute, product] = parsed.starts[i];
        const Instant start = day + minutes(minute);
        if (start < from || start >= until) continue;
        if (!filter.products.empty() &&
            std::find(filter.products.begin(), filter.products.end(), product) == filter.products.end())
          continue;
        // The next start on the station that is later than this one, on this
        // day or, past the last, the first of the next day.
        auto later = std::upper_bound(parsed.starts.begin(), parsed.starts.end(),
                                      std::pair<int, Product>(minute, Product(kProductCount - 1)));
        // With starts at 0030 and 2330, the one at 2330 gets 30 + 1440 = 1470, which is 00:30 on
        // the next day. Products sharing a start minute get the same next start, because the
        // search key carries the highest product.
        const int nextMinute = later != parsed.starts.end() ? later->first : parsed.starts.front().first + kMinutesPerDay;
        // The cap matters where the next start is far off, as on a station with a single start a
        // day.
        const Instant end = std::min(day + minutes(nextMinute), start + kLongestProduct);
        // Only broadcasts whose start and end IsoText can write.
        if (start < kEarliestWritable || end > kLatestWritable) continue;
        // A broadcast starting exactly at `at` is upcoming, not in progress; one ending exactly
        // then is over and dropped by the next line.
        const bool inProgress = start < at && end > at;
        if (start < at && !inProgress) continue;
        Broadcast b{inProgress, int(s), product, start, end, FrequenciesAt(int(s), minute), {}};
        // The areas are chosen for the minute and the date of the start, even if the broadcast
        // runs into the next day. The subtraction below needs AreasAt to point into this station's
        // own vector.
        for (const MapArea* area : AreasAt(station.areas, minute, std::chrono::year_month_day(std::chrono::floor<std::chrono::days>(start))))
          b.areas.push_back(int(area - station.areas.areas.data()));
        // A broadcast without any area is dropped too, since none_of holds for an empty list.
        if (filter.covering && std::none_of(b.areas.begin(), b.areas.end(), [&](int a) {
              return Covers(station.areas.areas[std::size_t(a)], filter.covering->latitude, filter.covering->longitude);
            }))
          continue;
        // Both ends of a band belong to it.
        if (!filter.bands.empty())
          std::erase_if(b.frequencies, [&](int f) {
            const Hertz khz = station.frequencies[std::size_t(f)].published;
            return std::none_of(filter.bands.begin(), filter.bands.end(),
                                [&](const auto& band) { return khz >= band.first && khz <= band.second; });
          });
        // This also drops, with no band filter set, a broadcast for which no frequency is on the
        // air at its start.
        if (b.frequencies.empty()) continue;
        out.push_back(std::move(b));
      }
    }
  }
  // Start, name, then product give a fixed order; equal entries stay in station order because the
  // sort is stable.
  std::stable_sort(out.begin(), out.end(), [&](const Broadcast& a, const Broadcast& b) {
    if (a.start != b.start) return a.start < b.start;
    const std::string &na = stations_[std::size_t(a.station)].name, &nb = stations_[std::size_t(b.station)].name;
    if (na != nb) return na < nb;
    return a.product < b.product;
  });
  return out;
}

std::optional<std::chrono::sys_seconds> ParseInstant(std::string_view text, std::chrono::sys_days today) {
  using namespace std::chrono;
  // Four digits alone mean that time on `today`, even if it has already passed.
  if (const auto m = ClockMinutes(text)) return sys_seconds(today) + minutes(*m);
  // YYYY-MM-DDTHH:MM
  if (text.size() < 16 || text[4] != '-' || text[7] != '-' || (text[10] != 'T' && text[10] != 't' && text[10] != ' ') ||
      text[13] != ':')
    return std::nullopt;
  const std::string_view y = text.substr(0, 4), mo = text.substr(5, 2), d = text.substr(8, 2), h = text.substr(11, 2),
                         mi = text.substr(14, 2);
  if (!IsDigits(y) || !IsDigits(mo) || !IsDigits(d) || !IsDigits(h) || !IsDigits(mi)) return std::nullopt;
  const year_month_day date{year(Number(y)), month(unsigned(Number(mo))), day(unsigned(Number(d)))};
  if (!date.ok() || Number(h) > 23 || Number(mi) > 59) return std::nullopt;
  std::string_view rest = text.substr(16);
  seconds second{0};
  // Seconds are optional. A value such as ":60" is not consumed here, so it fails as a zone below.
  if (rest.size() >= 3 && rest[0] == ':' && IsDigits(rest.substr(1, 2)) && Number(rest.substr(1, 2)) <= 59) {
    second = seconds(Number(rest.substr(1, 2)));
    rest = rest.substr(3);
  }
  minutes offset{0};
  // The zone is required; a text that ends after the minutes is refused.
  if (rest == "Z" || rest == "z") {
  } else if (rest.size() == 6 && (rest[0] == '+' || rest[0] == '-') && rest[3] == ':' && IsDigits(rest.substr(1, 2)) &&
             IsDigits(rest.substr(4, 2)) && Number(rest.substr(1, 2)) <= 23 && Number(rest.substr(4, 2)) <= 59) {
    offset = minutes(Number(rest.substr(1, 2)) * 60 + Number(rest.substr(4, 2)));
    if (rest[0] == '-') offset = -offset;
  } else {
    return std::nullopt;
  }
  // Subtracting the offset gives UTC: 01:30+02:00 is 23:30 on the day before.
  const sys_seconds at = sys_seconds(sys_days(date)) + hours(Number(h)) + minutes(Number(mi)) + second - offset;
  // Only instants that IsoText writes back as they are read.
  const int utcYear = int(year_month_day(floor<days>(at)).year());
  if (utcYear < 0 || utcYear > 9999) return std::nullopt;
  return at;
}

// Minute 754 of the day is written as 12:34. The year takes four digits only from 0 to 9999, the
// range ParseInstant keeps to.
std::string IsoText(Instant t) {
  using namespace std::chrono;
  const year_month_day date{floor<days>(t)};
  const int m = MinuteOfDay(t);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02dZ", int(date.year()), unsigned(date.month()),
                unsigned(date.day()), m / 60, m % 60);
  return text;
}

std::string ClockText(Instant t) {
  const int m = MinuteOfDay(t);
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02dZ", m / 60, m % 60);
  return text;
}

}  // namespace talvo::schedule
