// The shipped station data in the build folder, at the build's table sizes:
// it loads, browses to its end in both modes, sorts, prints as many pages as
// the printer question says, and holds only facts the compiled sources give.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "screen/pieces.h"
#include "screen/sorting.h"
#include "app/startup.h"
#include "app_test_support.h"
#include "build_config.h"
#include "data/address_file.h"
#include "data/data_check.h"
#include "data/data_codec.h"
#include "data/data_file.h"
#include "data/frequency_facts.h"
#include "data/sort.h"
#include "data/tables.h"
#include "display/station_information.h"
#include "print/listings.h"
#include "print/page_count.h"
#include "print/transmission_details.h"
#include "tools/talvo-dat/station_source.h"
#include "ui/keyboard.h"
#include "ui/memory_console.h"
#include "ui/windows.h"

namespace talvo {
namespace {

namespace fs = std::filesystem;
using testing::Snapshot;
using ui::MemoryConsole;

const std::string kBuild = TALVO_BINARY_DIR;

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A build sized otherwise runs on the fixture.
bool Shipped() { return Read(kBuild + "/TALVO.DAT") != Read(kBuild + "/fixture/TALVO.DAT"); }

#define SKIP_UNLESS_SHIPPED() \
  if (!Shipped()) GTEST_SKIP() << "this build runs on the fixture, not on the station source"

// A program at the build's sizes with the build's data and address files.
struct ShippedProgram {
  ShippedProgram() : program(std::make_unique<MemoryConsole>()), mem(program.ConsoleAs<MemoryConsole>()) {
    mem.AddFile(kDataFileName, Read(kBuild + "/TALVO.DAT"));
    mem.AddFile(kAddressFileName, Read(kBuild + "/TALVO.ADR"));
  }
  void Load() {
    FillAbbreviationTable(program);
    LoadDataFile(program);
    LoadAddressFile(program);
  }
  std::string Name(int index) const { return std::string(Field(program.StationTable[index], 1, 25)); }
  Program program;
  MemoryConsole& mem;
};

// The station source's sizes, which the data file's size line carries.
TEST(ShippedData, LoadsAtTheSourcesSizesEveryLineOwnedByOneStation) {
  SKIP_UNLESS_SHIPPED();
  ShippedProgram s;
  s.Load();
  Program& p = s.program;
  std::vector<source::SourceError> errors;
  const TableSizes sizes = source::SizesOf(
      source::ParseStationSource(Read(std::string(TALVO_SOURCE_DIR) + "/stations/stations.txt"), errors));
  ASSERT_TRUE(errors.empty());
  ASSERT_NE(sizes, TableSizes{}) << "the shipped data is not of the format's own sizes";
  EXPECT_EQ(p.StationCount, sizes.stations);
  EXPECT_EQ(p.DetailCount, sizes.details);
  std::vector<std::string> stored = SplitStoredLines(Read(kBuild + "/TALVO.DAT"));
  ASSERT_EQ(int(stored.size()), LayoutOf(sizes).totalLines + 1);
  std::string sizeLine = stored.back();
  Descramble(sizeLine, FormScrambleKey());
  EXPECT_EQ(sizeLine, SizeLine(sizes));
  stored.pop_back();
  EXPECT_EQ(CheckStoredFile(stored, sizes).size(), 0u) << "no error nor warning";
  // The banner bar's text, a blank each side of the banner, stays inside its frame.
  const int bannerFirst = CenterColumn(41, int(p.BannerLine.size()));
  EXPECT_GE(bannerFirst, 3);
  EXPECT_LE(bannerFirst + int(p.BannerLine.size()) + 1, 78);
  EXPECT_LE(p.CaptionLine.size(), 44u);
  EXPECT_EQ(p.CaptionLine[0], ' ') << "printed page headers start at its second character";

  std::vector<int> linesOf(std::size_t(p.DetailCount) + 1, 0);
  for (int i = 1; i < p.StationCount; ++i) {
    int owners = 0;
    for (int k = 1; k <= p.DetailCount; ++k)
      if (OwnsStationLine(p.DetailTable[k][1], p.StationTable[i])) ++owners, ++linesOf[std::size_t(k)];
    EXPECT_EQ(owners, 1) << p.StationTable[i];
  }
  for (int k = 1; k <= p.DetailCount; ++k) EXPECT_GT(linesOf[std::size_t(k)], 0) << p.DetailTable[k][1];

  EXPECT_EQ(p.AddressFileFound, 1);
  EXPECT_TRUE(std::any_of(p.AddressTable.begin(), p.AddressTable.end(), AddressKnown));
  for (int k = 1; k <= p.DetailCount; ++k) EXPECT_FALSE(p.DetailTable[k][9].empty()) << "source of " << k;
}

// Through the whole program: General Display in frequency order to its end
// page, then Station Information to its end page.
TEST(ShippedData, BrowsesToTheEndPageInBothModes) {
  SKIP_UNLESS_SHIPPED();
  ShippedProgram s;
  const std::string end = MemoryConsole::Extended(ui::kKeyEnd), down = MemoryConsole::Extended(ui::kKeyDown);
  s.mem.TypeAt(20, "\r");  // General Display
  s.mem.TypeAt(21, "\r");  // FREQUENCY
  s.mem.TypeAt(25, end);
  s.mem.TypeAt(30, " ");
  s.mem.TypeAt(40, down);
  s.mem.TypeAt(41, down);
  s.mem.TypeAt(42, "\r");  // Station Information
  s.mem.TypeAt(45, end);
  s.mem.TypeAt(50, " ");
  s.mem.TypeAt(60, "\x1b");
  Snapshot listingEnd(s.mem, 28), stationsEnd(s.mem, 48);
  EXPECT_EQ(RunTalvo(s.program), 0);
  ASSERT_TRUE(listingEnd.Taken() && stationsEnd.Taken());

  const Program& p = s.program;
  const std::string& last = p.StationTable[p.StationCount - 1];
  EXPECT_EQ(listingEnd.Text(2, 24, 35), " Listing sorted by FREQUENCY (QRG) ");
  EXPECT_NE(listingEnd.Text(20, 1).find(std::string(Field(last, 34, 7))), std::string::npos) << listingEnd.Text(20, 1);
  for (int row = 8; row <= 20; ++row) EXPECT_EQ(listingEnd.Text(row, 1).find("END OF LIST"), std::string::npos);

  auto padded = [](std::string name) { return name.resize(25, ' '), name; };
  EXPECT_EQ(stationsEnd.Text(3, 4, 25), padded(p.DetailTable[p.DetailCount - 12][1]));
  EXPECT_EQ(stationsEnd.Text(15, 4, 25), padded(p.DetailTable[p.DetailCount][1]));
}

TEST(ShippedData, SortsIntoEachOrderWithTheEndMarkerLast) {
  SKIP_UNLESS_SHIPPED();
  struct Order {
    const char* name;
    SortKeyColumns keys;
    StationOrder sortOrder;
  };
  for (const Order& o :
       {Order{"country", {26, 3, 1, 25}, StationOrder::Country},
        Order{"station", {1, 25, 34, 7}, StationOrder::Station},
        Order{"callsign", {29, 5, 1, 25}, StationOrder::Callsign},
        Order{"frequency", {34, 7, 1, 25}, StationOrder::Frequency}}) {
    ShippedProgram s;
    s.Load();
    Program& p = s.program;
    std::vector<std::string> before(p.StationTable.begin() + 1, p.StationTable.end());
    p.SortKeys = o.keys;
    p.SortOrder = o.sortOrder;
    SortStationTable(p);
    std::vector<std::string> after(p.StationTable.begin() + 1, p.StationTable.end());
    EXPECT_EQ(after.back(), before.back()) << o.name << ": the end marker stays last";
    for (std::size_t i = 1; i < after.size(); ++i) {
      const auto key = [&](const std::string& line) {
        return std::string(Field(line, o.keys.primaryStart, o.keys.primaryLength)) +
               std::string(Field(line, o.keys.secondaryStart, o.keys.secondaryLength));
      };
      EXPECT_LE(key(after[i - 1]), key(after[i])) << o.name << " at entry " << i + 1;
    }
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, before) << o.name << ": the same lines";
  }
}

// The first printed line wider than the page's 80 columns (its form feed
// aside), or "" when there is none.
std::string WidestLine(const std::string& paper) {
  std::istringstream lines(paper);
  for (std::string line; std::getline(lines, line);) {
    std::erase(line, '\r');
    std::erase(line, '\f');
    if (line.size() > 80) return line;
  }
  return "";
}

// Each listing prints without fault, on as many pages as the printer
// question announces for it, and no line wider than the page.
TEST(ShippedData, EachListingPrintsTheAnnouncedPages) {
  SKIP_UNLESS_SHIPPED();
  struct Listing {
    const char* name;
    PrintedListing kind;
    const char* orderName;
    SortKeyColumns keys;
    void (*print)(Program&);
  };
  using enum PrintedListing;
  for (const Listing& l :
       {Listing{"complete, frequency", CompleteListing, "FREQUENCY (QRG) ", {34, 7, 1, 25}, PrintCompleteListing},
        Listing{"complete, country", CompleteListing, "COUNTRY (QTH) ", {26, 3, 1, 25}, PrintCompleteListing},
        Listing{"ITU country list", CountryList, "COUNTRY (QTH) ", {26, 3, 1, 25}, PrintCountryList},
        Listing{"transmission info", TransmissionInfo, "FREQUENCY (QRG) ", {34, 7, 1, 25}, PrintTransmissionListing}}) {
    ShippedProgram s;
    s.Load();
    Program& p = s.program;
    p.SortKeys = l.keys;
    p.OrderName = l.orderName;
    SortStationTable(p);
    p.ListingKind = l.kind;
    const std::string announced = ListingPageCount(p, "??", l.print);
    ASSERT_EQ(announced.size(), 2u) << l.name;
    // The PRINTING window and the TitleBox, which the closing page closes.
    ui::OpenWindow(p, 2, 2, 5, 30, 112, 1, 0, 0);
    ui::OpenWindow(p, 11, 20, 2, 40, 127, 2, 2, 0);
    l.print(p);
    EXPECT_EQ(ui::OpenWindowCount(p), 0) << l.name;
    const std::string& paper = s.mem.printer;
    EXPECT_EQ(std::count(paper.begin(), paper.end(), '\f'), std::stoi(announced)) << l.name;
    EXPECT_EQ(p.printout.PageNumber, std::stoi(announced)) << l.name;
    EXPECT_EQ(paper.back(), '\n') << l.name;
    EXPECT_EQ(WidestLine(paper), "") << l.name;
  }
}

// A station's index in the detail table, 0 when the data have no such station.
int StationNamed(const Program& p, const std::string& name) {
  for (int k = 1; k <= p.DetailCount; ++k)
    if (p.DetailTable[k][1] == name) return k;
  return 0;
}

// Each schedule on the Station Information screen stays on its own rows,
// beside its own label: Tokyo's long SFC PROG is cut, not carried on to the
// 500hPa ANAL row.
TEST(ShippedData, TokyosSchedulesStayBesideTheirLabels) {
  SKIP_UNLESS_SHIPPED();
  ShippedProgram s;
  s.Load();
  Program& p = s.program;
  p.CurrentStation = int16_t(StationNamed(p, "Tokyo"));
  ASSERT_GT(p.CurrentStation, 0);
  ShowStationDetails(p);
  const std::vector<std::pair<int, std::string>> rows = {
      {3, "0240 0320 0840 0920 1440 1520"}, {4, "2040 2120"},
      {5, "0000 0020 0040 0537 0548 0630"}, {6, "0809 0820 0940 1000 1040 ..."},
      {7, "0459 1640"},                     {8, ""},
      {9, "0537 0809 1240 1251 1739 1810"}, {10, "1821 1832"},
      {11, "0651 0730 1140 1220 1330 ..."}, {12, "0110 0710 1310 1910"},
      {13, ""},                             {14, "0150 0400 0610 0750 0900 1200"},
      {15, "1350 1540 1750 1950 2140 2240"}};
  // None reaches the window's right frame, column 79, which stays the frame's.
  for (auto [row, text] : rows) {
    EXPECT_EQ(s.mem.Text(row, 48, 31), testing::Padded(text, 31)) << "row " << row;
    EXPECT_EQ(s.mem.Text(row, 79, 1), "║") << "row " << row;
  }
}

// The address area shows each station's as-of date, also where its source is
// too long for the rows its address leaves: Cape Naval's is cut before it.
TEST(ShippedData, TheAddressAreaShowsEveryAsOfDate) {
  SKIP_UNLESS_SHIPPED();
  ShippedProgram s;
  s.Load();
  Program& p = s.program;
  int dated = 0;
  for (int k = 1; k <= p.DetailCount; ++k) {
    const std::string asOf(AsOfEnding(p.DetailTable[k][9]));
    if (asOf.empty()) continue;
    ++dated;
    p.CurrentStation = int16_t(k);
    ShowStationDetails(p);
    std::string area;  // the rows joined where the wrapping broke them
    for (int row = 18; row <= 20; ++row) {
      const std::string text = s.mem.Text(row, 13, 65);
      area += text.substr(0, text.find_last_not_of(' ') + 1) + " ";
    }
    EXPECT_NE(area.find(asOf), std::string::npos) << p.DetailTable[k][1] << ": " << area;
  }
  EXPECT_GT(dated, 0);

  p.CurrentStation = int16_t(StationNamed(p, "Cape Naval"));
  ASSERT_GT(p.CurrentStation, 0);
  ShowStationDetails(p);
  EXPECT_EQ(s.mem.Text(18, 13, 65), testing::Padded("South African Weather Bureau, Shipping Forecaster; Private Bag", 65));
  EXPECT_EQ(s.mem.Text(19, 13, 65), testing::Padded("X097; Pretoria 0001; South Africa", 65));
  EXPECT_EQ(s.mem.Text(20, 13, 65), testing::Padded("Source: NWS rfax 2015-07-16 (info 2009)...; as of 2015-07-16", 65));
}

// Honolulu's Sea State Prognosis (26 times) goes on in pieces of 54
// characters: the station data page stays inside 80 columns too.
TEST(ShippedData, HonolulusStationDataPageFitsThePage) {
  SKIP_UNLESS_SHIPPED();
  ShippedProgram s;
  s.Load();
  Program& p = s.program;
  p.CurrentStation = int16_t(StationNamed(p, "Honolulu"));
  ASSERT_GT(p.CurrentStation, 0);
  ASSERT_GT(p.DetailTable[p.CurrentStation][6].size(), 108u) << "the case this is about";
  PrintStationData(p);
  EXPECT_NE(s.mem.printer.find("   Sea State Prognosis: 0230"), std::string::npos);
  EXPECT_EQ(WidestLine(s.mem.printer), "");
}

// Through the whole program: each entry of the print menu announces in the
// printer-ready dialog the number of pages it then prints.
TEST(ShippedData, ThePrintMenuAnnouncesThePagesEachListingPrints) {
  SKIP_UNLESS_SHIPPED();
  const std::string down = MemoryConsole::Extended(ui::kKeyDown);
  for (int entry = 1; entry <= 4; ++entry) {
    SCOPED_TRACE("print menu entry " + std::to_string(entry));
    ShippedProgram s;
    s.mem.TypeAt(20, down);
    s.mem.TypeAt(21, "\r");  // Print Listings
    for (int i = 1; i < entry; ++i) s.mem.TypeAt(22 + 0.1 * i, down);
    s.mem.TypeAt(23, "\r");
    if (entry == 1) s.mem.TypeAt(24, "\r");  // the complete listing asks for its order: FREQUENCY
    s.mem.TypeAt(30, " ");                   // the printer is ready
    s.mem.TypeAt(60, "\x1b");
    Snapshot dialog(s.mem, 28);
    EXPECT_EQ(RunTalvo(s.program), 0);
    ASSERT_TRUE(dialog.Taken());
    ASSERT_EQ(dialog.Text(14, 19, 40), " Number of pages that will be printed : ");
    const int announced = std::stoi(dialog.Text(14, 59, 3));
    const std::string& paper = s.mem.printer;
    EXPECT_GT(announced, 0);
    EXPECT_EQ(std::count(paper.begin(), paper.end(), '\f'), announced);
  }
}

// ---- Every station and frequency of the shipped data in the compiled facts.

using Row = std::map<std::string, std::string>;

std::vector<Row> ReadTable(const std::string& path) {
  std::vector<Row> rows;
  std::istringstream in(Read(path));
  std::vector<std::string> header;
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> cells;
    std::istringstream fields(line);
    for (std::string cell; std::getline(fields, cell, '\t');) cells.push_back(cell);
    if (line.ends_with('\t')) cells.emplace_back();
    if (header.empty()) {
      header = cells;
      continue;
    }
    Row row;
    for (std::size_t i = 0; i < header.size(); ++i) row[header[i]] = i < cells.size() ? cells[i] : "";
    rows.push_back(row);
  }
  return rows;
}

