// talvo tune STATION [kHz]: the radio tuned through rigctld to a station's
// dial frequency, in its sideband.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "onair/now_command.h"
#include "rig/rigctld.h"
#include "schedule/schedule.h"

namespace talvo::onair {

struct TuneChoice {
  int station = 0;
  int frequency = 0;
};

// The station `name` names (Schedule::StationNamed) and its frequency: the
// one published (or dialled) as `khz`, else the first of the broadcast on the
// air at `at` or the next one within a day, else its first frequency not
// ended.  nullopt with the reason when there is none, the name fits several
// stations or the frequency asked for has ended (its end date said).
std::optional<TuneChoice> ChooseTuning(const schedule::Schedule& s, std::string_view name,
                                       std::optional<schedule::Hertz> khz, schedule::Instant at,
                                       std::string& error);


int RunTuneCommand(const std::vector<std::string>& args, const CommandContext& context);

inline constexpr const char* kTuneUsage = "Usage: talvo tune STATION [kHz]\n";

}  // namespace talvo::onair
