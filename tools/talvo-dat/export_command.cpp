#include "tools/talvo-dat/export_command.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>

#include "cli/options.h"
#include "data/data_lookup.h"
#include "data/json_text.h"
#include "data/station_rules.h"
#include "onair/schedule_file.h"
#include "schedule/schedule.h"
#include "ui/cp437.h"
#include "ui/markup_text.h"

namespace talvo {

namespace {

// Texts as the formats want them, UTF-8; the data file holds code page 437.
std::string Text(std::string_view stored) { return cp437::ToUtf8(stored); }

// The chart-plotter plug-in tunes its receiver this far below a schedule's kHz.
constexpr int64_t kPlugInDialOffsetHertz = 1900;

// A radiofax signal in SSB: the passband a receiver opens for it.
constexpr int kBandwidthHertz = 3000;

std::string Kilohertz(int64_t hertz) { return HertzToKiloHertz(hertz); }

std::string SidebandName(Sideband s) { return std::string(SidebandText(s)); }
const char* ReferenceName(Reference r) { return r == Reference::kDial ? "dial" : "carrier"; }
const char* StatusName(FrequencyStatus s) { return s == FrequencyStatus::kEnded ? "ended" : "on"; }
bool OnAir(const ExportRow& row) { return row.facts.status == FrequencyStatus::kOn; }

// ---- CSV (RFC 4180: CR LF, a field with a comma, quote or line end in quotes)

std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  // A quote inside the field is doubled: 5" gauge is written as "5"" gauge".
  for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

// ---- JSON

std::string JsonNumberOrNull(const std::string& digits) {
  // JSON allows no leading zeros, so the digits go through a number: "05" comes out as 5. A "-" or
  // an empty field gives null. The digits have to fit an int, as std::stoi throws beyond that.
  return !digits.empty() && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })
             ? std::to_string(std::stoi(digits))
             : "null";
}

// ---- XML

// A minute of the day as HHMM.
std::string Hhmm(int minute) {
  const auto two = [](int n) { return std::string(n < 10 ? "0" : "") + std::to_string(n); };
  // The hour wraps at midnight: 605 gives 1005, and 1440 gives 0000 rather than 2400.
  return two(minute / 60 % 24) + two(minute % 60);
}

std::vector<std::string> Times(const std::string& field) {
  std::vector<std::string> times;
  for (int minute : schedule::ParseScheduleField(field).minutes) times.push_back(Hhmm(minute));
  return times;
}

}  // namespace

std::optional<ExportData> LoadExportData(const std::string& dataFile, std::string& error) {
  DataFileChoice file;
  file.path = dataFile;
  std::string notice;
  const std::optional<std::vector<schedule::Station>> stations = onair::LoadStations(file, error, &notice);
  if (!stations) return std::nullopt;
  if (!notice.empty()) {
    error = "nothing exported: " + notice;
    return std::nullopt;
  }
  ExportData data;
  std::vector<std::pair<int, ExportRow>> rows;  // each with its place in the data file
  for (std::size_t k = 0; k < stations->size(); ++k) {
    const schedule::Station& s = (*stations)[k];
    data.stations.push_back({Text(s.name), s.itu, Text(s.source), s.schedules, s.marker});
    for (const schedule::Frequency& f : s.frequencies)
      rows.push_back({f.line,
                      {.station = int(k), .callsign = f.callsign, .txTime = f.txTime, .power = f.power,
                       .rpmIoc = f.rpmIoc, .facts = f.facts.value(), .publishedHertz = f.published, .dialHertz = f.dial.value().hertz}});
  }
  std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& [line, row] : rows) data.rows.push_back(std::move(row));
  return data;
}

