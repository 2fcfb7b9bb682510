// What talvo receive takes: the rules (from the command line's filters and
// from the plan file, one rule a line), the broadcasts of a span that match
// them, the frequencies each is tried on, and which of two that overlap is
// taken.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "schedule/schedule.h"

namespace talvo::onair {

// One rule: a broadcast matches when each part given matches (an empty part
// matches everything) and it has a frequency left in the bands.
struct PlanRule {
  std::vector<int> stations;  // indices into the schedule's stations
  std::vector<std::string> itus;
  std::vector<std::pair<schedule::Hertz, schedule::Hertz>> bands;
  std::vector<schedule::Product> products;
  int prio = 0;
  std::string where;  // "receive.conf:3", "the command line"
  std::optional<schedule::CoveredPosition> covering;  // charts whose map area holds it
};

// The station named, by the one rule (Schedule::StationNamed), the name
// given in UTF-8; nullopt with the reason.
std::optional<int> MatchStation(const schedule::Schedule& s, std::string_view name, std::string& error);

// A plan file's rules: "STATION... [PRODUCT,PRODUCT] [band=MHZ-MHZ] [country=ITU]
// [covering=POSITION] [prio=N]", "#" to the end of a line a comment.  The words before the first
// that is a product list or KEY=VALUE are the station's name ("*" or none:
// any station); several stations with "station=A,B".  nullopt with the
// error, "FILE:LINE: ...".
std::optional<std::vector<PlanRule>> ParsePlanFile(const schedule::Schedule& s, std::string_view text,
                                                   const std::string& name, std::string& error);

struct PlannedBroadcast {
  schedule::Broadcast broadcast;
  std::vector<int> tries;  // the station's frequencies in the order tried
  int prio = 0;
  bool take = true;
  std::string overlaps;  // when skipped: the label of the one taken instead
};

// "10:30Z Cape Naval SFC ANAL".
std::string LabelOf(const schedule::Schedule& s, const schedule::Broadcast& b);

// The broadcasts on the air at `at` or starting within `within` that match
// a rule, in order of start.  Of two that overlap the one of the higher
// priority is taken, at the same priority the earlier; the other is skipped.
std::vector<PlannedBroadcast> MakePlan(const schedule::Schedule& s, schedule::Instant at, std::chrono::minutes within,
                                       const std::vector<PlanRule>& rules);

std::string FormatPlanText(const schedule::Schedule& s, const std::vector<PlannedBroadcast>& plan,
                           schedule::Instant at, std::chrono::minutes within);
std::string FormatPlanJson(const schedule::Schedule& s, const std::vector<PlannedBroadcast>& plan);

}  // namespace talvo::onair
