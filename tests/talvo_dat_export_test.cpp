// talvo-dat export: each format read back the way the program that reads it
// takes it apart (its structure, the meaning and unit of each field), on data
// built from a small made-up source with rows of both references and sidebands.
#include <expat.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/file_text.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Runs the built talvo-dat program as a child process and compares what it prints with one table
// of expected rows. The suite setup writes the source text below and builds the data file from it
// once; Export then runs one format over that file, and the tests take the result apart with
// readers of their own: ParseCsv, the JSON library, or ParseXml on top of expat. All runs share
// the two capture files out and err, which each run overwrites, so Tool reads both back before it
// returns.
const std::string kTool = std::string(TALVO_BINARY_DIR) + "/talvo-dat";

// Made-up stations: a carrier row on USB, one on LSB, a dial row, a frequency
// with more decimals than the listing shows, an ended one, a TX-time window,
// and a station that ceased.
const std::string kSource =
    "banner:  Export test stations\n"
    "caption: \" Export test\"\n"
    "\n"
    "station:   Alpha Fax\n"
    "itu:       D\n"
    "source:    test list A\n"
    "address:   -\n"
    "sfc-anal:  0000 0600 1200\n"
    "sfc-prog:  0010\n"
    "500-anal:  -\n"
    "500-prog:  -\n"
    "sea-state: 1800\n"
    "sat-pict:  -\n"
    "trop-wng:  -\n"
    "freq:      AAA1   4000     ALL        5   120/576  list A on=2025-03-07\n"
    "freq:      AAA2   6328.5   0000-0700  -   -        list B sideband=LSB on=2025\n"
    "freq:      AAA3   8000     -          -   -        list C ref=dial on=2019-01-31\n"
    "freq:      AAA4   4199.75  -          5   -        list D on=2022\n"
    "freq:      AAA5   7305     -          -   -        list E ended=2007-03-01\n"
    "\n"
    "station:   Beta \"Quoted\", Fax\n"
    "itu:       J\n"
    "ceased:    2013-10\n"
    "source:    test list F\n"
    "address:   -\n"
    "sfc-anal:  0300\n"
    "sfc-prog:  -\n"
    "500-anal:  -\n"
    "500-prog:  -\n"
    "sea-state: -\n"
    "sat-pict:  -\n"
    "trop-wng:  -\n"
    "freq:      BBB1   9000     ALL        1   120/576  list F\n";

// In the rows given by carrier the dial lies 1.9 kHz from the published frequency, below it for
// USB (4000.0 gives 3998.1) and above it for LSB (6328.5 gives 6330.4). The row given with
// ref=dial has the same value in both fields.
struct Expected {
  std::string callsign;
  double published, dial;
  std::string sideband, status;
};
// In frequency order, as the data file holds them.
const std::vector<Expected> kRows = {
    {"AAA1", 4000.0, 3998.1, "USB", "on"},    {"AAA4", 4199.75, 4197.85, "USB", "on"},
    {"AAA2", 6328.5, 6330.4, "LSB", "on"},    {"AAA5", 7305.0, 7303.1, "USB", "ended"},
    {"AAA3", 8000.0, 8000.0, "USB", "on"},    {"BBB1", 9000.0, 8998.1, "USB", "ended"},
};

std::string Read(const fs::path& path) { return talvo::testing::FileText(path); }

