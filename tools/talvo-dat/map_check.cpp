/*
 * Checks a map areas file in two stages. The file is parsed first, and a fault there ends the
 * check with status 1. If a TALVO.DAT lies in the same folder, its schedule is loaded and each
 * station with areas is looked up by name, its scheduled minutes being compared with its chart
 * lines. Whatever this second stage finds is a warning and leaves the status at 0.
 */
#include "tools/talvo-dat/map_check.h"

#include <filesystem>
#include <vector>

#include "data/map_areas.h"
#include "onair/schedule_file.h"

namespace talvo {

namespace {

// The caller returns these as the tool's exit status, so they must equal the values of the same
// names in main.cpp.
constexpr int kFine = 0, kRuleBroken = 1;

// The line of a station's "station:" line, for its warnings.
int StationLine(std::string_view bytes, const std::string& name) {
  int n = 0;
  std::size_t start = 0;
  while (start < bytes.size()) {
    const std::size_t end = std::min(bytes.find('\n', start), bytes.size());
    ++n;
    std::string_view line = bytes.substr(start, end - start);
    // The key must start in the first column; the name is compared after the blanks around it are
    // cut. Without a match the result is 0.
    if (line.substr(0, 8) == "station:") {
      line.remove_prefix(8);
      while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
      while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.remove_suffix(1);
      if (line == name) return n;
    }
    start = end + 1;
  }
  return 0;
}

}  // namespace

bool LooksLikeMapAreas(std::string_view bytes) { return bytes.substr(0, kMapAreasHeader.size()) == kMapAreasHeader; }

int CheckMapAreasFile(const std::string& path, std::string_view bytes, std::ostream& out) {
  const MapAreasFile file = ParseMapAreas(bytes, path);
  if (!file.error.empty()) {
    out << path << ":" << file.line << ": " << file.fault << "\n";
    return kRuleBroken;
  }
  // A path without a folder has an empty parent, so "TALVO.MAP" gives "TALVO.DAT" in the current
  // directory.
  const std::string dat = (std::filesystem::path(path).parent_path() / "TALVO.DAT").string();
  if (!std::filesystem::exists(dat)) return kFine;
  std::string error;
  const auto schedule = onair::LoadSchedule({dat, {}}, error);
  if (!schedule) {
    // A data file that does not load is no fault of the map file, so it costs only the comparison.
    out << path << ": warning: the stations are not checked against " << dat << ": " << error << "\n";
    return kFine;
  }
  for (const StationAreas& areas : file.stations) {
    const int line = StationLine(bytes, areas.station);
    const schedule::Station* station = nullptr;
    for (const schedule::Station& s : schedule->Stations())
      if (s.name == areas.station) station = &s;
    if (station == nullptr) {
      out << path << ":" << line << ": warning: " << dat << " has no station named \"" << areas.station << "\"\n";
      continue;
    }
    std::vector<int> minutes;
    for (const std::string& field : station->schedules)
      for (int minute : schedule::ParseScheduleField(field).minutes) minutes.push_back(minute);
    for (const AreaFinding& f : UnmatchedTimes(areas, minutes))
      out << path << ":" << line << ": warning: " << f.message << "\n";
  }
  return kFine;
}

}  // namespace talvo