std::string ExportCsv(const ExportData& data) {
  std::string out =
      "station,itu,callsign,published_khz,sideband,reference,dial_khz,tx_time,power_kw,rpm_ioc,status,status_date,"
      "as_of,source";
  for (const ProductNames& product : kProducts) out += "," + std::string(product.key);
  out += "\r\n";
  for (const ExportRow& r : data.rows) {
    const ExportStation& s = data.stations[std::size_t(r.station)];
    const std::vector<std::string> fields = {
        s.name, s.itu, r.callsign, Kilohertz(r.publishedHertz), SidebandName(r.facts.sideband),
        ReferenceName(r.facts.reference), Kilohertz(r.dialHertz), r.txTime, r.power == "-" ? "" : r.power, r.rpmIoc,
        StatusName(r.facts.status), r.facts.statusDate, r.facts.asOf, r.facts.source};
    std::string line;
    for (const std::string& f : fields) line += (line.empty() ? "" : ",") + CsvField(f);
    for (const std::string& schedule : s.schedules) {
      std::string times;
      for (const std::string& t : Times(schedule)) times += (times.empty() ? "" : " ") + t;
      line += "," + CsvField(times);
    }
    out += line + "\r\n";
  }
  return out;
}

std::string ExportJson(const ExportData& data) {
  std::string out = "[\n";
  for (std::size_t i = 0; i < data.rows.size(); ++i) {
    const ExportRow& r = data.rows[i];
    const ExportStation& s = data.stations[std::size_t(r.station)];
    out += "  {\"station\": " + JsonString(s.name) + ", \"itu\": " + JsonString(s.itu) +
           ", \"callsign\": " + JsonString(r.callsign) + ", \"published_khz\": " + Kilohertz(r.publishedHertz) +
           ", \"sideband\": \"" + SidebandName(r.facts.sideband) + "\", \"reference\": \"" +
           ReferenceName(r.facts.reference) + "\", \"dial_khz\": " + Kilohertz(r.dialHertz) +
           ", \"tx_time\": " + JsonString(r.txTime) + ", \"power_kw\": " + JsonNumberOrNull(r.power) +
           ", \"rpm_ioc\": " + JsonString(r.rpmIoc) + ", \"status\": \"" + StatusName(r.facts.status) +
           "\", \"status_date\": " + (r.facts.statusDate == kUnknownDate ? "null" : JsonString(r.facts.statusDate)) +
           ", \"as_of\": " + (r.facts.asOf == kUnknownDate ? "null" : JsonString(r.facts.asOf)) +
           ", \"source\": " + JsonString(r.facts.source) + ", \"products\": {";
    for (int j = 0; j < kProductCount; ++j) {
      out += std::string(j ? ", " : "") + "\"" + std::string(kProducts[std::size_t(j)].key) + "\": [";
      const std::vector<std::string> times = Times(s.schedules[std::size_t(j)]);
      for (std::size_t t = 0; t < times.size(); ++t) out += (t ? ", \"" : "\"") + times[t] + "\"";
      out += "]";
    }
    out += std::string("}}") + (i + 1 < data.rows.size() ? "," : "") + "\n";
  }
  return out + "]\n";
}

