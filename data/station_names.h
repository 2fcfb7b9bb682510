// How a user names a station on the command line (talvo tune, talvo now
// --station, talvo receive): one rule, so that a name picks the same station
// everywhere.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace talvo {

// A station's names, code page 437 as the tables hold them: the one shown
// and the one its sources use where that differs (else empty).
struct StationName {
  std::string shown;
  std::string source;
};

// The index into `names` of the station `given` names, any case: the one
// whose shown name it is, else the one whose source name it is, else the
// only one whose shown or source name it begins.  -1 with the reason in
// `error` (UTF-8) when it names none, or several (each named there).
int FindStationNamed(const std::vector<StationName>& names, std::string_view given, std::string& error);

}  // namespace talvo
