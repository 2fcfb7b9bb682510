// talvo-dat export: the station data as files other radio software reads.
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "data/frequency_facts.h"

namespace talvo {

inline constexpr const char* kExportHelp =
    "Usage: talvo-dat export FORMAT [OUT] [--data DAT]\n"
    "\n"
    "Writes the station data talvo reads (./TALVO.DAT, else your data folder,\n"
    "else the installed data; --data names another data file), with the frequency\n"
    "facts of the TALVO.FRQ beside it, as FORMAT to OUT (standard output without):\n"
    "  csv             one record per frequency: station, ITU code, callsign,\n"
    "                  published kHz, sideband, reference, dial kHz, TX-time, kW,\n"
    "                  Rpm/IOC, status and its date, as-of date, source, and the\n"
    "                  station's product times\n"
    "  json            the same records as a JSON array\n"
    "  weatherfax-xml  a weather-fax schedule file (root OCPNWeatherFaxSchedules)\n"
    "                  of the chart-plotter plug-in: each station's frequencies on\n"
    "                  the air and its product times, every entry with a duration;\n"
    "                  kHz 1.9 above the dial, as the plug-in tunes, and each\n"
    "                  lower-sideband frequency marked sideband=\"LSB\" and said so\n"
    "                  in its entries\n"
    "  sdrpp           the bookmarks file the SDR++ frequency manager's Import\n"
    "                  button takes (dial frequency and bandwidth in Hz, USB or LSB)\n"
    "  kiwisdr         a KiwiSDR dx label list (dial kHz, USB or LSB, station,\n"
    "                  callsign)\n"
    "The dial frequency is the published one less 1.9 kHz on the upper sideband,\n"
    "plus 1.9 kHz on the lower, unless the source gives the dial frequency.\n"
    "The bookmark and label lists and the schedule file hold only frequencies on\n"
    "the air.\n";

inline constexpr int kProducts = 7;

struct ExportStation {
  std::string name, itu, source;
  std::array<std::string, kProducts> schedules;  // empty for a station with a marker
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
// naming the file and line, when either cannot be read.
std::optional<ExportData> LoadExportData(const std::string& dataFile, std::string& error);

std::string ExportCsv(const ExportData& data);
std::string ExportJson(const ExportData& data);
std::string ExportWeatherFaxXml(const ExportData& data);
std::string ExportSdrpp(const ExportData& data);
std::string ExportKiwi(const ExportData& data);

// The formats by name, for the command line; empty for none.
using Exporter = std::string (*)(const ExportData&);
Exporter ExporterNamed(const std::string& format);

}  // namespace talvo