// The built data belongs to the suite, not to one test. A test that needs damaged or missing data
// works in a subdirectory of its own and leaves the shared files as they are.
class TalvoDatExport : public testing::Test {
 protected:
  // Runs once before the first test, so what it sets must be static. The process id in the name
  // keeps test processes running at the same time apart, and clearing the directory first removes
  // what an earlier process with the same id left behind.
  static void SetUpTestSuite() {
    dir_ = fs::path(testing::TempDir()) / ("talvo_dat_export_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the build below reads the file.
    std::ofstream(dir_ / "source.txt") << kSource;
    const std::string build = kTool + " build " + (dir_ / "source.txt").string() + " " + (dir_ / "TALVO.DAT").string() +
                              " " + (dir_ / "TALVO.ADR").string();
    // Without the data file no test here can say anything, so a failed build is fatal. The build
    // also leaves a TALVO.FRQ next to the two files named in the command; the last test copies it.
    ASSERT_EQ(std::system(build.c_str()), 0);
  }
  static void TearDownTestSuite() { fs::remove_all(dir_); }

  struct Run {
    int status;
    std::string out, err;
  };
  // Runs the tool through the shell. A non-empty in becomes the working directory first, which
  // decides where relative names and the default data file are looked for.
  static Run Tool(const std::string& arguments, const std::string& in = "") {
    // XDG_DATA_HOME points to a directory that is not created here, so data installed for the user
    // running the tests cannot stand in for the test's own.
    const std::string command = (in.empty() ? "" : "cd '" + in + "' && ") + "env XDG_DATA_HOME='" +
                                (dir_ / "no-xdg").string() + "' " + kTool + " " + arguments + " >'" +
                                (dir_ / "out").string() + "' 2>'" + (dir_ / "err").string() + "'";
    const int raw = std::system(command.c_str());
    // The value from system is a wait status, not an exit code, so it has to be unpacked before it
    // can be compared with 1 or 2. A shell that did not exit normally gives -1, which matches no
    // expected status.
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Read(dir_ / "out"), Read(dir_ / "err")};
  }
  // Returns the text on standard output. The checks are EXPECT because the fatal ASSERT forms
  // cannot be used in a function that returns a value. Standard error must be empty, so even a
  // warning fails the calling test.
  static std::string Export(const std::string& format) {
    const Run run = Tool("export " + format + " --data " + (dir_ / "TALVO.DAT").string());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    return run.out;
  }

  static fs::path dir_;
};
fs::path TalvoDatExport::dir_;

// RFC 4180: records end in CR LF, a quoted field may hold commas, doubled
// quotes and line ends.
std::vector<std::vector<std::string>> ParseCsv(const std::string& text) {
  // Starts with one record of one empty field, so back().back() exists from the first character
  // on.
  std::vector<std::vector<std::string>> records(1, std::vector<std::string>(1));
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      // The next character decides: two quotes in a row stand for one and the field goes on, a
      // single one closes it. Thus \"Beta \"\"Quoted\"\", Fax\" becomes Beta \"Quoted\", Fax, with
      // its comma kept as text.
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        records.back().back() += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        records.back().back() += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      // An empty field is opened at once, so two commas in a row, or a comma before the line end,
      // still count as a field.
      records.back().emplace_back();
    } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      // Only CR and LF together end a record. A lone LF would stay in the field as text, and the
      // record count would then come out wrong in the test.
      records.emplace_back(1);
      ++i;
    } else {
      records.back().back() += c;
    }
  }
  // The line end of the last record has already opened another one, with a single empty field; it
  // is dropped here. Empty input gives no records for the same reason.
  if (records.back().size() == 1 && records.back()[0].empty()) records.pop_back();
  return records;
}

TEST_F(TalvoDatExport, CsvHasOneRecordPerFrequencyWithItsDialFrequency) {
  const std::string text = Export("csv");
  ASSERT_NE(text.find("\r\n"), std::string::npos) << "records end in CR LF";
  const auto records = ParseCsv(text);
  ASSERT_EQ(records.size(), kRows.size() + 1);
  // Fields are found by the name in the header record, so the order of the columns is left free.
  std::map<std::string, std::size_t> column;
  for (std::size_t i = 0; i < records[0].size(); ++i) column[records[0][i]] = i;
  // Each name used below must be checked here, because operator[] on the map would add a missing
  // one with column 0 and the test would compare the wrong field.
  for (const char* name : {"station", "itu", "callsign", "published_khz", "sideband", "dial_khz", "tx_time", "power_kw",
                           "rpm_ioc", "status", "source", "sfc_anal", "trop_wng"})
    ASSERT_TRUE(column.count(name)) << name;
  for (std::size_t i = 0; i < kRows.size(); ++i) {
    const auto& r = records[i + 1];
    ASSERT_EQ(r.size(), records[0].size()) << "record " << i + 1;
    const Expected& e = kRows[i];
    EXPECT_EQ(r[column["callsign"]], e.callsign);
    // Compared as numbers, so 4000 and 4000.0 are equally good in the file.
    EXPECT_DOUBLE_EQ(std::stod(r[column["published_khz"]]), e.published) << e.callsign;
    EXPECT_DOUBLE_EQ(std::stod(r[column["dial_khz"]]), e.dial) << e.callsign;
    EXPECT_EQ(r[column["sideband"]], e.sideband) << e.callsign;
    EXPECT_EQ(r[column["status"]], e.status) << e.callsign;
  }
  // Record 0 is the header, so record 6 is the sixth row, BBB1.
  EXPECT_EQ(records[6][column["station"]], "Beta \"Quoted\", Fax") << "a name with a quote and a comma comes back whole";
  EXPECT_EQ(records[1][column["sfc_anal"]], "0000 0600 1200");
  EXPECT_EQ(records[1][column["power_kw"]], "5");
  EXPECT_EQ(records[3][column["power_kw"]], "") << "no power known";
  // The source gives full or partial dates, ended=2007-03-01 and ceased 2013-10, but the field
  // shows the year alone, with a different word for an ended frequency and a ceased station.
  EXPECT_EQ(records[4][column["tx_time"]], "ended 2007");
  EXPECT_EQ(records[6][column["tx_time"]], "off 2013");
}

