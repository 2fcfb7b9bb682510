#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "data/data_check.h"
#include "data/data_codec.h"
#include "data/data_file.h"
#include "tests/fixtures/station_fixture.h"

namespace talvo {
namespace {

using V = std::vector<std::string>;

// Three station lines and the end marker, two stations with details: a file
// of 4 + 2 + 20 lines that keeps every rule.
constexpr TableSizes kSmall{4, 2};

// Lays out a station line by column: name 1-25, QTH 26-28, callsign TT001 29-33, QRG 34-40, then
// the rest. `qrg` must have 7 characters, padded on the left, or the rest shifts. The default rest
// has 15 characters, which brings the line to 55, the least the check accepts.
std::string Line(std::string_view name, std::string_view qth, std::string_view qrg, std::string_view rest = "ALL        5120") {
  std::string line(name);
  // Pads a short name with blanks; a longer one would be cut to its 25 columns.
  line.resize(25, ' ');
  std::string code(qth);
  code.resize(3, ' ');
  return line + code + "TT001" + std::string(qrg) + std::string(rest);
}

// The ten detail lines of one station. The name is the first and the country code the tenth; the
// rule tests find them by that distance.
V Details(const std::string& name, const std::string& code) {
  return {name, "0000 1200", "0600", "-", "-", "1800", "0300 0900", "-", "fictional", code};
}

V SmallFile() {
  V lines = {Line("Alpha Test", "D", " 3000.0"), Line("Beta Test", "G", " 4000.0"),
             Line("Alpha Test", "D", "12000.0"), Line("~END", "ZZZ", "99999.9"), "TEST DATA", " Test caption"};
  for (const auto& l : Details("Alpha Test", "D")) lines.push_back(l);
  for (const auto& l : Details("Beta Test", "G")) lines.push_back(l);
  return lines;
}

// The plain byte that is stored as `stored` at position `column` (0-based).
char PlainFor(char stored, std::size_t column) {
  // Descrambling the wanted stored byte gives the plain byte that scrambles to it. The x's only
  // make the line long enough for `column` to exist; the tests put the result among other
  // characters, so they rely on the scrambling going by position.
  std::string line(column + 1, 'x');
  line[column] = stored;
  Descramble(line, FormScrambleKey());
  return line[column];
}

// No findings give an empty string, so comparing with "" tests for a sound file and prints the
// findings if it is not.
std::string Describe(const std::vector<Finding>& findings) {
  std::string all;
  for (const auto& f : findings)
    all += std::to_string(f.line) + (f.warning ? ": warning: " : ": ") + f.message + "\n";
  return all;
}

TEST(CheckPlainFile, TheSmallFileAndTheFixturePass) {
  EXPECT_EQ(Describe(CheckPlainFile(SmallFile(), kSmall)), "");
  // The fixture breaks no rule; its two warnings are on purpose.
  const auto findings = CheckPlainFile(fixture::StationFixture(fixture::kFixtureStationLines, fixture::kFixtureStations),
                                       TableSizes{fixture::kFixtureStationLines, fixture::kFixtureStations});
  EXPECT_FALSE(HasErrors(findings)) << Describe(findings);
  // An ASSERT, since the next two lines index the findings; they also fix the order in which the
  // two warnings come.
  ASSERT_EQ(findings.size(), 2u) << Describe(findings);
  EXPECT_NE(findings[0].message.find("\"Testville\" begins the name \"Testville North\""), std::string::npos);
  EXPECT_NE(findings[1].message.find("\"Silent Test Station\" owns no station line"), std::string::npos);
}

// Only the frequency and country orders take the end marker in; its name
// and callsign fields may hold anything, an unknown callsign included.
TEST(CheckPlainFile, TheEndMarkersNameAndCallsignAreFree) {
  // "Aardvark" would sort before both stations by name. It passes because frequency and country
  // are compared first, and 99999.9 and ZZZ are already the last of each.
  for (const auto& [name, callsign] : {std::pair{"~END", "-----"}, std::pair{"Aardvark", "AAAAA"}, std::pair{"", "     "}}) {
    V file = SmallFile();
    file[3] = Line(name, "ZZZ", "99999.9");
    // Offset 28 is column 29, where the five characters of the callsign begin.
    file[3].replace(28, 5, callsign);
    EXPECT_EQ(Describe(CheckPlainFile(file, kSmall)), "") << name << " " << callsign;
  }
}

TEST(CheckPlainFile, EveryRuleReportsItsLine) {
  // Counted from 1: the first details begin after 4 + 2 lines, the second ten lines later, and the
  // last of those ten is the code. The lambdas use them without a capture, which is allowed for
  // constants like these, and take 1 off to index.
  const int stationOneName = 7, stationTwoName = 17, stationTwoCode = 26;
  struct Case {
    const char* rule;
    // Spoils the file in place; `line` and `message` then say where and how the check must answer.
    std::function<void(V&)> breakIt;
    int line;
    std::string message;  // a part of it
    bool warning = false;
  };
  const Case cases[] = {
      {"too few lines", [](V& f) { f.pop_back(); }, 0, "has 25 lines; a data file has 26"},
      {"too many lines", [](V& f) { f.push_back("extra"); }, 0, "has 27 lines; a data file has 26"},
      {"stored as a comma", [](V& f) { f[14][5] = PlainFor(',', 5); }, 15, "character 6 would be stored as a comma"},
      {"stored as a leading blank", [](V& f) { f[4][0] = PlainFor(' ', 0); }, 5, "stored as a blank at the start"},
      {"stored as a leading quote", [](V& f) { f[5][0] = PlainFor('"', 0); }, 6, "stored as a double quote at the start"},
      {"stored as a CR", [](V& f) { f[8][2] = PlainFor('\r', 2); }, 9, "stored as a carriage return"},
      {"stored as a LF", [](V& f) { f[8][2] = PlainFor('\n', 2); }, 9, "stored as a line feed"},
      {"stored as a NUL", [](V& f) { f[8][2] = PlainFor('\0', 2); }, 9, "stored as a NUL"},
      {"stored as character 26", [](V& f) { f[8][2] = PlainFor('\x1a', 2); }, 9, "stored as character 26"},
      {"station line short", [](V& f) { f[1].resize(54); }, 2, "station line has 54 characters; it needs at least 55"},
      {"QRG left-aligned", [](V& f) { f[1] = Line("Beta Test", "G", "4000.0 "); }, 2, "QRG \"4000.0 \" (columns 34-40) is not a right-aligned number"},
      {"QRG not a number", [](V& f) { f[1] = Line("Beta Test", "G", " 40O0.0"); }, 2, "is not a right-aligned number"},
      {"QRG missing", [](V& f) { f[1].resize(36); }, 2, "QRG \" 40\" (columns 34-40) is not a right-aligned number"},
      {"QRG text order not value order", [](V& f) { f[2] = Line("Alpha Test", "D", "4000.00"); }, 3,
       "QRG \"4000.00\" has the value of \" 4000.0\" (line 2) but a different order as text"},
      {"out of frequency order", [](V& f) { std::swap(f[0], f[1]); }, 2, "out of frequency order: it sorts before line 1"},
      {"equal QRG out of name order",
       [](V& f) { f[0] = Line("Beta Test", "G", " 3000.0"); f[1] = Line("Alpha Test", "D", " 3000.0"); }, 2,
       "out of frequency order"},
      {"end marker not last by frequency", [](V& f) { f[3] = Line("~END", "ZZZ", "10000.0"); }, 4,
       "the end marker must sort after every other station line by frequency and station name, but line 3"},
      {"end marker tied with a line", [](V& f) { f[3] = Line("Alpha Test", "ZZZ", "12000.0"); }, 4,
       "by frequency and station name, but line 3 does not sort before it"},
      {"end marker not last by country", [](V& f) { f[3] = Line("~END", "AAA", "99999.9"); }, 4,
       "must sort after every other station line by country and station name, but line 1"},
      {"QTH not in the list", [](V& f) { f[1] = Line("Beta Test", "GB", " 4000.0"); }, 2,
       "QTH \"GB \" (columns 26-28) is not a code of the country list"},
      {"detail name empty", [](V& f) { f[stationTwoName - 1] = ""; }, stationTwoName,
       "station name is empty; it would own every station line"},
      {"detail name too long", [](V& f) { f[stationTwoName - 1] = std::string(26, 'B'); }, stationTwoName,
       "has 26 characters; at most 25 fit"},
      {"country code too long", [](V& f) { f[stationTwoCode - 1] = "GBRX"; }, stationTwoCode,
       "country code \"GBRX\" has 4 characters; at most 3 fit"},
      {"country code not in the list", [](V& f) { f[stationTwoCode - 1] = "GB"; }, stationTwoCode,
       "country code \"GB\" is not in the country list"},
      {"station owning no line", [](V& f) { f[stationTwoName - 1] = "Gamma Test"; }, stationTwoName,
       "station \"Gamma Test\" owns no station line", true},
      {"name beginning another", [](V& f) { f[stationOneName - 1] = "Alpha"; }, stationOneName,
       "station name \"Alpha\" begins the name \"Alpha Test\" (line 1), so it owns that station's lines too", true},
      {"two stations of one name", [](V& f) { f[stationTwoName - 1] = "Alpha Test"; }, stationTwoName,
       "station name \"Alpha Test\" is also the name on line 7; which station a line belongs to is ambiguous"},
  };
  for (const Case& c : cases) {
    V file = SmallFile();
    c.breakIt(file);
    const auto findings = CheckPlainFile(file, kSmall);
    // One change can break several rules, so the wanted finding may be among others: a line cut to
    // 36 characters loses most of its QRG and is also shorter than 55.
    const bool found = std::any_of(findings.begin(), findings.end(), [&](const Finding& f) {
      return f.line == c.line && f.warning == c.warning && f.message.find(c.message) != std::string::npos;
    });
    EXPECT_TRUE(found) << c.rule << "; found:\n" << Describe(findings);
    // A warning case must bring no error along with it, and an error case must not pass as a mere
    // warning.
    EXPECT_EQ(HasErrors(findings), !c.warning) << c.rule;
  }
}

TEST(CheckStoredFile, ChecksTheStoredBytesAndThenTheirPlainText) {
  const std::string packed = PackedFile(SmallFile());
  EXPECT_EQ(Describe(CheckStoredFile(SplitStoredLines(packed), kSmall)), "");

  V stored = SplitStoredLines(packed);
  stored[14].insert(3, ",");
  stored[20].insert(0, " ");
  const auto findings = CheckStoredFile(stored, kSmall);
  EXPECT_NE(Describe(findings).find("15: character 4 is a comma"), std::string::npos) << Describe(findings);
  EXPECT_NE(Describe(findings).find("21: character 1 is a blank at the start"), std::string::npos) << Describe(findings);

  stored = SplitStoredLines(packed);
  stored[2] = stored[0];  // a line out of frequency order, found in the descrambled text
  EXPECT_NE(Describe(CheckStoredFile(stored, kSmall)).find("3: out of frequency order"), std::string::npos);
}

// A CR without its LF splits a line in two as the program reads it, which
// ends the program's run: the check refuses it too, at the line it ends.
TEST(CheckStoredFile, ALineEndedByALoneCarriageReturnIsDamage) {
  std::string packed = PackedFile(SmallFile());
  std::size_t end = 0;
  for (int line = 1; line <= 12; ++line) end = packed.find("\r\n", end) + 2;
  packed.erase(end - 1, 1);  // line 12 ends in a lone CR
  const auto findings = CheckStoredFile(ReadStoredFile(packed), kSmall);
  EXPECT_NE(Describe(findings).find("12: it ends with a carriage return that no line feed follows"), std::string::npos)
      << Describe(findings);
  EXPECT_TRUE(HasErrors(findings));
}

TEST(DataCodec, LinesOfPlainAndStoredFiles) {
  // In a plain file the LF ends a line and a CR before it is dropped. A line end that closes the
  // text starts no further line, so "" has none at all.
  EXPECT_EQ(SplitPlainLines("a\nb\r\n\nc"), (V{"a", "b", "", "c"}));
  EXPECT_EQ(SplitPlainLines("a\r\n"), (V{"a"}));
  EXPECT_EQ(SplitPlainLines(""), V{});
  // In a stored file the CR ends the line, and an LF right after it belongs to that end. A last
  // line without an end still counts.
  EXPECT_EQ(SplitStoredLines("a\r\nb\rc\r\n\r\n"), (V{"a", "b", "c", ""}));
  EXPECT_EQ(SplitStoredLines("a\nb\r\n\x1a"), (V{"a\nb"}));  // a lone LF is a character; the end mark is no line
  EXPECT_EQ(SplitStoredLines("a\r\nb"), (V{"a", "b"}));
}

// Which line ends are lone CRs, the damage the program's reading refuses: the
// check's reading says the same.
TEST(DataCodec, ALoneCrIsACrThatSplitsTwoLines) {
  // In the last case the mark is not the final byte, so the CR before it does split two lines and
  // is lone, although the reading stops at the mark and returns only "a". The literal is split
  // there because "b" would be read as a hex digit of \x1a.
  const struct {
    const char* bytes;
    std::vector<bool> lone;
  } cases[] = {
      {"a\r\nb\r\n", {false, false}}, {"a\rb\r\n", {true, false}}, {"a\r", {false}},
      {"a\r\x1a", {false}},  // before the end mark that ends the file, as at the end
      {"a\r\x1a" "b", {true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::string(c.bytes)));
    StoredLineReader reader{c.bytes};
    std::vector<bool> lone;  // of the lines the program reads, up to the end mark
    // Reads as the program does: a line that begins with the end mark stops the loop and is not
    // counted.
    for (std::string line; reader.Next(line) && !line.starts_with(kEndOfFileMark);)
      lone.push_back(reader.LastEndedByLoneCr());
    EXPECT_EQ(lone, c.lone);
    std::vector<bool> checked = ReadStoredFile(c.bytes).endsInLoneCr;
    // The check's list may go on past the end mark; it is cut to the lines the program reads
    // before the two are compared.
    checked.resize(lone.size());
    EXPECT_EQ(checked, c.lone) << "the check";
  }
}

TEST(DataCodec, PackAndUnpackAreInverse) {
  const V plain = SmallFile();
  const std::string packed = PackedFile(plain);
  EXPECT_TRUE(LooksStored(packed));
  // Bytes above 127 and CR LF line ends are not enough to make a text look stored: this one is
  // still taken as plain.
  EXPECT_FALSE(LooksStored("Testville \x84\x94\x81 D\r\n"));
  std::string lfFile;
  for (const auto& line : plain) lfFile += line + "\n";
  EXPECT_FALSE(LooksStored(lfFile));
  // Unpacking writes LF line ends, so the result is compared with the LF form of the lines, not
  // with the CR LF of the packed file.
  EXPECT_EQ(UnpackedFile(SplitStoredLines(packed)), lfFile);
  EXPECT_EQ(PackedFile(SplitPlainLines(lfFile)), packed);
  // Every line ends in CR LF, the last one too.
  EXPECT_EQ(packed.substr(packed.size() - 2), "\r\n");
  // One LF for each line, so none has turned up inside the scrambled text.
  EXPECT_EQ(std::count(packed.begin(), packed.end(), '\n'), long(plain.size()));
}

}  // namespace
}  // namespace talvo
