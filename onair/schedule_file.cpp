/*
 * Builds the schedule from the data file in two steps: the program's loader fills the tables and
 * LoadStations turns them into stations, then LoadSchedule adds the map areas by station name. A
 * failure in either step gives nullopt with the reason in error.
 */
#include "onair/schedule_file.h"

#include "data/disk_load.h"
#include "data/frequency_facts.h"
#include "data/map_areas.h"
#include "data/station_data.h"
#include "schedule/station_tables.h"

namespace talvo::onair {

std::optional<std::vector<schedule::Station>> LoadStations(const DataFileChoice& file, std::string& error,
                                                           std::string* notice) {
  // The program's own loader, so that a damaged file is refused with the
  // message the program gives.
  DiskFiles files;
  StationData d(files, TableSizes{});
  d.dataFile = file;
  std::vector<FrequencyFacts> facts;
  if (!LoadStationsFromDisk(d, facts, error, notice)) return std::nullopt;
  return schedule::StationsFromTables(d, facts);
}

std::optional<schedule::Schedule> LoadSchedule(const DataFileChoice& file, std::string& error, std::string* notice) {
  std::optional<std::vector<schedule::Station>> stations = LoadStations(file, error, notice);
  if (!stations) return std::nullopt;
  MapAreasFile areas = LoadMapAreas(file.path);
  // A map file with an error refuses the whole schedule, though the stations were read.
  if (!areas.error.empty()) {
    error = areas.error;
    return std::nullopt;
  }
  for (StationAreas& a : areas.stations)
    for (schedule::Station& s : *stations)
      if (s.name == a.station) {
        // Copied before the move below, which may empty the entry.
        s.sourceName = a.sourceName;
        s.areas = std::move(a);
      }
  return schedule::Schedule(std::move(*stations));
}

}  // namespace talvo::onair