TEST_F(TalvoDatExport, JsonHoldsTheSameRecordsWithNumbersInKilohertz) {
  const json records = json::parse(Export("json"));
  ASSERT_TRUE(records.is_array());
  ASSERT_EQ(records.size(), kRows.size());
  for (std::size_t i = 0; i < kRows.size(); ++i) {
    // There is no header element, so the indexes here are one lower than in the CSV test: AAA2 is
    // record 2, not 3.
    const json& r = records[i];
    const Expected& e = kRows[i];
    EXPECT_EQ(r.at("callsign"), e.callsign);
    // Checked before get<double>, which throws on a string. A quoted number would otherwise end
    // the test with an exception instead of naming the row.
    ASSERT_TRUE(r.at("published_khz").is_number() && r.at("dial_khz").is_number()) << e.callsign;
    EXPECT_DOUBLE_EQ(r.at("published_khz").get<double>(), e.published) << e.callsign;
    EXPECT_DOUBLE_EQ(r.at("dial_khz").get<double>(), e.dial) << e.callsign;
    EXPECT_EQ(r.at("sideband"), e.sideband);
    EXPECT_EQ(r.at("status"), e.status);
    EXPECT_TRUE(r.at("products").at("sfc_anal").is_array());
  }
  EXPECT_EQ(records[2].at("reference"), "carrier");
  EXPECT_EQ(records[4].at("reference"), "dial");
  EXPECT_EQ(records[0].at("power_kw"), 5);
  // AAA2 has a dash for its power, which must come out as null, so that a reader can tell unknown
  // from zero.
  EXPECT_TRUE(records[2].at("power_kw").is_null());
  EXPECT_EQ(records[0].at("products").at("sfc_anal"), json({"0000", "0600", "1200"}));
  EXPECT_EQ(records[0].at("as_of"), "2025-03-07");
  EXPECT_EQ(records[5].at("station"), "Beta \"Quoted\", Fax");
}

// An element tree from expat, enough to walk the schedule file.
struct Element {
  std::string name;
  std::map<std::string, std::string> attributes;
  std::vector<std::unique_ptr<Element>> children;
  Element* parent = nullptr;
};

// Returns a nameless node whose child is the document's root element. On bad input error is filled
// in and the tree holds just what was read until then, so the caller has to look at error first.
std::unique_ptr<Element> ParseXml(const std::string& text, std::string& error) {
  auto root = std::make_unique<Element>();
  Element* at = root.get();
  XML_Parser parser = XML_ParserCreate("UTF-8");
  // The handlers are plain C callbacks and cannot capture anything. They get the address of at,
  // the element currently open, and move it down on a start tag and up again on an end tag.
  XML_SetUserData(parser, &at);
  XML_SetElementHandler(
      parser,
      [](void* data, const XML_Char* name, const XML_Char** attributes) {
        Element*& at = *static_cast<Element**>(data);
        auto child = std::make_unique<Element>();
        child->name = name;
        child->parent = at;
        // Expat passes names and values in turn in one array that ends with a null pointer.
        for (int i = 0; attributes[i] != nullptr; i += 2) child->attributes[attributes[i]] = attributes[i + 1];
        at->children.push_back(std::move(child));
        // The child was moved into the vector, so its address must be taken from there.
        at = at->children.back().get();
      },
      [](void* data, const XML_Char*) {
        Element*& at = *static_cast<Element**>(data);
        at = at->parent;
      });
  // The last argument says that this is the whole text, which makes an unclosed element or an
  // empty document an error.
  if (XML_Parse(parser, text.data(), int(text.size()), 1) == XML_STATUS_ERROR)
    error = std::string(XML_ErrorString(XML_GetErrorCode(parser))) + " at line " +
            std::to_string(XML_GetCurrentLineNumber(parser));
  XML_ParserFree(parser);
  return root;
}

