// How a user names a station on the command line (talvo tune, talvo now
// --station, talvo receive): one rule, so that a name picks the same station
// everywhere.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace talvo {

// The index into `names` (code page 437, as the tables hold them) of the
// station `given` names: the one whose whole name it is, else the only one
// whose name it begins; any case.  -1 with the reason in `error` (UTF-8)
// when it names none, or begins several names (each named there).
int FindStationNamed(const std::vector<std::string>& names, std::string_view given, std::string& error);

}  // namespace talvo
