// talvo-dat check on a map areas file: its faults, then the stations and
// schedule times of the data file beside it that it cannot answer for.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

namespace talvo {

// Whether these bytes are a map areas file (its header line first).
bool LooksLikeMapAreas(std::string_view bytes);

// Reports FILE:LINE: message for a fault (exit status 1) and FILE:LINE:
// warning: message for each station the data file beside it lacks and each
// scheduled time of a station with areas line by line that no chart line
// holds; without a data file beside it only the file itself is checked.
int CheckMapAreasFile(const std::string& path, std::string_view bytes, std::ostream& out);

}  // namespace talvo