// The plug-in lists a station's frequencies by the hours they send: one
// Frequency element per TX-time, holding the products sent in its hours, each
// running until the station's next product, 20 minutes at most.  Its alarm
// tells the user to tune 1.9 kHz below khz, on the upper sideband: so khz is
// the frequency 1.9 kHz above the dial, and a lower-sideband row, marked
// sideband="LSB", gets an element of its own whose entries say so (the
// plug-in reads only khz and the Map elements; other attributes it passes by).
std::string ExportWeatherFaxXml(const ExportData& data) {
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<OCPNWeatherFaxSchedules>\n";
  for (std::size_t k = 0; k < data.stations.size(); ++k) {
    const ExportStation& s = data.stations[k];
    std::vector<std::pair<int, int>> starts;  // minute of day, product
    for (int j = 0; j < kProductCount; ++j)
      for (int minute : schedule::ParseScheduleField(s.schedules[std::size_t(j)]).minutes) starts.push_back({minute, j});
    std::sort(starts.begin(), starts.end());
    std::set<int> minutes;
    for (const auto& [minute, product] : starts) minutes.insert(minute);
    const auto duration = [&](int minute) {
      const auto next = minutes.upper_bound(minute);
      const int gap = next == minutes.end() ? *minutes.begin() + schedule::kMinutesPerDay - minute : *next - minute;
      return std::clamp(gap, 1, int(schedule::kLongestProduct.count()));
    };

    // The upper-sideband rows of a TX-time share an element; each LSB row
    // has one, its entries naming its dial.
    struct Group {
      std::string txTime;
      std::vector<const ExportRow*> rows;
      bool lsb = false;
    };
    std::vector<Group> groups;  // in the order of the first frequency of each
    for (const ExportRow& r : data.rows) {
      if (r.station != int(k) || !OnAir(r)) continue;
      const bool lsb = r.facts.sideband == Sideband::kLsb;
      const auto shared = std::find_if(groups.begin(), groups.end(), [&](const Group& g) { return !lsb && !g.lsb && g.txTime == r.txTime; });
      if (shared != groups.end())
        shared->rows.push_back(&r);
      else
        groups.push_back({r.txTime, {&r}, lsb});
    }
    std::string body;
    for (const Group& group : groups) {
      const schedule::TxWindow tx = schedule::ParseTxTime(group.txTime);
      const ExportRow& first = *group.rows.front();
      const std::string note =
          group.lsb ? " (lower sideband; published " + Kilohertz(first.publishedHertz) + " kHz)" : "";
      std::string maps;
      for (const auto& [minute, product] : starts) {
        if (!schedule::Sends(tx, minute)) continue;
        maps += "      <Map Time=\"" + Hhmm(minute) + "\" Contents=\"" +
                MarkupEscaped(std::string(kProducts[std::size_t(product)].title) + note) +
                "\" Duration=\"" + std::to_string(duration(minute)) + "\"/>\n";
      }
      if (maps.empty()) continue;
      std::string khz;
      for (const ExportRow* r : group.rows) khz += (khz.empty() ? "" : ",") + Kilohertz(r->dialHertz + kPlugInDialOffsetHertz);
      body += "    <Frequency khz=\"" + khz + "\" sideband=\"" + SidebandName(group.lsb ? Sideband::kLsb : Sideband::kUsb) + "\">\n" + maps +
              "    </Frequency>\n";
    }
    if (!body.empty()) out += "  <Station Name=\"" + MarkupEscaped(s.name) + "\">\n" + body + "  </Station>\n";
  }
  return out + "</OCPNWeatherFaxSchedules>\n";
}

namespace {

// "Cape Naval ZSJ 4014.0": a bookmark or label name; a second one alike gets " (2)".
std::vector<std::string> UniqueNames(const ExportData& data, const std::vector<const ExportRow*>& rows) {
  std::vector<std::string> names;
  std::set<std::string> taken;
  for (const ExportRow* r : rows) {
    const std::string base = data.stations[std::size_t(r->station)].name + (r->callsign == "-" ? "" : " " + r->callsign) +
                             " " + Kilohertz(r->publishedHertz);
    std::string name = base;
    // The insertion is both the test and the claim. A third name alike finds the base and " (2)"
    // taken and ends as " (3)". The names come out in the order of the rows, so names[i] belongs
    // to rows[i].
    for (int n = 2; !taken.insert(name).second; ++n) name = base + " (" + std::to_string(n) + ")";
    names.push_back(name);
  }
  return names;
}

// The pointers lead into data.rows and hold as long as that vector lives unchanged. The sort is
// stable, so rows of the same dial frequency stay in data-file order.
std::vector<const ExportRow*> OnAirByDial(const ExportData& data) {
  std::vector<const ExportRow*> rows;
  for (const ExportRow& r : data.rows)
    if (OnAir(r)) rows.push_back(&r);
  std::stable_sort(rows.begin(), rows.end(), [](const ExportRow* a, const ExportRow* b) { return a->dialHertz < b->dialHertz; });
  return rows;
}

}  // namespace

