/*
 * Turns the text of a station source into a set of data files, held in memory until all checks
 * have passed, and then writes the set. Both public entry points go through one helper that locks
 * the target folder, reads the source, prepares and reports the build, and calls the writer it was
 * handed only if the build is clean. The two writers differ in where the files go: to paths the
 * caller names, or into a data folder as one generation. Failures come back as exit statuses, with
 * the reason on the error stream.
 */
#include "tools/talvo-dat/build_command.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <ostream>
#include <utility>
#include <vector>

#include "data/address_file.h"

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

// On failure the reason is printed here and `bytes` is left as it was, so callers only need to
// return a status.
bool Read(const std::string& name, std::string& bytes, std::ostream& errors) {
  FileRead read = ReadRegularFile(name, kMaxDataFileBytes);
  if (!read.bytes) {
    errors << ShownText("talvo-dat: cannot read " + name + ": " + read.error) << "\n";
    return false;
  }
  bytes = std::move(*read.bytes);
  return true;
}

// Every file of a build's set, by its name in a data folder: a file added
// to the set is one line here.
std::vector<std::pair<std::string, std::string>> BuiltFiles(const PreparedBuild& built) {
  return {
      {kDataFileName, built.dat},
      {kAddressFileName, built.adr},
      {kFrequencyFactsFileName, built.frq},
      {kMapAreasFileName, built.map},
  };
}

// Keeps the slash when cutting: "out/a.dat" with "b.frq" gives "out/b.frq", and a path without a
// slash gives the bare name.
std::string Beside(const std::string& path, const std::string& name) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? name : path.substr(0, slash + 1) + name;
}

// "out/a.dat" gives "out", "a.dat" gives "." and "/a.dat" gives "/", which would otherwise be cut
// to an empty string.
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

// Works in stages, each returning early with its findings, so `clean` stays false and the file
// contents stay empty unless every stage passes.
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
    // A warning is reported but keeps the build clean; a single error makes it false for good.
    clean = clean && f.warning;
  }
  if (!clean) return built;
  built.clean = true;
  built.sizes = sizes;
  // The check above saw the lines without the size line and was given the sizes separately.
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

// Does not look at `built.clean`; the caller must, since an unclean build holds empty contents.
int WriteBuild(const PreparedBuild& built, const std::string& dat, const std::string& adr, std::ostream& errors) {
  // DAT and ADR where they are named, the others beside DAT.
  FileSet files;
  for (auto& [name, bytes] : BuiltFiles(built))
    files.Add(name == kDataFileName ? dat : name == kAddressFileName ? adr : Beside(dat, name), bytes);
  if (std::string error; !files.Write(error)) {
    errors << ShownText("talvo-dat: " + error) << "\n";
    errors << "talvo-dat: " << dat << " and " << adr << " not written\n";
    return kIoError;
  }
  return kFine;
}

int WriteBuildIntoFolder(const PreparedBuild& built, const std::string& folder, std::ostream& errors) {
  FileSet files;
  for (auto& [name, bytes] : BuiltFiles(built)) files.Add(name, bytes);
  if (std::string error; !files.WriteGeneration(folder, error)) {
    errors << ShownText("talvo-dat: " + error) << "\n";
    errors << "talvo-dat: nothing written into " << folder << "; the data built before left as they were\n";
    return kIoError;
  }
  return kFine;
}

namespace {

// The source read, checked and built with the folder locked for writers.
int Build(const std::string& sourceName, const std::string& lockFolder, std::ostream& errors,
          const std::function<int(const PreparedBuild&)>& write, const std::string& dat, const std::string& adr) {
  // Held until this function returns, so reading the source, checking it and writing the files all
  // happen under the same lock.
  WriterLock lock;
  if (std::string error; !lock.Take(lockFolder, errors, error)) {
    errors << ShownText("talvo-dat: " + error) << "\n";
    return kIoError;
  }
  std::string text;
  if (!Read(sourceName, text, errors)) return kIoError;
  const PreparedBuild built = PrepareBuild(text, sourceName, dat);
  ReportBuild(built, errors);
  if (!built.clean) {
    errors << "talvo-dat: " << dat << " and " << adr << " not written\n";
    return kRuleBroken;
  }
  return write(built);
}

}  // namespace

int BuildFromSource(const std::string& sourceName, const std::string& dat, const std::string& adr,
                    std::ostream& errors) {
  return Build(sourceName, FolderOf(dat), errors, [&](const PreparedBuild& built) {
    return WriteBuild(built, dat, adr, errors);
  }, dat, adr);
}

int BuildIntoFolder(const std::string& sourceName, const std::string& folder, std::ostream& errors) {
  // These paths only name the files in findings and messages; the writer is given the folder.
  const std::string dat = folder + "/" + kDataFileName, adr = folder + "/" + kAddressFileName;
  return Build(sourceName, folder, errors, [&](const PreparedBuild& built) {
    return WriteBuildIntoFolder(built, folder, errors);
  }, dat, adr);
}

}  // namespace talvo
