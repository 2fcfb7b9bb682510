// The rules that tie the tables together: which station a station line
// belongs to, and which stations have no schedule.  Every reader of the
// tables (the schedule model, the exports, the check) goes through these.
#pragma once

#include <string_view>

#include "data/station_data.h"

namespace talvo {

// A station whose line 2 is one of these characters alone has no schedule
// (the character says why: not sending, times not known, ...).
inline constexpr std::string_view kScheduleMarkers = "#*&!%";
bool IsScheduleMarker(std::string_view line2);

// The station (1 .. DetailCount) a station line belongs to: the one with the
// longest name the line begins with; of equal names, which talvo-dat check
// refuses, the first.  0 when no station's name begins it.
int StationOfLine(const StationData& d, std::string_view stationLine);

}  // namespace talvo
