#include "tools/talvo-dat/build_command.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <ostream>
#include <sstream>
#include <vector>

#include "data/data_check.h"
#include "data/data_codec.h"
#include "data/data_file.h"
#include "data/frequency_facts.h"
#include "data/map_areas.h"
#include "tools/talvo-dat/file_output.h"
#include "tools/talvo-dat/station_source.h"
#include "ui/regular_file.h"
#include "ui/shown_text.h"

namespace talvo {

namespace {

enum Status { kFine = 0, kRuleBroken = 1, kIoError = 2 };

bool Read(const std::string& name, std::string& bytes, std::ostream& errors) {
  FileRead read = ReadRegularFile(name, kMaxDataFileBytes);
  if (!read.bytes) {
    errors << ShownText("talvo-dat: cannot read " + name + ": " + read.error) << "\n";
    return false;
  }
  bytes = std::move(*read.bytes);
  return true;
}

// Files written all or none: each to a temporary file beside it, and only
// when every one is written are they renamed into place.
class AllOrNone {
 public:
  bool Add(const std::string& name, const std::string& bytes, std::ostream& errors) {
    PendingFile file;
    std::string error;
    if (!file.Write(name, bytes, error)) {
      errors << "talvo-dat: " << error << "\n";
      return false;
    }
    files_.push_back(std::move(file));
    return true;
  }

  bool RenameAll(std::ostream& errors) {
    for (PendingFile& file : files_) {
      std::string error;
      if (!file.Commit(error)) {
        errors << "talvo-dat: " << error << "\n";
        return false;
      }
    }
    return true;
  }

 private:
  std::vector<PendingFile> files_;
};

}  // namespace

PreparedBuild PrepareBuild(std::string_view text, const std::string& sourceName, const std::string& datName) {
  PreparedBuild built;
  std::vector<source::SourceError> sourceErrors;
  const source::StationSource stations = source::ParseStationSource(text, sourceErrors);
  for (const auto& e : sourceErrors) built.findings.push_back({sourceName, e.line, e.message, false});
  if (!sourceErrors.empty()) return built;

  const TableSizes sizes = source::SizesOf(stations);
  if (const std::string fault = SizesFault(sizes.stations, sizes.details); !fault.empty()) {
    built.findings.push_back({sourceName, 0, fault, false});
    return built;
  }
  const std::vector<std::string> lines = source::DataFileLines(stations);
  bool clean = true;
  for (const Finding& f : CheckPlainFile(lines, sizes)) {
    built.findings.push_back({datName, f.line, f.message, f.warning});
    clean = clean && f.warning;
  }
  if (!clean) return built;
  built.clean = true;
  built.sizes = sizes;
  built.dat = PackedFile(WithSizeLine(lines, sizes));
  built.adr = PackedFile(source::AddressFileLines(stations));
  built.frq = FrequencyFactsText(source::FrequencyFactsOf(stations));
  built.map = MapAreasText(source::MapAreasOf(stations));
  return built;
}

void ReportBuild(const PreparedBuild& built, std::ostream& errors) {
  for (const BuildFinding& f : built.findings) {
    errors << ShownText(f.file + (f.line > 0 ? ":" + std::to_string(f.line) : "") + ": " +
                        (f.warning ? "warning: " : "") + f.message)
           << "\n";
  }
}

int WriteBuild(const PreparedBuild& built, const std::string& dat, const std::string& adr, std::ostream& errors) {
  AllOrNone files;
  const bool written = files.Add(dat, built.dat, errors) && files.Add(adr, built.adr, errors) &&
                       files.Add(FrequencyFactsPath(dat), built.frq, errors) &&
                       files.Add(MapAreasPath(dat), built.map, errors) && files.RenameAll(errors);
  if (!written) {
    errors << "talvo-dat: " << dat << " and " << adr << " not written\n";
    return kIoError;
  }
  return kFine;
}

int BuildFromSource(const std::string& sourceName, const std::string& dat, const std::string& adr,
                    std::ostream& errors) {
  std::string text;
  if (!Read(sourceName, text, errors)) return kIoError;
  const PreparedBuild built = PrepareBuild(text, sourceName, dat);
  ReportBuild(built, errors);
  if (!built.clean) {
    errors << "talvo-dat: " << dat << " and " << adr << " not written\n";
    return kRuleBroken;
  }
  return WriteBuild(built, dat, adr, errors);
}

}  // namespace talvo
