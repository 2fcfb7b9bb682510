// The schedule model's stations from the loaded station data.
#pragma once

#include <vector>

#include "data/frequency_facts.h"
#include "data/station_data.h"
#include "schedule/schedule.h"

namespace talvo::schedule {

// Every station of the DetailTable with the station lines it owns (entries
// 1 .. StationCount - 1, the end marker left out; a line goes to the station
// StationOfLine names, data/station_rules.h).  A station whose line 2 is a marker has no
// schedule.  facts[i - 1] are the facts of StationTable entry i; without
// them a line is a published frequency that is on the air, its dial and
// sideband not known.  A line whose frequency is no number of kHz is left
// out.
std::vector<Station> StationsFromTables(const StationData& d, const std::vector<FrequencyFacts>& facts = {});

}  // namespace talvo::schedule