// What SDR++'s frequency manager takes from its Import button: an object whose
// "bookmarks" each have a frequency and bandwidth in Hz and the radio
// module's mode; they join the list selected there, beside the user's own.
std::string ExportSdrpp(const ExportData& data) {
  const std::vector<const ExportRow*> rows = OnAirByDial(data);
  const std::vector<std::string> names = UniqueNames(data, rows);
  std::string out = "{\n  \"bookmarks\": {\n";
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // The radio module's modes: 4 is USB, 6 LSB.
    const int mode = rows[i]->facts.sideband == Sideband::kLsb ? 6 : 4;
    out += "    " + JsonString(names[i]) + ": {\"bandwidth\": " + std::to_string(kBandwidthHertz) +
           ", \"frequency\": " + std::to_string(rows[i]->dialHertz) + ", \"mode\": " + std::to_string(mode) + "}" +
           (i + 1 < rows.size() ? "," : "") + "\n";
  }
  return out + "  }\n}\n";
}

// KiwiSDR's dx label list: the dial frequency in kHz, the mode, the label and
// its note (here the callsign), then the label's options.
std::string ExportKiwi(const ExportData& data) {
  const std::vector<const ExportRow*> rows = OnAirByDial(data);
  std::string out = "{\"dx\":[\n";
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const ExportRow& r = *rows[i];
    std::string khz = Kilohertz(r.dialHertz);
    // For "4012.1" the length 6 less the point's place 4 is 2, so a zero is added: "4012.10".
    // "4012.15" gives 3 and stays.
    if (khz.size() - khz.find('.') < 3) khz += '0';  // two decimals at least, as the labels are written
    out += "[" + khz + ", \"" + SidebandName(r.facts.sideband) + "\", " +
           JsonString(data.stations[std::size_t(r.station)].name) + ", " + JsonString(r.callsign == "-" ? "" : r.callsign) +
           ", {\"T0\":1}]" + (i + 1 < rows.size() ? "," : "") + "\n";
  }
  return out + "]}\n";
}

namespace {

constexpr ExportFormat kFormats[] = {
    {"csv", ExportCsv,
     "one record per frequency: station, ITU code, callsign,\n"
     "published kHz, sideband, reference, dial kHz, TX-time, kW,\n"
     "Rpm/IOC, status and its date, as-of date, source, and the\n"
     "station's product times"},
    {"json", ExportJson, "the same records as a JSON array"},
    {"weatherfax-xml", ExportWeatherFaxXml,
     "a weather-fax schedule file (root OCPNWeatherFaxSchedules)\n"
     "of the chart-plotter plug-in: each station's frequencies on\n"
     "the air and its product times, every entry with a duration;\n"
     "kHz 1.9 above the dial, as the plug-in tunes, and each\n"
     "lower-sideband frequency marked sideband=\"LSB\" and said so\n"
     "in its entries"},
    {"sdrpp", ExportSdrpp,
     "the bookmarks file the SDR++ frequency manager's Import\n"
     "button takes (dial frequency and bandwidth in Hz, USB or LSB)"},
    {"kiwisdr", ExportKiwi,
     "a KiwiSDR dx label list (dial kHz, USB or LSB, station,\n"
     "callsign)"},
};

}  // namespace

const std::span<const ExportFormat> kExportFormats = kFormats;

const ExportFormat* ExportFormatNamed(std::string_view name) {
  for (const ExportFormat& f : kExportFormats)
    if (name == f.name) return &f;
  return nullptr;
}

std::string ExportFormatNames() {
  std::string names;
  for (const ExportFormat& f : kExportFormats) names += (names.empty() ? "" : ", ") + std::string(f.name);
  return names;
}

std::string ExportHelp() {
  std::vector<cli::Subcommand> rows;
  for (const ExportFormat& f : kExportFormats) rows.push_back({f.name, f.help});
  return "Usage: talvo-dat export FORMAT [OUT] [--data DAT]\n"
         "\n"
         "Writes the station data talvo reads (./TALVO.DAT, else your data folder,\n"
         "else the installed data; --data names another data file), with the frequency\n"
         "facts of the TALVO.FRQ beside it, as FORMAT to OUT (standard output without):\n" +
         cli::Help(rows, {}) +
         "The dial frequency is the published one less 1.9 kHz on the upper sideband,\n"
         "plus 1.9 kHz on the lower, unless the source gives the dial frequency.\n"
         "The bookmark and label lists and the schedule file hold only frequencies on\n"
         "the air.\n";
}

}  // namespace talvo
