/*
 * Ties station lines to DetailTable entries by a linear scan from entry 1, which leaves 0 free to
 * mean no owner.
 */
#include "data/station_rules.h"

#include "data/tables.h"

namespace talvo {

bool IsScheduleMarker(std::string_view line2) {
  return line2.size() == 1 && kScheduleMarkers.find(line2[0]) != std::string_view::npos;
}

int StationOfLine(const StationData& d, std::string_view stationLine) {
  int owner = 0;
  // An empty name would begin every line, so it is skipped.
  for (int k = 1; k <= d.DetailCount; ++k) {
    const std::string& name = d.DetailTable[std::size_t(k)][DetailLine::kName];
    if (!name.empty() && OwnsStationLine(name, stationLine) &&
        (owner == 0 || name.size() > d.DetailTable[std::size_t(owner)][DetailLine::kName].size()))
      owner = k;
  }
  return owner;
}

}  // namespace talvo
