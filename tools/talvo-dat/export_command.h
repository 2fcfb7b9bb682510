// talvo-dat export: the station data as files other radio software reads.
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/frequency_facts.h"
#include "data/products.h"

namespace talvo {


struct ExportStation {
  std::string name, itu, source;
  std::array<std::string, kProductCount> schedules;  // empty for a station with a marker
  std::string marker;
};

struct ExportRow {
  int station = 0;  // index into ExportData::stations
  std::string callsign, txTime, power, rpmIoc;
  FrequencyFacts facts;
  int64_t publishedHertz = 0, dialHertz = 0;
};

struct ExportData {
  std::vector<ExportStation> stations;
  std::vector<ExportRow> rows;  // the data file's station lines, end marker left out, in its order
};

// The data file and the frequency facts beside it; nullopt with the reason,
// naming the file and line, when either cannot be read, and when there are
// no facts: every format gives sidebands, dial frequencies or what is on the
// air, which only they tell.
std::optional<ExportData> LoadExportData(const std::string& dataFile, std::string& error);

std::string ExportCsv(const ExportData& data);
std::string ExportJson(const ExportData& data);
std::string ExportWeatherFaxXml(const ExportData& data);
std::string ExportSdrpp(const ExportData& data);
std::string ExportKiwi(const ExportData& data);

using Exporter = std::string (*)(const ExportData&);

// The export formats: the command, its help and its usage error come from
// this table, and a test holds the man page's list to it.  A new format is
// its writer, its row and its test.
struct ExportFormat {
  const char* name;
  Exporter writer;
  const char* help;  // lines joined by '\n'
};
extern const std::span<const ExportFormat> kExportFormats;

// The format of that name, or nullptr.
const ExportFormat* ExportFormatNamed(std::string_view name);
// The names as "csv, json, ..." for messages.
std::string ExportFormatNames();
// talvo-dat export --help.
std::string ExportHelp();

}  // namespace talvo
