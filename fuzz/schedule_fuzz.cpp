// The schedule parsers that talvo now and talvo-dat check use, and the model
// over what they parse, on arbitrary texts: times, TX-times and frequencies
// stay in their ranges and read back as written, and every broadcast the
// model lists keeps the rules it promises.
//
// Input: four bytes for the instant and the span looked at, then lines: an
// instant as the command line takes it, the seven schedule fields, then one
// frequency a line, its TX-time and, after a tab, its kHz; lines end in LF or
// CR LF.
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/data_codec.h"
#include "fuzz/fuzz_support.h"
#include "schedule/schedule.h"
#include "schedule/schedule_check.h"

using namespace talvo;
using namespace talvo::schedule;
using std::chrono::minutes;

namespace {

void Require(bool holds) {
  if (!holds) std::abort();
}

void CheckScheduleField(std::string_view field) {
  const ScheduleTimes times = ParseScheduleField(field);
  for (int m : times.minutes) Require(m >= 0 && m < kMinutesPerDay);
  for (const std::string& word : times.skipped) Require(!word.empty() && word.find(' ') == std::string::npos);
}

void CheckTxTime(std::string_view field) {
  const TxWindow w = ParseTxTime(field);
  if (w.kind == TxWindow::Kind::Span) Require(w.from >= 0 && w.from < kMinutesPerDay && w.to >= 0 && w.to <= kMinutesPerDay);
  int sending = 0;
  for (int m = 0; m < kMinutesPerDay; ++m) sending += Sends(w, m);
  if (w.kind == TxWindow::Kind::Off) Require(sending == 0);
  if (w.kind == TxWindow::Kind::Always || w.kind == TxWindow::Kind::Unknown) Require(sending == kMinutesPerDay);
}

std::optional<Hertz> CheckKhz(std::string_view text) {
  const std::optional<Hertz> hz = ParseKhz(text);
  if (hz) Require(*hz >= 0 && ParseKhz(KhzText(*hz)) == hz);
  return hz;
}

void CheckInstant(std::string_view text) {
  using namespace std::chrono;
  const sys_days today{year(2026) / 12 / 21};
  const auto at = ParseInstant(text, today);
  if (!at) return;
  const Instant minute = floor<minutes>(*at);
  const int year = int(year_month_day(floor<days>(minute)).year());
  // Only four-digit years are taken, so every instant reads back from its text.
  Require(year >= 0 && year <= 9999);
  Require(ParseInstant(IsoText(minute), today) == sys_seconds(minute));
  Require(ClockText(minute).size() == 6);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::Input input(data, size);
  const int offset = uint16_t(input.Word()) % (3 * kMinutesPerDay);
  const minutes within{uint16_t(input.Word()) % (2 * kMinutesPerDay)};
  const std::vector<std::string> lines = SplitPlainLines(input.Rest());

  if (!lines.empty()) CheckInstant(lines[0]);
  Station station{.name = "Fuzz", .itu = "FZZ"};
  for (int i = 0; i < kProductCount && std::size_t(i + 1) < lines.size(); ++i) {
    CheckScheduleField(lines[std::size_t(i + 1)]);
    station.schedules[std::size_t(i)] = lines[std::size_t(i + 1)];
    ProductNamed(lines[std::size_t(i + 1)]);
  }
  for (std::size_t n = 1 + kProductCount; n < lines.size(); ++n) {
    const std::string& line = lines[n];
    const std::size_t tab = line.find('\t');
    const std::string txTime = line.substr(0, tab);
    CheckTxTime(txTime);
    const Hertz hz = tab == std::string::npos ? 0 : CheckKhz(std::string_view(line).substr(tab + 1)).value_or(0);
    station.frequencies.push_back({.callsign = "-", .published = hz, .dial = Dial{hz, Sideband::kUsb}, .txTime = txTime});
  }

  // The model over them: two copies of the station, the second with a
  // filter's worth of differences, listed around an instant.
  Station other = station;
  other.name = "Fuzz North";
  const Schedule schedule({station, other});
  const Instant at = Instant(std::chrono::sys_days{std::chrono::year(2026) / 12 / 20}) + minutes(offset);
  const std::vector<Broadcast> list = schedule.Around(at, within);
  for (std::size_t i = 0; i < list.size(); ++i) {
    const Broadcast& b = list[i];
    Require(b.start < b.end && b.end - b.start <= kLongestProduct);
    Require(b.inProgress ? b.start < at && b.end > at : b.start >= at && b.start < at + within);
    Require(!b.frequencies.empty());
    for (int f : b.frequencies) Require(f >= 0 && std::size_t(f) < station.frequencies.size());
    if (i > 0) Require(list[i - 1].start <= b.start);
  }
  std::string error;
  if (const int named = schedule.StationNamed("fuzz n", error); named >= 0)
    for (const Broadcast& b : schedule.Around(at, within, Filter{.stations = {named}})) Require(b.station == 1);

  // talvo-dat check's warnings over the same lines taken as a data file's.
  const TableSizes sizes{int16_t(1 + offset % 8), int16_t(within.count() % 4)};
  for (const Finding& f : CheckScheduleFields(lines, sizes)) Require(f.warning && f.line >= 1);
  return 0;
}
