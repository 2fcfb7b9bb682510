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
#include "tools/talvo-dat/station_source.h"

namespace talvo {

namespace {

enum Status { kFine = 0, kRuleBroken = 1, kIoError = 2 };

bool Read(const std::string& name, std::string& bytes, std::ostream& errors) {
  std::ifstream in(name, std::ios::binary);
  if (!in) {
    errors << "talvo-dat: cannot read " << name << ": " << std::strerror(errno) << "\n";
    return false;
  }
  std::ostringstream all;
  all << in.rdbuf();
  bytes = all.str();
  return true;
}

// Files written all or none: each to a temporary file beside it, and only
// when every one is written are they renamed into place.
class AllOrNone {
 public:
  AllOrNone() = default;
  AllOrNone(const AllOrNone&) = delete;
  AllOrNone& operator=(const AllOrNone&) = delete;
  ~AllOrNone() {
    for (const auto& file : files_) ::unlink(file.temporary.c_str());
  }

  bool Add(const std::string& name, const std::string& bytes, std::ostream& errors) {
    struct stat status {};
    if (::stat(name.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
      errors << "talvo-dat: cannot write " << name << ": Is a directory\n";
      return false;
    }
    std::string temporary = name + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
      errors << "talvo-dat: cannot write " << name << ": " << std::strerror(errno) << "\n";
      return false;
    }
    files_.push_back({name, temporary});
    const mode_t mask = ::umask(0);
    ::umask(mask);
    bool written = ::fchmod(fd, 0666 & ~mask) == 0;
    for (std::size_t done = 0; written && done < bytes.size();) {
      const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      written = n > 0;
      if (written) done += std::size_t(n);
    }
    written = ::close(fd) == 0 && written;
    if (!written) errors << "talvo-dat: cannot write " << name << ": " << std::strerror(errno) << "\n";
    return written;
  }

  bool RenameAll(std::ostream& errors) {
    for (auto& file : files_) {
      if (::rename(file.temporary.c_str(), file.name.c_str()) != 0) {
        errors << "talvo-dat: cannot write " << file.name << ": " << std::strerror(errno) << "\n";
        return false;
      }
      file.temporary.clear();
    }
    return true;
  }

 private:
  struct File {
    std::string name, temporary;
  };
  std::vector<File> files_;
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
    errors << f.file;
    if (f.line > 0) errors << ":" << f.line;
    errors << ": " << (f.warning ? "warning: " : "") << f.message << "\n";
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
