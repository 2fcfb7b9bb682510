#include "onair/station_data.h"

#include "data/disk_load.h"
#include "data/frequency_facts.h"
#include "data/station_data.h"
#include "schedule/station_tables.h"

namespace talvo::onair {

std::optional<schedule::Schedule> LoadSchedule(const DataFile& file, std::string& error) {
  // The program's own loader, so that a damaged file is refused with the
  // message the program gives.
  DiskFiles files;
  StationData d(files, TableSizes{});
  d.DataFilePath = file.path;
  d.DataFileNotIn = file.notFoundIn;
  std::vector<FrequencyFacts> facts;
  if (!LoadStationsFromDisk(d, facts, error)) return std::nullopt;
  return schedule::Schedule(schedule::StationsFromTables(d, facts));
}

}  // namespace talvo::onair
