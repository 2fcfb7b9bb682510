#include "onair/station_data.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "data/data_file.h"
#include "data/frequency_facts.h"
#include "data/station_data.h"
#include "data/tables.h"
#include "schedule/station_tables.h"

namespace talvo::onair {

namespace {

struct LoadFailed : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The data layer's files straight from disk; a fault ends the load, not the run.
class DiskFiles final : public DataFiles {
 public:
  std::optional<std::string> Load(const std::string& name, std::string* error) override {
    std::ifstream in(name, std::ios::binary);
    if (!in) {
      if (error) *error = std::strerror(errno);
      return std::nullopt;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  [[noreturn]] void Fail(const std::string& message) override { throw LoadFailed(message); }
};

}  // namespace

std::optional<schedule::Schedule> LoadSchedule(const DataFile& file, std::string& error) {
  // The program's own loader, so that a damaged file is refused with the
  // message the program gives.
  DiskFiles files;
  StationData d(files, TableSizes{});
  d.DataFilePath = file.path;
  d.DataFileNotIn = file.notFoundIn;
  try {
    d.ScrambleKey = FormScrambleKey();
    ReadTableSizes(d);
    CreateTables(d);
    LoadTables(d);
    d.textFile.Close();
  } catch (const LoadFailed& e) {
    error = e.what();
    return std::nullopt;
  }
  const std::vector<std::string> lines(d.StationTable.begin() + 1, d.StationTable.end() - 1);
  const FrequencyFactsLoad facts = LoadFrequencyFacts(file.path, lines);
  if (!facts.error.empty()) {
    error = facts.error;
    return std::nullopt;
  }
  return schedule::Schedule(schedule::StationsFromTables(d, facts.rows));
}

}  // namespace talvo::onair