// The plug-in's loader: the root OCPNWeatherFaxSchedules holds Station
// elements only, a Station Frequency elements (khz a comma list), a Frequency
// Map elements, each with a Time (HHMM), its Contents and a Duration in minutes.
TEST_F(TalvoDatExport, TheScheduleFileHasTheLoadersStructureAndADurationOnEveryMap) {
  std::string error;
  const auto document = ParseXml(Export("weatherfax-xml"), error);
  ASSERT_EQ(error, "");
  ASSERT_EQ(document->children.size(), 1u);
  const Element& root = *document->children[0];
  EXPECT_EQ(root.name, "OCPNWeatherFaxSchedules");
  ASSERT_EQ(root.children.size(), 1u) << "the ceased station is left out";
  const Element& station = *root.children[0];
  EXPECT_EQ(station.name, "Station");
  EXPECT_EQ(station.attributes.at("Name"), "Alpha Fax");

  std::map<std::string, std::vector<std::string>> timesByKhz;
  std::map<std::string, std::string> sidebandByKhz, contentsByKhz;
  for (const auto& frequency : station.children) {
    ASSERT_EQ(frequency->name, "Frequency");
    std::vector<std::string> times;
    for (const auto& map : frequency->children) {
      ASSERT_EQ(map->name, "Map");
      const std::string& time = map->attributes.at("Time");
      ASSERT_EQ(time.size(), 4u);
      EXPECT_EQ(time.find_first_not_of("0123456789"), std::string::npos) << time;
      EXPECT_FALSE(map->attributes.at("Contents").empty());
      ASSERT_TRUE(map->attributes.count("Duration")) << "every entry, the last one too";
      const int duration = std::stoi(map->attributes.at("Duration"));
      EXPECT_GE(duration, 1);
      EXPECT_LE(duration, 20);
      times.push_back(time);
    }
    std::stringstream khz(frequency->attributes.at("khz"));
    for (std::string one; std::getline(khz, one, ',');) {
      timesByKhz[one] = times;
      sidebandByKhz[one] = frequency->attributes.at("sideband");
      contentsByKhz[one] = frequency->children.front()->attributes.at("Contents");
    }
  }
  // The plug-in's alarm says to tune 1.9 kHz below khz: so khz is the dial
  // plus 1.9, the published frequency where that is a USB carrier's.  The
  // ended frequency is gone; the window rows send only in their hours.
  EXPECT_EQ(timesByKhz.size(), 4u);
  for (const char* khz : {"4000.0", "4199.75", "6332.3", "8001.9"}) EXPECT_TRUE(timesByKhz.count(khz)) << khz;
  EXPECT_EQ(timesByKhz["4000.0"], (std::vector<std::string>{"0000", "0010", "0600", "1200", "1800"}));
  EXPECT_EQ(timesByKhz.count("7305.0"), 0u);
  // The LSB row (dial 6330.4 kHz) in an element of its own, its entries saying so.
  EXPECT_EQ(timesByKhz["6332.3"], (std::vector<std::string>{"0000", "0010", "0600"}));
  EXPECT_EQ(sidebandByKhz["6332.3"], "LSB");
  EXPECT_EQ(contentsByKhz["6332.3"], "Surface analysis (lower sideband; published 6328.5 kHz)");
  for (const char* khz : {"4000.0", "4199.75", "8001.9"}) {
    EXPECT_EQ(sidebandByKhz[khz], "USB") << khz;
    EXPECT_EQ(contentsByKhz[khz].find("sideband"), std::string::npos) << khz;
  }
}

// The frequency manager's Import button takes a file whose top level is an
// object holding "bookmarks" (and adds them to the list selected there).
TEST_F(TalvoDatExport, SdrppBookmarksAreTheFileTheImportButtonTakes) {
  const json file = json::parse(Export("sdrpp"));
  ASSERT_TRUE(file.is_object());
  EXPECT_EQ(file.size(), 1u) << "no configuration of the module's own to overwrite";
  const json& bookmarks = file.at("bookmarks");
  ASSERT_TRUE(bookmarks.is_object());
  // Keys are the names: as many as frequencies on the air, so none was lost to a twin.
  EXPECT_EQ(bookmarks.size(), 4u);
  std::map<long, int> modeByHertz;
  for (const auto& [name, bookmark] : bookmarks.items()) {
    EXPECT_FALSE(name.empty());
    EXPECT_GT(bookmark.at("bandwidth").get<double>(), 0);
    modeByHertz[std::lround(bookmark.at("frequency").get<double>())] = bookmark.at("mode");
  }
  // Modes of the radio module: 4 USB, 6 LSB.
  EXPECT_EQ(modeByHertz, (std::map<long, int>{{3998100, 4}, {4197850, 4}, {6330400, 6}, {8000000, 4}}));
}

