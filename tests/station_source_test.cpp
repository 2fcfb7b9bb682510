// The station source: what the build makes of it, and the errors that name
// the line at fault.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "data/data_check.h"
#include "tools/talvo-dat/station_source.h"

namespace talvo::source {
namespace {

const std::string kHead =
    "# two stations\n"
    "banner:  Test banner\n"
    "caption: \" Test caption\"\n";

const std::string kHamburg =
    "\n"
    "station:  Hamburg\n"
    "itu:      D\n"
    "source:   Test list 2015\n"
    "address:  Bernhard-Nocht-Str. 76; 20359 Hamburg; Germany\n"
    "sfc-anal: 0430 1050\n"
    "sfc-prog: 0512\n"
    "500-anal: -\n"
    "500-prog: 0559 0625\n"
    "sea-state: 0830\n"
    "sat-pict: -\n"
    "trop-wng: 0546\n"
    "freq:     DDK6  13882.5 ALL       20 120/576 Test list 2015\n"
    "freq:     DDH3  3855    0600,2100 5  var     Other list, 2019\n";

const std::string kAthens =
    "station:  Athens\n"
    "itu:      GRC\n"
    "source:   Test list 2007\n"
    "address:  -\n"
    "marker:   !\n"
    "freq:     -     148     -         -  -       Test list 2007\n";

// Two areas of Hamburg's, on lines 18-20 after kHead + kHamburg.
const std::string kHamburgAreas =
    "areas:    Test list 2015\n"
    "area:     A 30N 70N 40W 30E - 30N - 70N, 40W - 30E\n"
    "area:     B 45N 60N 15W 15E mercator 45\xc2\xb0N - 60\xc2\xb0N\n";

StationSource Parsed(const std::string& text, std::vector<SourceError>& errors) {
  return ParseStationSource(text, errors);
}

// The rows of all stations are merged and sorted by frequency: 148.0, 3855.0, 13882.5, although
// the source gives Hamburg first. After the end marker come banner and caption, then ten lines for
// each station in the order of the source: name, seven schedules, source and country. Athens has
// its marker in the first schedule's place and "-" in the other six.
TEST(StationSource, BuildsTheDataFileLinesInFrequencyOrderWithTheMarkerLast) {
  std::vector<SourceError> errors;
  const StationSource s = Parsed(kHead + kHamburg + kAthens, errors);
  // The message is evaluated only when the assertion fails, that is when there is an error for
  // front() to return; on an empty vector front() is undefined.
  ASSERT_TRUE(errors.empty()) << errors.front().line << ": " << errors.front().message;

  const std::vector<std::string> expected = {
      // name 25, QTH 3, QRA 5, QRG 7, TX-time 10, Pw 2, Rpm/IOC at least 3
      "Athens                   GRC-      148.0-          -  -",
      "Hamburg                  D  DDH3  3855.00600,2100  5var",
      "Hamburg                  D  DDK6 13882.5ALL       20120/576",
      "~~ END OF LIST ~~        ZZZ~~~~~99999.9-          ----",
      "Test banner",
      " Test caption",
      "Hamburg", "0430 1050", "0512", "-", "0559 0625", "0830", "-", "0546", "Test list 2015", "D",
      "Athens", "!", "-", "-", "-", "-", "-", "-", "Test list 2007", "GRC",
  };
  const std::vector<std::string> lines = DataFileLines(s);
  EXPECT_EQ(lines, expected);

  const TableSizes sizes = SizesOf(s);
  // Three frequency rows and the end marker make 4 station lines. Details counts the ten-line
  // blocks, one for Hamburg and one for Athens.
  EXPECT_EQ(sizes.stations, 4);
  EXPECT_EQ(sizes.details, 2);
  // The generated lines go through the data file's own checker with the sizes computed from the
  // same source, so lines and sizes have to agree.
  EXPECT_FALSE(HasErrors(CheckPlainFile(lines, sizes)));

  // The address file has two lines for each station in the order of the source, and a station
  // without an address still gets its "-".
  EXPECT_EQ(AddressFileLines(s), (std::vector<std::string>{"Hamburg", "Bernhard-Nocht-Str. 76; 20359 Hamburg; Germany",
                                                           "Athens", "-"}));
}

TEST(StationSource, QrgTakesOneDecimalAndSevenColumns) {
  for (const auto& [given, stored] : std::vector<std::pair<std::string, std::string>>{
           {"148", "  148.0"}, {"3855", " 3855.0"}, {"3622.5", " 3622.5"}, {"13882.5", "13882.5"}, {"7395.0", " 7395.0"},
           {"4199.75", " 4199.8"}, {"12629.25", "12629.3"}, {"8412.54", " 8412.5"}, {"99999.85", "99999.9"}})
    EXPECT_EQ(StationLineQrg(given), stored) << given;
}

TEST(StationSource, ErrorsNameTheLineAtFault) {
  // Hamburg's block starts on line 5 of kHead + kHamburg; its freq rows are lines 16 and 17.
  struct Case {
    std::string what, text;
    int line;
    std::string message;
  };
  auto hamburgWith = [](const std::string& from, const std::string& to) {
    std::string text = kHead + kHamburg;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  const std::vector<Case> cases = {
      {"a name too long", hamburgWith("Hamburg\n", "Hamburg Pinneberg Quickborn\n"), 5, "at most 25"},
      {"a country not on the list", hamburgWith("itu:      D\n", "itu:      BRA\n"), 6, "not in the country list"},
      {"a callsign too long", hamburgWith("DDK6 ", "DDK6XY "), 16, "callsign \"DDK6XY\""},
      {"four decimals", hamburgWith("13882.5", "13882.5555"), 16, "more than three decimals"},
      {"a QRG that rounds to the marker's", hamburgWith("13882.5", "99999.85"), 16, "above 99999.8"},
      {"a status date that is none", hamburgWith("120/576 Test list 2015\n", "120/576 Test list 2015 on=2015-13\n"), 16,
       "\"2015-13\" is not a date"},
      {"on= and ended= together", hamburgWith("2019\n", "2019 on=2019 ended=2020\n"), 17, "one of on= and ended="},
      {"a sideband that is none", hamburgWith("2019\n", "2019 sideband=DSB\n"), 17, "USB or LSB"},
      {"a reference that is none", hamburgWith("2019\n", "2019 ref=assigned\n"), 17, "carrier or dial"},
      {"a row of option words only", hamburgWith(" Other list, 2019", " on=2019"), 17, "the row's source"},
      {"a ceased date that is none", hamburgWith("address:", "ceased: soon\naddress:"), 8, "ceased: \"soon\""},
      {"an as-of date that is none", hamburgWith("address:", "as-of: 2015-02-30\naddress:"), 8, "as-of:"},
      {"a QRG that is no number", hamburgWith("13882.5", "13882,5"), 16, "not a number of kHz"},
      {"a QRG at the marker's", hamburgWith("13882.5", "99999.9"), 16, "above 99999.8"},
      {"a TX-time too long", hamburgWith("0600,2100", "0600,2100,2200"), 17, "at most 10"},
      {"a power that is no number", hamburgWith(" 5  var", " 5kW  var"), 17, "power \"5kW\""},
      {"an Rpm/IOC too long", hamburgWith("120/576", "120/576/288"), 16, "at most 7"},
      {"a row without its source", hamburgWith(" Other list, 2019", ""), 17, "the row's source"},
      {"a schedule missing", hamburgWith("sat-pict: -\n", ""), 5, "no sat-pict: line"},
      {"a marker and schedules", hamburgWith("trop-wng: 0546\n", "trop-wng: 0546\nmarker: #\n"), 5,
       "a marker and schedules"},
      {"an unknown marker", kHead + kAthens.substr(0, kAthens.find("marker:")) + "marker:   ?\n" +
                                kAthens.substr(kAthens.find("freq:")), 8, "not one of # * & ! %"},
      {"a key twice", hamburgWith("sfc-prog: 0512\n", "sfc-prog: 0512\nsfc-prog: 0513\n"), 11, "a second sfc-prog:"},
      {"an unknown key", hamburgWith("sat-pict: -\n", "sat-pict: -\nsat-pic: 0100\n"), 15, "unknown key \"sat-pic\""},
      {"an empty value", hamburgWith("address:  Bernhard-Nocht-Str. 76; 20359 Hamburg; Germany\n", "address:\n"), 8,
       "needs a value"},
      {"a station known by name only", kHead + kAthens.substr(0, kAthens.find("freq:")), 4, "no freq: line"},
      {"no address line", hamburgWith("address:  Bernhard-Nocht-Str. 76; 20359 Hamburg; Germany\n", ""), 5,
       "no address: line"},
      {"the same station twice", kHead + kHamburg + kHamburg, 19, "a second station named \"Hamburg\""},
      {"a line without a key", hamburgWith("sat-pict: -\n", "sat-pict -\n"), 14, "expected \"key: value\""},
      {"a freq before any station", kHead + "freq: X 1 - - - src\n", 4, "before the first station"},
      {"a banner too long", "banner: " + std::string(74, 'x') + "\ncaption: c\n" + kHamburg, 1, "at most 73"},
      {"a caption too long", "banner: b\ncaption: " + std::string(45, 'x') + "\n" + kHamburg, 2, "at most 44"},
      {"a banner after a station", kHead + kHamburg + "banner: again\n", 18, "before the first station"},
      {"an 8-bit character", hamburgWith("Germany", "Deutschl\xc3\xa4nd"), 8, "7-bit"},
      {"no caption", "banner: b\n" + kHamburg, 0, "no caption: line"},
      // Map areas: lines 18 on, after Hamburg's rows.
      {"a chart on an area not printed", kHead + kHamburg + kHamburgAreas + "chart: 0512 9 PROG\n", 21,
       "unknown area code \"9\" for \"Hamburg\""},
      {"an edge out of range", kHead + kHamburg + "areas: Test list 2015\narea: A 20N 91N 10W 30E - x\n", 19,
       "north edge: \"91N\" is beyond 90"},
      {"a longitude for a latitude", kHead + kHamburg + "areas: Test list 2015\narea: A 20W 60N 10W 30E - x\n", 19,
       "south edge: \"20W\" is a longitude"},
      {"areas without their source", kHead + kHamburg + "area: A 20N 60N 10W 30E - x\n", 5, "no areas: line"},
      {"a control character in a printed text",
       kHead + kHamburg + "areas: Test list 2015\narea: A 20N 60N 10W 30E - x\x1b[2J\n", 19, "printable UTF-8"},
  };
  for (const Case& c : cases) {
    // A fresh list for each case, so that errors of an earlier case cannot satisfy a later one.
    std::vector<SourceError> errors;
    Parsed(c.text, errors);
    std::string all;
    for (const SourceError& e : errors) all += std::to_string(e.line) + ": " + e.message + "\n";
    // One change may raise more than one error. It is enough that one of them has both the
    // expected line and the expected words; the failure message shows them all.
    EXPECT_TRUE(std::any_of(errors.begin(), errors.end(), [&](const SourceError& e) {
      return e.line == c.line && e.message.find(c.message) != std::string::npos;
    })) << c.what << ", expected at line " << c.line << ", got:\n" << all;
  }
}

// A chart line may name several times, "0430/1050 A", or several areas, "0512 A/B". These two
// lines cover three of Hamburg's seven times. The other four are warnings from a separate call and
// leave the error list empty.
TEST(StationSource, MapAreasGoToTalvoMapWithEachChartsAreaAndUnmatchedTimesWarned) {
  std::vector<SourceError> errors;
  const StationSource s = Parsed(kHead + kHamburg + kHamburgAreas + "chart: 0430/1050 A SFC ANALYSIS\n" +
                                     "chart: 0512 A/B SFC PROG\n" + kAthens,
                                 errors);
  ASSERT_TRUE(errors.empty()) << errors.front().line << ": " << errors.front().message;
  const std::vector<StationAreas> areas = MapAreasOf(s);
  ASSERT_EQ(areas.size(), 1u);  // Athens has none
  EXPECT_EQ(areas[0].station, "Hamburg");
  // The word "mercator" before the coordinates in the area line is not part of the printed text,
  // and the degree signs pass through as UTF-8.
  EXPECT_EQ(areas[0].areas[1].printed, "45\xc2\xb0N - 60\xc2\xb0N");
  // Written out and read back, the blocks must compare equal, so a field that only the writer or
  // only the reader handles shows up here.
  const MapAreasFile file = ParseMapAreas(MapAreasText(areas), "TALVO.MAP");
  ASSERT_EQ(file.error, "");
  EXPECT_EQ(file.stations, areas);
  // 0559, 0625, 0830 and 0546 have no chart line.
  const std::vector<SourceError> warnings = UnmatchedChartTimes(s);
  ASSERT_EQ(warnings.size(), 4u);
  // The warning carries the line of Hamburg's "areas:", not that of the schedule the time comes
  // from; the time itself is in the message.
  EXPECT_EQ(warnings[0].line, 18);
  EXPECT_NE(warnings[0].message.find("0559"), std::string::npos) << warnings[0].message;
}

// The source name has no field in the data file: it travels in TALVO.MAP,
// also for a station without map areas.
TEST(StationSource, ASourceNameGoesToTalvoMapWithOrWithoutAreas) {
  std::vector<SourceError> errors;
  std::string athens = kAthens;
  // Inserted before "itu:", so it becomes the second line of the Athens block and still belongs to
  // that station.
  athens.insert(athens.find("itu:"), "source-name: Athinai\n");
  const StationSource s = Parsed(kHead + kHamburg + kHamburgAreas + athens, errors);
  ASSERT_TRUE(errors.empty()) << errors.front().line << ": " << errors.front().message;
  const std::vector<StationAreas> blocks = MapAreasOf(s);
  // Athens has no areas and would have no block without its source name, as the test before shows.
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[0].sourceName, "");
  EXPECT_EQ(blocks[1].station, "Athens");
  EXPECT_EQ(blocks[1].sourceName, "Athinai");
  EXPECT_TRUE(blocks[1].areas.empty());
  const std::string text = MapAreasText(blocks);
  // The leading line break requires the block to begin on a line of its own, with the source name
  // directly after the station.
  EXPECT_NE(text.find("\nstation: Athens\nsource-name: Athinai\n"), std::string::npos) << text;
  // Reading back must also keep a block that has a source name and no areas.
  const MapAreasFile file = ParseMapAreas(text, "TALVO.MAP");
  ASSERT_EQ(file.error, "");
  EXPECT_EQ(file.stations, blocks);
}

// Status, sideband and reference per row: the station lines show ended rows
// and ceased stations in TX-time, and the facts file follows the station
// lines' order whatever order the source gives.
TEST(StationSource, RowFactsMarkTheListingAndFollowItsOrder) {
  // Neither stations nor rows are in frequency order, so the listing has to sort them. Tokyo has
  // an ended row, Taipei has ceased as a whole, and Athens gives its own as-of date. The last row
  // ends in "= no option", where the lone equals sign is ordinary source text.
  const std::string text = kHead +
                           "station:  Tokyo\n"
                           "itu:      J\n"
                           "source:   Test list 2015\n"
                           "address:  -\n"
                           "marker:   !\n"
                           "freq:     JMH2  7795    ALL       5  120/576 Test list 2015 on=2015-07-16\n"
                           "freq:     JMH   7305    0000-1200 -  -       Blog 2007 ended=2007-03-01\n"
                           "freq:     RKS72 6328.5  -         -  -       Kiwi list sideband=LSB on=2022\n"
                           "freq:     SVJ4  4481    -         -  -       NWS 2019 ref=dial on=2019-01-31\n"
                           "\n"
                           "station:  Taipei\n"
                           "itu:      TAI\n"
                           "ceased:   2013-10\n"
                           "source:   Test list 2009\n"
                           "address:  -\n"
                           "marker:   !\n"
                           "freq:     BMF   4199.75 ALL       10 120/576 NWS 2015 on=2015-07-16\n"
                           "freq:     BMF   13900   -         10 120/576 NWS 2015\n"
                           "\n"
                           "station:  Athens\n"
                           "itu:      GRC\n"
                           "as-of:    2025-03-07\n"
                           "source:   Test list 2007\n"
                           "address:  -\n"
                           "marker:   !\n"
                           "freq:     -     148     -         -  -       Test list 2007 = no option\n";
  std::vector<SourceError> errors;
  const StationSource s = Parsed(text, errors);
  ASSERT_TRUE(errors.empty()) << errors.front().line << ": " << errors.front().message;
  const std::vector<std::string> lines = DataFileLines(s);
  // Four Tokyo rows, two of Taipei and one of Athens. The end marker, banner and caption follow at
  // 7 to 9, so the ten-line detail blocks begin at 10, 20 and 30, in the order of the source.
  const std::vector<std::string> stationLines(lines.begin(), lines.begin() + 7);
  // The TX-time given in the source is replaced once a row has ended: JMH's 0000-1200 becomes
  // "ended 2007", which fills the ten columns exactly and leaves room for the year alone. Taipei's
  // ceased date turns both of its rows into "off 2013", even the one marked ALL.
  EXPECT_EQ(stationLines, (std::vector<std::string>{
                              "Athens                   GRC-      148.0-          -  -",
                              "Taipei                   TAIBMF   4199.8off 2013  10120/576",
                              "Tokyo                    J  SVJ4  4481.0-          -  -",
                              "Tokyo                    J  RKS72 6328.5-          -  -",
                              "Tokyo                    J  JMH   7305.0ended 2007 -  -",
                              "Tokyo                    J  JMH2  7795.0ALL        5120/576",
                              "Taipei                   TAIBMF  13900.0off 2013  10120/576",
                          }));
  EXPECT_FALSE(HasErrors(CheckPlainFile(lines, SizesOf(s))));
  // The ninth detail line ends with the as-of date: the newest row or ceased
  // date, or the one given.
  EXPECT_EQ(lines[10 + 8], "Test list 2015; as of 2022");
  // Taipei's row date 2015-07-16 is newer than its ceased date 2013-10, so the row's date is
  // shown.
  EXPECT_EQ(lines[20 + 8], "Test list 2009; as of 2015-07-16");
  // No row of Athens has a date, and the date on its "as-of:" line is used.
  EXPECT_EQ(lines[30 + 8], "Test list 2007; as of 2025-03-07");

  const std::vector<FrequencyFacts> facts = FrequencyFactsOf(s);
  // Facts and station lines are paired by position alone, so their number must match before the
  // indexes below mean anything.
  ASSERT_EQ(facts.size(), stationLines.size());
  const auto at = [&](int i) { return facts[std::size_t(i)]; };
  EXPECT_EQ(at(0).source, "Test list 2007 = no option");
  // A row without on= or ended= has "-" for its date.
  EXPECT_EQ(at(0).statusDate, "-");
  EXPECT_EQ(at(1).status, FrequencyStatus::kEnded);  // a ceased station's rows ended with it
  // The ceased date wins over the row's own on=2015-07-16, which still counts for the as-of date.
  EXPECT_EQ(at(1).statusDate, "2013-10");
  // The facts keep the frequency as the source writes it, while the station line has it rounded to
  // 4199.8.
  EXPECT_EQ(at(1).kiloHertz, "4199.75");
  EXPECT_EQ(at(1).asOf, "2015-07-16");
  EXPECT_EQ(at(2).reference, Reference::kDial);
  EXPECT_EQ(at(3).sideband, Sideband::kLsb);
  // Option words are taken off the end of the row, so the source is left without "sideband=LSB
  // on=2022".
  EXPECT_EQ(at(3).source, "Kiwi list");
  EXPECT_EQ(at(4).status, FrequencyStatus::kEnded);
  EXPECT_EQ(at(4).statusDate, "2007-03-01");
  EXPECT_EQ(at(5).status, FrequencyStatus::kOn);
  // This row has no date of its own and takes the station's ceased date too.
  EXPECT_EQ(at(6).statusDate, "2013-10");

  // The facts are read back against the station lines they were made with, in the same order, and
  // every row must compare equal.
  const FrequencyFactsLoad back = ParseFrequencyFacts(FrequencyFactsText(facts), stationLines, "TALVO.FRQ");
  EXPECT_EQ(back.error, "");
  EXPECT_EQ(back.rows, facts);
}

}  // namespace
}  // namespace talvo::source
