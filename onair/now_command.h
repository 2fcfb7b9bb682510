// talvo now: the broadcasts on the air and the next ones, as aligned text,
// as JSON, or on the full-screen board (--watch).
#pragma once

#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "onair/broadcast_filter.h"
#include "onair/schedule_file.h"
#include "schedule/schedule.h"

namespace talvo::onair {

using Clock = std::function<std::chrono::sys_seconds()>;

// The filters: stations (as given) and filter (broadcast_filter.h).
struct NowOptions : BroadcastChoice {
  std::chrono::minutes within{60};
  std::optional<std::chrono::sys_seconds> at;  // nullopt: the clock's time
  bool json = false;
  bool watch = false;
  std::chrono::minutes alarmLead{1};
};

// The options, or nullopt with the usage error's message.
std::optional<NowOptions> ParseNowOptions(const std::vector<std::string>& args, std::chrono::sys_days today,
                                          std::string& error);

// A --band value: "4-9" (4 to 9 MHz, both ends included), "8" (8 up to 9 MHz)
// or a comma-separated list of them; nullopt when it is none of these.
std::optional<std::vector<std::pair<schedule::Hertz, schedule::Hertz>>> ParseBands(std::string_view text);

// The map area codes of the charts a broadcast sends ("2", "1/8"), or "-".
std::string AreaCodes(const schedule::Station& station, const schedule::Broadcast& b);

// `"area": {...}, "areas": [...]`: the broadcast's first map area (null
// when it has none) and all of them, each {"code", "south", "north", "west",
// "east", "projection", "printed"}.
std::string AreasJson(const schedule::Station& station, const schedule::Broadcast& b);

// The dial kHz and the sideband as a listing shows them; "-" where the
// frequency facts are missing.
std::string ShownDial(const schedule::Frequency& f);
std::string ShownSideband(const schedule::Frequency& f);
// `"dial_khz": 4479.1, "sideband": "USB"`, each null where not known.
std::string DialJson(const schedule::Frequency& f);

// The aligned listing, or the line saying there is nothing.
std::string FormatText(const schedule::Schedule& s, const std::vector<schedule::Broadcast>& list,
                       schedule::Instant at, std::chrono::minutes within);
// A JSON array of the broadcasts, one object a line.
std::string FormatJson(const schedule::Schedule& s, const std::vector<schedule::Broadcast>& list,
                       schedule::Instant at);

// The broadcast's output file name: YYYYMMDDTHHMMZ_<callsign>_<kHz>_<product>,
// the kHz the dial's, blanks and slashes as hyphens.
std::string CaptureName(const schedule::Schedule& s, const schedule::Broadcast& b, int frequency);

struct CommandContext {
  DataFileChoice data;
  Clock clock;
  std::FILE* out = stdout;
  std::FILE* err = stderr;
  // Runs the board (talvo now --watch) with the schedule and the options.
  std::function<int(const schedule::Schedule&, const NowOptions&)> runBoard;
};

// talvo now ARGS...: the exit status.
int RunNowCommand(const std::vector<std::string>& args, const CommandContext& context);

inline constexpr const char* kNowUsage =
    "Usage: talvo now [--within MINUTES] [--at HHMM|YYYY-MM-DDTHH:MMZ] [--station NAME]\n"
    "                 [--country ITU] [--band MHZ-MHZ] [--product NAME] [--covering POSITION]\n"
    "                 [--json]\n"
    "                 [--watch [--alarm-lead MINUTES]]\n";

}  // namespace talvo::onair