TEST_F(TalvoDatExport, KiwiLabelsAreDialKilohertzModeStationAndCallsign) {
  const json dx = json::parse(Export("kiwisdr")).at("dx");
  ASSERT_EQ(dx.size(), 4u);
  std::vector<double> khz;
  for (const json& label : dx) {
    // The size is asserted before the label is indexed by position, as its parts have no names.
    ASSERT_TRUE(label.is_array() && label.size() == 5) << label;
    ASSERT_TRUE(label[0].is_number());
    khz.push_back(label[0]);
    EXPECT_TRUE(label[1] == "USB" || label[1] == "LSB");
    EXPECT_EQ(label[2], "Alpha Fax");
    EXPECT_TRUE(label[4].is_object());
  }
  // Compared exactly and in order, so the numbers must be written as short decimals that read back
  // to the same values.
  EXPECT_EQ(khz, (std::vector<double>{3998.1, 4197.85, 6330.4, 8000.0}));
  EXPECT_EQ(dx[2][1], "LSB");
  EXPECT_EQ(dx[2][3], "AAA2");
}

TEST_F(TalvoDatExport, ReadsTheProgramsDataAndRefusesWhatItCannotRead) {
  // From a folder with its own TALVO.DAT, to a file.
  fs::create_directories(dir_ / "here");
  // Export reads the frequency facts as well as the data file, so both have to be in the folder.
  for (const char* file : {"TALVO.DAT", "TALVO.FRQ"}) fs::copy_file(dir_ / file, dir_ / "here" / file);
  // Without --data the tool takes TALVO.DAT from the working directory, and the relative output
  // name lands there too.
  Run run = Tool("export kiwisdr labels.json", (dir_ / "here").string());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(json::parse(Read(dir_ / "here" / "labels.json")).at("dx").size(), 4u);

  run = Tool("export fax");
  // A wrong argument exits with 2, while data that is missing or does not fit, as in the cases
  // below, exits with 1.
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("unknown format fax"), std::string::npos) << run.err;
  fs::create_directories(dir_ / "empty");
  run = Tool("export csv", (dir_ / "empty").string());
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("TALVO.DAT: not in the current directory"), std::string::npos) << run.err;

  std::string frq = Read(dir_ / "here" / "TALVO.FRQ");
  // The new callsign has the same length, so nothing else in the file moves. It no longer agrees
  // with the data file, and the export must stop at that line instead of pairing the wrong facts
  // with a frequency.
  frq.replace(frq.find("AAA2"), 4, "ZZZ2");
  std::ofstream(dir_ / "here" / "TALVO.FRQ", std::ios::trunc) << frq;
  run = Tool("export csv", (dir_ / "here").string());
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("TALVO.FRQ line 4: QRG"), std::string::npos) << run.err;
}

// A frequency that is no number of kHz (a data file packed with --force)
// is left out, as the schedule leaves it out, not written as -0.001 kHz.
TEST_F(TalvoDatExport, AFrequencyThatIsNoNumberIsLeftOut) {
  fs::create_directories(dir_ / "typo");
  ASSERT_EQ(Tool("unpack " + (dir_ / "TALVO.DAT").string() + " " + (dir_ / "typo" / "plain.txt").string()).status, 0);
  // The line and its facts alike, so that the facts still match it.
  for (const char* file : {"plain.txt", "plain.txt.frq"}) {
    std::string text = Read(dir_ / "typo" / file);
    ASSERT_NE(text.find("7305.0"), std::string::npos) << file;
    text.replace(text.find("7305.0"), 6, "73O5.0");
    std::ofstream(dir_ / "typo" / file, std::ios::trunc) << text;
  }
  Tool("pack --force " + (dir_ / "typo" / "plain.txt").string() + " " + (dir_ / "typo" / "TALVO.DAT").string());
  const Run run = Tool("export csv --data " + (dir_ / "typo" / "TALVO.DAT").string());
  EXPECT_EQ(run.status, 0) << run.err;
  std::vector<std::string> callsigns;
  for (const auto& record : ParseCsv(run.out)) callsigns.push_back(record.at(2));
  EXPECT_EQ(callsigns, (std::vector<std::string>{"callsign", "AAA1", "AAA4", "AAA2", "AAA3", "BBB1"}));
}

}  // namespace
