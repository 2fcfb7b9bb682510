#include "tools/talvo-dat/build_command.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <ostream>
#include <sstream>

#include "data/data_check.h"
#include "data/data_codec.h"
#include "data/data_file.h"
#include "data/frequency_facts.h"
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

bool Write(const std::string& name, const std::string& bytes, std::ostream& errors) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  if (out) out.write(bytes.data(), std::streamsize(bytes.size()));
  if (out) out.close();
  if (!out) errors << "talvo-dat: cannot write " << name << ": " << std::strerror(errno) << "\n";
  return bool(out);
}

}  // namespace

int BuildFromSource(const std::string& sourceName, const std::string& dat, const std::string& adr,
                    std::ostream& errors) {
  std::string text;
  if (!Read(sourceName, text, errors)) return kIoError;
  std::vector<source::SourceError> sourceErrors;
  const source::StationSource stations = source::ParseStationSource(text, sourceErrors);
  for (const auto& e : sourceErrors) {
    errors << sourceName;
    if (e.line > 0) errors << ":" << e.line;
    errors << ": " << e.message << "\n";
  }
  if (!sourceErrors.empty()) {
    errors << "talvo-dat: " << dat << " and " << adr << " not written\n";
    return kRuleBroken;
  }

  const TableSizes given = source::SizesOf(stations);
  if (const std::string fault = SizesFault(given.stations, given.details); !fault.empty()) {
    errors << sourceName << ": " << fault << "\n";
    return kRuleBroken;
  }

  const std::vector<std::string> lines = source::DataFileLines(stations);
  bool clean = true;
  for (const Finding& f : CheckPlainFile(lines, given)) {
    errors << dat;
    if (f.line > 0) errors << ":" << f.line;
    errors << ": " << (f.warning ? "warning: " : "") << f.message << "\n";
    clean = clean && f.warning;
  }
  if (!clean) {
    errors << "talvo-dat: " << dat << " and " << adr << " not written\n";
    return kRuleBroken;
  }
  if (!Write(dat, PackedFile(WithSizeLine(lines, given)), errors)) return kIoError;
  if (!Write(adr, PackedFile(source::AddressFileLines(stations)), errors)) return kIoError;
  if (!Write(FrequencyFactsPath(dat), FrequencyFactsText(source::FrequencyFactsOf(stations)), errors)) return kIoError;
  return kFine;
}

}  // namespace talvo
