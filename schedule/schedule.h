// The schedule model: from each station's product times and the TX-time
// windows and facts of its frequencies, the broadcasts in progress at a UTC
// instant and the ones that start soon after it.  No screen, no console.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/frequency_facts.h"
#include "data/map_areas.h"
#include "data/products.h"

namespace talvo::schedule {

using talvo::Sideband;

using Instant = std::chrono::sys_time<std::chrono::minutes>;

inline constexpr int kMinutesPerDay = 24 * 60;
// A product runs until the station's next product starts, but no longer.
inline constexpr std::chrono::minutes kLongestProduct{20};

// The seven schedule fields, in the order of the detail lines 2-8.
enum class Product : int8_t { SfcAnal, SfcProg, Anal500, Prog500, SstProg, SatPict, TropWng };
// The label the station screen gives it.
inline std::string_view LabelOf(Product p) { return kProducts[std::size_t(p)].label; }
// A label, case and blanks, hyphens or underscores between its words aside
// ("sfc-anal", "SFC_ANAL", "500hpa prog"); nullopt for no product.
std::optional<Product> ProductNamed(std::string_view name);

// Frequencies in Hz, as the frequency facts give them: the published one and
// the dial one a receiver is set to (data/frequency_facts.h decides it).
using Hertz = int64_t;
// "7508.0", "4199.75": kHz with as few decimals as needed, one at least.
std::string KhzText(Hertz hz);
// A kHz text with three decimals at most ("7508", "3622.5"); nullopt otherwise.
std::optional<Hertz> ParseKhz(std::string_view text);

// A TX-time field.
struct TxWindow {
  enum class Kind : int8_t {
    Always,   // "ALL"
    Span,     // "HHMM-HHMM", across midnight when the end is not after the start
    Unknown,  // "-" or a form not understood: no hours known
    Off,      // "ended YYYY", "off YYYY": not on the air
  };
  Kind kind = Kind::Unknown;
  int from = 0, to = 0;  // minutes of the day, for a Span
};
TxWindow ParseTxTime(std::string_view field);
// Whether a frequency with this window sends at that minute of the day.  Hours
// not known count as on the air whenever the station sends.
bool Sends(const TxWindow& window, int minuteOfDay);

// The HHMM times of a schedule field in the order written; every other word
// is skipped, never guessed, and handed back for a warning.
struct ScheduleTimes {
  std::vector<int> minutes;           // minutes of the day
  std::vector<std::string> skipped;   // the words that are no HHMM time
};
ScheduleTimes ParseScheduleField(std::string_view field);

// What a receiver is set to for a frequency.
struct Dial {
  Hertz hertz = 0;
  Sideband sideband = Sideband::kUsb;
};

struct Frequency {
  std::string callsign;  // "-" when not known
  Hertz published = 0;
  // nullopt without the frequency facts: the sideband, and so the dial, are
  // then not known, and a guess would tune 3.8 kHz off on a lower sideband.
  std::optional<Dial> dial;
  bool ended = false;  // the facts or the TX-time ("ended 2007", "off 2007") say so
  std::string txTime;
  std::string endedOn;  // when it ended, as the source dates it ("2007-03-01", "2007"); empty when not known
  // The rest of its station line and its facts whole, for the exports.
  std::string power{};   // kW; "-" when not known
  std::string rpmIoc{};  // as the line gives it
  std::optional<FrequencyFacts> facts{};  // as TALVO.FRQ gives them; nullopt without it
  int line = 0;  // its place among the data file's station lines, from 0
};

struct Station {
  std::string name;
  std::string itu;
  // Detail lines 2-8; empty for a station with a marker instead.
  std::array<std::string, kProductCount> schedules;
  std::vector<Frequency> frequencies;
  StationAreas areas{};  // its chart map areas; none when the sources print none
  std::string sourceName{};  // the name its sources use, where it differs from name; else empty
  std::string source{};  // the sources of its facts, as its detail line names them
  std::string marker{};  // the marker its line 2 holds instead of schedules; else empty
};

struct Broadcast {
  bool inProgress = false;  // started before the instant asked, not yet ended
  int station = 0;          // index into Schedule::Stations()
  Product product = Product::SfcAnal;
  Instant start, end;
  std::vector<int> frequencies;  // indices into the station's frequencies on the air at the start
  std::vector<int> areas;        // indices into the station's areas.areas: the maps of the charts sent then
};

struct CoveredPosition {
  double latitude = 0, longitude = 0;  // degrees, north and east positive
};

// Which broadcasts to keep; empty parts keep everything.
struct Filter {
  std::vector<int> stations;      // indices into Schedule::Stations(); empty keeps them all
  std::vector<std::string> itus;  // SameCountry with any of them
  // kHz bands, from and to inclusive: frequencies outside all are dropped,
  // and a broadcast without a frequency left with them.
  std::vector<std::pair<Hertz, Hertz>> bands;
  std::vector<Product> products;
  // Only broadcasts with a chart whose map area holds this position.
  std::optional<CoveredPosition> covering;
};

// Whether two ITU country codes are the same: case and blanks around aside.
bool SameCountry(std::string_view a, std::string_view b);

class Schedule {
 public:
  explicit Schedule(std::vector<Station> stations);

  const std::vector<Station>& Stations() const { return stations_; }

  // The index of the station a user names (data/station_names.h: the whole
  // shown name, else the whole source name, else a unique beginning, any
  // case), or -1 with the reason.
  int StationNamed(std::string_view name, std::string& error) const;

  // In order of start (then station name and product): every broadcast in
  // progress at `at`, then every one that starts in [at, at + within).  A
  // broadcast needs at least one frequency on the air at its start, and its
  // start and end in the years 0000-9999.
  std::vector<Broadcast> Around(Instant at, std::chrono::minutes within, const Filter& filter = {}) const;

  // The station's frequencies that send at that minute of the day, not ended.
  std::vector<int> FrequenciesAt(int station, int minuteOfDay) const;

 private:
  struct Parsed {
    std::vector<std::pair<int, Product>> starts;  // minute of day, product; sorted
    std::vector<TxWindow> windows;                // one per frequency
  };
  std::vector<Station> stations_;
  std::vector<Parsed> parsed_;
};

// The first and the last minute IsoText writes: the years 0000-9999.
inline constexpr Instant kEarliestWritable{std::chrono::sys_days{std::chrono::year(0) / 1 / 1}};
inline constexpr Instant kLatestWritable{std::chrono::sys_days{std::chrono::year(9999) / 12 / 31} +
                                         std::chrono::minutes(kMinutesPerDay - 1)};

// A time or a time and date as the command line takes them: "HHMM" (that
// minute of `today`, UTC), or ISO 8601 "YYYY-MM-DDTHH:MM[:SS](Z|+HH:MM|-HH:MM)"
// ("T" or a blank); nullopt when it is neither.  A date and time without a
// zone is refused: taking it as UTC would be wrong by the user's offset.
std::optional<std::chrono::sys_seconds> ParseInstant(std::string_view text, std::chrono::sys_days today);
// "2026-12-21T10:30Z".
std::string IsoText(Instant t);
// "10:30Z".
std::string ClockText(Instant t);

}  // namespace talvo::schedule
