#pragma once
// The station data read straight from disk, for the commands that run
// without the screens (talvo now, talvo-dat export): a damaged file gives the
// program's own message as an error instead of ending the run.
#include <optional>
#include <string>
#include <vector>

#include "data/data_files.h"
#include "data/frequency_facts.h"
#include "data/station_data.h"

namespace talvo {

class DiskFiles final : public DataFiles {
 public:
  std::optional<std::string> Load(const std::string& name, std::string* error) override;
  [[noreturn]] void Fail(const std::string& message) override;
};

// Loads the data file d.dataFile.path names into `d` (made over DiskFiles),
// then the frequency facts beside it; false with `error` on the first fault.
// With no TALVO.FRQ `facts` is left empty, the figures it gives not being
// known, and `notice` (when given) says so, for the caller to say once.
bool LoadStationsFromDisk(StationData& d, std::vector<FrequencyFacts>& facts, std::string& error,
                          std::string* notice = nullptr);

// What a missing TALVO.FRQ beside the data file means, and how to get it.
std::string MissingFactsNotice(const std::string& dataFilePath);

}  // namespace talvo
