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

StationSource Parsed(const std::string& text, std::vector<SourceError>& errors) {
  return ParseStationSource(text, errors);
}

TEST(StationSource, BuildsTheDataFileLinesInFrequencyOrderWithTheMarkerLast) {
  std::vector<SourceError> errors;
  const StationSource s = Parsed(kHead + kHamburg + kAthens, errors);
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
  EXPECT_EQ(sizes.stations, 4);
  EXPECT_EQ(sizes.details, 2);
  EXPECT_FALSE(HasErrors(CheckPlainFile(lines, sizes)));

  EXPECT_EQ(AddressFileLines(s), (std::vector<std::string>{"Hamburg", "Bernhard-Nocht-Str. 76; 20359 Hamburg; Germany",
                                                           "Athens", "-"}));
}

TEST(StationSource, QrgTakesOneDecimalAndSevenColumns) {
  for (const auto& [given, stored] : std::vector<std::pair<std::string, std::string>>{
           {"148", "  148.0"}, {"3855", " 3855.0"}, {"3622.5", " 3622.5"}, {"13882.5", "13882.5"}, {"7395.0", " 7395.0"}})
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
      {"two decimals", hamburgWith("13882.5", "13882.55"), 16, "more than one decimal"},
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
  };
  for (const Case& c : cases) {
    std::vector<SourceError> errors;
    Parsed(c.text, errors);
    std::string all;
    for (const SourceError& e : errors) all += std::to_string(e.line) + ": " + e.message + "\n";
    EXPECT_TRUE(std::any_of(errors.begin(), errors.end(), [&](const SourceError& e) {
      return e.line == c.line && e.message.find(c.message) != std::string::npos;
    })) << c.what << ", expected at line " << c.line << ", got:\n" << all;
  }
}

}  // namespace
}  // namespace talvo::source
