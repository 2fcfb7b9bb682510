/*
 * Checks the tables that hold the station data and the helpers that read or change their lines. A
 * test that needs a program builds its own on a memory console, has its tables created, fills just
 * the entries it uses and compares the resulting text or index. Station and detail entries count
 * from 1, which leaves 0 free as the lookups' answer for no match. Station lines are fixed-column
 * text, so blanks in the literals are significant. Data that breaks a width limit raises
 * FatalErrorRaised, whose message is compared word for word.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "context/program.h"
#include "data/station_rules.h"
#include "data/tables.h"
#include "ui/memory_console.h"

namespace talvo {
namespace {

// CreateTables has to run before a test writes an entry, because it gives the tables their sizes.
// Tests pass smaller sizes when they need only a few entries.
std::unique_ptr<Program> NewProgram(TableSizes sizes = TableSizes{253, 86}) {
  auto p = std::make_unique<Program>(std::make_unique<ui::MemoryConsole>(), sizes);
  CreateTables(*p);
  return p;
}

TEST(Tables, CreatedFromTheSizesWithEveryEntryEmpty) {
  auto p = NewProgram(TableSizes{8, 2});
  EXPECT_EQ(p->StationCount, 8);
  EXPECT_EQ(p->DetailCount, 2);
  // The country count does not follow the sizes passed in: it is 39 even for 8 stations and 2
  // details.
  EXPECT_EQ(p->CountryCount, 39);
  // Eight stations need nine elements because entry 0 exists but holds no station; likewise two
  // details need three.
  ASSERT_EQ(p->StationTable.size(), 9u);
  ASSERT_EQ(p->DetailTable.size(), 3u);
  for (const auto& s : p->StationTable) EXPECT_EQ(s, "");
  for (const auto& row : p->DetailTable)
    for (const auto& s : row) EXPECT_EQ(s, "");

  // Until a data file's size line says otherwise, a program has the format's.
  auto full = std::make_unique<Program>(std::make_unique<ui::MemoryConsole>());
  CreateTables(*full);
  EXPECT_EQ(full->StationCount, 253);
  EXPECT_EQ(full->DetailCount, 86);
}

TEST(Tables, AbbreviationTexts) {
  auto p = NewProgram();
  // Unlike the station table, this one uses entry 0: its eleven texts are at 0 to 10. Each has the
  // code in four columns, three blanks, "=  " from offset 7 and the meaning padded to 49
  // characters in total.
  FillAbbreviationTable(*p);
  EXPECT_EQ(p->AbbreviationTable[0], "AFB    =  Air Force Base                         ");
  EXPECT_EQ(p->AbbreviationTable[5], "OTC    =  Overseas Telecommunications Commission ");
  EXPECT_EQ(p->AbbreviationTable[6], "R.     =  Radio                                  ");
  EXPECT_EQ(p->AbbreviationTable[10], "USN    =  United States Navy                     ");
  const char* codes[] = {"AFB ", "AWS ", "CCG ", "CF  ", "NWS ", "OTC ", "R.  ", "RN  ", "USAF", "USCG", "USN "};
  for (int i = 0; i <= 10; ++i) {
    EXPECT_EQ(p->AbbreviationTable[i].size(), 49u) << i;
    EXPECT_EQ(p->AbbreviationTable[i].substr(0, 4), codes[i]) << i;
    EXPECT_EQ(p->AbbreviationTable[i].substr(7, 3), "=  ") << i;
  }
}

TEST(Tables, CountryList) {
  EXPECT_EQ(CountryList[0], "");
  EXPECT_EQ(CountryList[1], "AFS = South Africa");
  EXPECT_EQ(CountryList[3], "ATA = Antarctic");  // before ARG, as listed
  EXPECT_EQ(CountryList[4], "ARG = Argentina");
  EXPECT_EQ(CountryList[10], "D   = Germany");
  EXPECT_EQ(CountryList[31], "SE  = Russia (E.Central)");
  EXPECT_EQ(CountryList[33], "SW  = Russia (W.Central)");
  EXPECT_EQ(CountryList[38], "USA = U.S. of America");
  EXPECT_EQ(CountryList[39], "UZB = Uzbekistan");
  for (int i = 1; i <= kCountryCount; ++i) EXPECT_EQ(CountryList[i].substr(3, 3), " = ") << CountryList[i];

  // Germany's code is D and two blanks: QTH columns "D  " and a detail
  // line 10 of "D" padded to three both find it.
  EXPECT_EQ(FindCountry("D  "), 10);
  EXPECT_EQ(FindCountry("UZB"), 39);
  // The code must already be padded to three characters: "D" alone is not found, although "D  "
  // gives 10.
  EXPECT_EQ(FindCountry("D"), 0);
  EXPECT_EQ(FindCountry("XYZ"), 0);
}

TEST(Tables, FieldGivesThePartThatExists) {
  // Columns count from 1 and the third argument is a length. From column 5 of six characters only
  // "ef" is left, and a start just past the end gives an empty text instead of an error.
  EXPECT_EQ(Field("abcdef", 2, 3), "bcd");
  EXPECT_EQ(Field("abcdef", 5, 3), "ef");
  EXPECT_EQ(Field("abcdef", 7, 3), "");
  EXPECT_EQ(Field("", 1, 25), "");
}

// The fixed part is exactly 50 characters (name 25, QTH 3, callsign 5, QRG 7, time 10), so `pw`
// lands in columns 51-52. Changing its blanks would move the field the rule works on.
std::string StationLine(std::string_view pw, std::string_view rest = "120/576") {
  return std::string("Testville                D  TT001 4567.8ALL       ") + std::string(pw) + std::string(rest);
}

TEST(PwRule, FieldsReadingZeroBecomeBlankHyphen) {
  struct Case {
    const char* pw;
    const char* after;
  };
  // What decides is the number the field reads as, not its characters: "x5" and "-0" read as 0 and
  // are replaced, while "-5" and ".5" are not zero and stay as they are.
  const Case cases[] = {
      {"  ", " -"}, {" 0", " -"}, {"0 ", " -"}, {"00", " -"}, {"--", " -"}, {" -", " -"}, {"-0", " -"},
      {"0-", " -"}, {"x5", " -"}, {" 5", " 5"}, {"5 ", "5 "}, {"10", "10"}, {"-5", "-5"}, {".5", ".5"},
  };
  for (const Case& c : cases) {
    auto p = NewProgram(TableSizes{3, 1});
    p->StationTable[2] = StationLine(c.pw);
    // Entry 1 gets a blank power field, which the rule would rewrite if it reached beyond entry 2.
    p->StationTable[1] = StationLine("  ");
    ApplyPwRule(*p, 2);
    EXPECT_EQ(p->StationTable[2], StationLine(c.after)) << '"' << c.pw << '"';
    EXPECT_EQ(p->StationTable[1], StationLine("  ")) << "only the entry given changes";
    ApplyPwRule(*p, 2);
    EXPECT_EQ(p->StationTable[2], StationLine(c.after)) << "idempotent for \"" << c.pw << '"';
  }
}

TEST(PwRule, ShortLines) {
  auto p = NewProgram(TableSizes{3, 1});
  // A line ending inside the field gets what exists of it overwritten.
  p->StationTable[1] = StationLine("0", "");
  ApplyPwRule(*p, 1);
  // The line has 51 characters, so only the blank of " -" fits; the hyphen is dropped and the line
  // does not grow.
  EXPECT_EQ(p->StationTable[1], StationLine(" ", ""));
  // A line ending before it has an empty field, which reads 0 and cannot
  // take the overwrite.
  p->StationTable[2] = "Testville                D  TT001 4567.8ALL";
  // Caught by hand because the message matters too; ADD_FAILURE reports the case where nothing is
  // thrown.
  try {
    ApplyPwRule(*p, 2);
    ADD_FAILURE() << "a line of 43 characters took the Pw overwrite";
  } catch (const ui::FatalErrorRaised& e) {
    EXPECT_STREQ(e.what(),
                 "TALVO.DAT: station line \"Testville                D  TT001 4567.8ALL\" has 43 characters, "
                 "too few for its power field in columns 51-52");
  }
}

TEST(Ownership, PlainPrefixComparison) {
  const std::string north = "Testville North          D  TT002 5678.9ALL        5120/576";
  const std::string testville = "Testville                D  TT001 4567.8ALL        5120/576";
  EXPECT_TRUE(OwnsStationLine("Testville", testville));
  EXPECT_TRUE(OwnsStationLine("Testville", north));  // a name that begins another owns its lines
  // Ownership runs one way: the longer name is no beginning of the shorter station's line. Case
  // counts as well, and a line shorter than the name is not owned.
  EXPECT_FALSE(OwnsStationLine("Testville North", testville));
  EXPECT_FALSE(OwnsStationLine("testville", testville));
  EXPECT_FALSE(OwnsStationLine("Testville", "Testvill"));
  EXPECT_TRUE(OwnsStationLine("", testville));
}

// A station line belongs to the station with the longest name it begins
// with; of two equal names (which the check refuses), to the first.
TEST(Ownership, TheLongestNameAndOfEqualNamesTheFirst) {
  auto p = NewProgram(TableSizes{253, 5});
  const char* names[] = {"Testville", "Testville North", "Testville North", "Other", ""};
  // Name 5 is empty and so begins every line, yet the "Nowhere" line must give 0: an empty name
  // may not win. "Testville Northwest" begins with names 1, 2 and 3; the last two tie at 15
  // characters, and the lower index 2 is expected.
  for (int k = 1; k <= 5; ++k) p->DetailTable[std::size_t(k)][DetailLine::kName] = names[k - 1];
  const struct {
    const char* line;
    int station;
  } cases[] = {
      {"Testville                D  TT001 4567.8ALL        5120/576", 1},
      {"Testville North          D  TT002 5678.9ALL        5120/576", 2},
      {"Testville Northwest      D  TT003 6789.0ALL        5120/576", 2},
      {"Other                    D  TT004 7890.1ALL        5120/576", 4},
      {"Nowhere                  D  TT005 8901.2ALL        5120/576", 0},
      {"Testvill", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(StationOfLine(*p, c.line), c.station) << c.line;
}

TEST(DetailFields, PaddedToTheirWidthsOrEndingTheRun) {
  auto p = NewProgram(TableSizes{253, 2});
  p->DetailTable[1][1] = "Testville";
  p->DetailTable[1][10] = "D";
  // Exactly 25 characters is the longest name accepted and comes back without padding; the 26
  // characters set further down are the first length refused. The three-letter "UZB" is the same
  // limit for country codes.
  p->DetailTable[2][1] = std::string(25, 'N');
  p->DetailTable[2][10] = "UZB";
  EXPECT_EQ(PaddedStationName(*p, 1), "Testville                ");
  EXPECT_EQ(PaddedCountryCode(*p, 1), "D  ");
  EXPECT_EQ(PaddedStationName(*p, 2), std::string(25, 'N'));
  EXPECT_EQ(PaddedCountryCode(*p, 2), "UZB");

  p->DetailTable[2][1] = "Testville North Far Beyond";  // 26 characters
  p->DetailTable[2][10] = "GERM";
  // Takes the padding function as a pointer so that both limits are checked through one catch. It
  // always asks for station 2, whose fields were just made too long.
  auto message = [&](std::string (*padded)(StationData&, int)) -> std::string {
    try {
      padded(*p, 2);
    } catch (const ui::FatalErrorRaised& e) {
      return e.what();
    }
    // Reached only if nothing was thrown; the comparison then fails with a readable text.
    return "(no fatal error)";
  };
  // Station 2's lines 1 and 10 are file lines 255 + 10 + 1 and 255 + 10 + 10.
  EXPECT_EQ(message(PaddedStationName),
            "TALVO.DAT line 266: station name \"Testville North Far Beyond\" is longer than 25 characters");
  EXPECT_EQ(message(PaddedCountryCode), "TALVO.DAT line 275: country code \"GERM\" is longer than 3 characters");
}

}  // namespace
}  // namespace talvo