std::string RightAligned(std::string text, std::size_t width) {
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}

std::string Trimmed(std::string_view text) {
  std::string s(text);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The compiled facts: shared/stations beside the source folder, or where
// TALVO_STATION_FACTS names.
std::string FactsFolder() {
  const char* given = std::getenv("TALVO_STATION_FACTS");
  return given != nullptr && *given != '\0' ? given : std::string(TALVO_SOURCE_DIR) + "/../shared/stations";
}

// Each station and each station line comes from a row of the compiled facts,
// the newer edition's rows (stations-2025.tsv, updates-2025.tsv) taking the
// place of the older; a frequency is marked ended or off only where a source
// says it ended, and every frequency a source says ended is marked.
TEST(ShippedData, EveryStationAndFrequencyIsInTheCompiledFacts) {
  SKIP_UNLESS_SHIPPED();
  const std::string facts = FactsFolder();
  if (!fs::exists(facts + "/stations.tsv")) GTEST_SKIP() << facts << " is not there";
  std::vector<Row> stations = ReadTable(facts + "/stations.tsv"), frequencies = ReadTable(facts + "/frequencies.tsv");
  const std::vector<Row> newerStations = ReadTable(facts + "/stations-2025.tsv"),
                         updates = ReadTable(facts + "/updates-2025.tsv");
  ASSERT_FALSE(stations.empty());
  ASSERT_FALSE(frequencies.empty());
  ASSERT_FALSE(newerStations.empty());
  ASSERT_FALSE(updates.empty());
  for (const Row& newer : newerStations)
    for (Row& r : stations)
      if (r.at("station") == newer.at("station")) r = newer;
  // The newer rows first: a station line they give is theirs.
  const std::size_t newerRows = updates.size();
  frequencies.insert(frequencies.begin(), updates.begin(), updates.end());

  // The names the sources use where the shown name differs.
  std::vector<source::SourceError> errors;
  const source::StationSource src =
      source::ParseStationSource(Read(std::string(TALVO_SOURCE_DIR) + "/stations/stations.txt"), errors);
  ASSERT_TRUE(errors.empty());
  std::map<std::string, std::string> factsName;
  for (const source::Station& st : src.stations) factsName[st.name] = st.sourceName.empty() ? st.name : st.sourceName;
  const auto stationRow = [&](const std::string& name) {
    return std::find_if(stations.begin(), stations.end(), [&](const Row& r) { return r.at("station") == name; });
  };

  ShippedProgram s;
  s.Load();
  const Program& p = s.program;
  static constexpr const char* kSchedules[] = {"sfc_anal", "sfc_prog", "500_anal", "500_prog",
                                               "sea_state_prog", "sat_pict", "trop_wng"};
  for (int k = 1; k <= p.DetailCount; ++k) {
    const auto& d = p.DetailTable[k];
    const std::string name = factsName.count(d[1]) ? factsName[d[1]] : d[1];
    const auto row = stationRow(name);
    ASSERT_NE(row, stations.end()) << name << " is in no row of stations.tsv";
    const Row& r = *row;
    EXPECT_EQ(d[10], r.at("itu")) << name;
    // The source line: the compiled one, then what the newer sources add and the as-of date.
    EXPECT_TRUE(d[9].starts_with(r.at("source"))) << name << ": " << d[9];
    for (int j = 2; j <= 8; ++j) {
      const std::string expected = r.at("marker").empty() ? r.at(kSchedules[j - 2]) : j == 2 ? r.at("marker") : "-";
      EXPECT_EQ(d[std::size_t(j)], expected) << name << " line " << j;
    }
    EXPECT_EQ(p.AddressTable[std::size_t(k)], r.at("address")) << name;
  }

  const std::vector<std::string> lines(p.StationTable.begin() + 1, p.StationTable.end() - 1);
  const FrequencyFactsLoad frq = LoadFrequencyFacts(kBuild + "/TALVO.DAT", lines);
  ASSERT_TRUE(frq.found);
  ASSERT_EQ(frq.error, "");
  std::vector<bool> used(frequencies.size(), false);
  std::vector<bool> endedFound(frequencies.size(), false);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    const FrequencyFacts& f = frq.rows[i];
    const std::string shownName = Trimmed(Field(line, 1, 25));
    const std::string name = factsName.count(shownName) ? factsName[shownName] : shownName;
    const bool ended = f.status == FrequencyStatus::kEnded;
    const std::string txTime = Trimmed(Field(line, 41, 10));
    const std::string year = std::to_string(YearOf(f.statusDate));
    if (ended) {
      EXPECT_TRUE(txTime == "ended " + year || txTime.starts_with("off ")) << line;
    }
    std::size_t match = frequencies.size();
    for (std::size_t n = 0; n < frequencies.size() && match == frequencies.size(); ++n) {
      const Row& r = frequencies[n];
      if (!used[n] && r.at("station") == name && Trimmed(Field(line, 26, 3)) == r.at("itu") &&
          Trimmed(Field(line, 29, 5)) == r.at("callsign") &&
          Field(line, 34, 7) == source::StationLineQrg(r.at("freq_khz")) &&
          (ended || txTime == r.at("tx_time")) && Field(line, 51, 2) == RightAligned(r.at("power_kw"), 2) &&
          std::string(line.substr(52)) == RightAligned(r.at("rpm_ioc"), 3))
        match = n;
    }
    ASSERT_NE(match, frequencies.size()) << "station line " << i + 1 << " is in no row of the compiled facts: " << line;
    used[match] = true;
    const Row& r = frequencies[match];
    if (PublishedHertz(f) != KiloHertzToHertz(f.qrg)) {
      EXPECT_EQ(f.kiloHertz, r.at("freq_khz")) << line;
    }
    if (!ended) continue;
    // Where the compiled facts say so: an "ended" note of the newer rows, or
    // the older row's or the station's own source.
    const std::string stationSource = stationRow(name)->at("source");
    const bool said = (match < newerRows && r.at("note").starts_with("ended " + year)) ||
                      r.at("source").find("until " + year) != std::string::npos ||
                      stationSource.find("abeyance since") != std::string::npos ||
                      stationSource.find("not active") != std::string::npos;
    EXPECT_TRUE(said) << "no source says this frequency ended in " << year << ": " << line;
  }
  for (std::size_t n = 0; n < newerRows; ++n)
    if (frequencies[n].at("note").starts_with("ended "))
      for (std::size_t i = 0; i < lines.size(); ++i) {
        const Row& r = frequencies[n];
        const std::string name = factsName.count(Trimmed(Field(lines[i], 1, 25))) ? factsName[Trimmed(Field(lines[i], 1, 25))]
                                                                                  : Trimmed(Field(lines[i], 1, 25));
        if (name == r.at("station") && Field(lines[i], 34, 7) == source::StationLineQrg(r.at("freq_khz"))) {
          EXPECT_EQ(frq.rows[i].status, FrequencyStatus::kEnded) << "the newer facts say it ended: " << lines[i];
        }
      }
}

}  // namespace
}  // namespace talvo
