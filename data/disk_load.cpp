/*
 * Runs the table loading steps without the screens and turns a fatal fault into a returned error.
 * DiskFiles::Fail may not return, so it throws a private exception, which LoadStationsFromDisk
 * catches around the table steps. The facts are read afterwards, because they are checked against
 * the station lines just loaded.
 */
#include "data/disk_load.h"

#include <stdexcept>

#include "data/data_file.h"
#include "data/tables.h"
#include "ui/regular_file.h"
#include "ui/shown_text.h"

namespace talvo {

namespace {

// A type of its own, so the catch below takes only what Fail threw; other exceptions pass through
// to the caller.
struct LoadFailed : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace

std::optional<std::string> DiskFiles::Load(const std::string& name, std::string* error) {
  FileRead read = ReadRegularFile(name, kMaxDataFileBytes);
  if (!read.bytes && error) *error = read.error;
  return std::move(read.bytes);
}

void DiskFiles::Fail(const std::string& message) { throw LoadFailed(ShownText(message)); }

std::string MissingFactsNotice(const std::string& dataFilePath) {
  return ShownText("no " + FrequencyFactsPath(dataFilePath) + " beside " + dataFilePath +
                   ": the sidebands and dial frequencies are not known, nor which frequencies have ended "
                   "(talvo-dat build writes the file from the station source; talvo-dat unpack and pack keep it)");
}

bool LoadStationsFromDisk(StationData& d, std::vector<FrequencyFacts>& facts, std::string& error,
                          std::string* notice) {
  try {
    d.ScrambleKey = FormScrambleKey();
    ReadTableSizes(d);
    CreateTables(d);
    LoadTables(d);
    d.textFile.Close();
  } catch (const LoadFailed& e) {
    error = e.what();
    return false;
  }
  // Drops the first element and the end marker; the table must hold at least two elements.
  const std::vector<std::string> lines(d.StationTable.begin() + 1, d.StationTable.end() - 1);
  FrequencyFactsLoad loaded = LoadFrequencyFacts(d.dataFile.path, lines);
  if (!loaded.error.empty()) {
    error = ShownText(loaded.error);
    return false;
  }
  if (!loaded.found) {
    if (notice) *notice = MissingFactsNotice(d.dataFile.path);
    facts.clear();
    return true;
  }
  facts = std::move(loaded.rows);
  return true;
}

}  // namespace talvo
