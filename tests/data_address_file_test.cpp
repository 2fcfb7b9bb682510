#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/address_file.h"
#include "data/data_codec.h"
#include "data/data_file.h"
#include "tests/app_test_support.h"

namespace talvo {
namespace {

using testing::LoadFixture;
using testing::TestProgram;

constexpr TableSizes kSizes{8, 3};  // stations: Testville, Testville North, Silent Test Station

const std::vector<std::string> kNames = {"Testville", "Testville North", "Silent Test Station"};

struct Loaded : TestProgram {
  Loaded() : TestProgram(kSizes) {
    LoadFixture(program);
    program.ScrambleKey = FormScrambleKey();
  }
  void AddAddressFile(const std::vector<std::string>& plain, const std::string& name = "TALVO.ADR") {
    mem.AddFile(name, PackedFile(plain));
  }
};

std::vector<std::string> GoodLines() {
  return {"Testville", "Test Office; 1 Nowhere Lane; Testville", "Testville North", "-", "Silent Test Station", ""};
}

TEST(LoadAddressFile, ReadsEveryStationsAddressInDetailTableOrder) {
  Loaded t;
  std::vector<std::string> lines = GoodLines();
  lines.push_back("an ignored line after the last station");
  t.AddAddressFile(lines);
  LoadAddressFile(t.program);
  EXPECT_EQ(t.program.AddressFileFound, 1);
  EXPECT_EQ(t.program.AddressTable,
            (std::vector<std::string>{"", "Test Office; 1 Nowhere Lane; Testville", "-", "-"}));
  EXPECT_TRUE(t.program.textFile.Name().empty()) << "the address file is left open";
}

TEST(LoadAddressFile, MissingFileLeavesEveryAddressUnknown) {
  Loaded t;
  t.program.AddressFileFound = 1;
  LoadAddressFile(t.program);
  EXPECT_EQ(t.program.AddressFileFound, 0);
  EXPECT_EQ(t.program.AddressTable, (std::vector<std::string>{"", "-", "-", "-"}));
}

TEST(LoadAddressFile, IsReadFromTheDataFilesDirectory) {
  Loaded t;
  t.program.DataFilePath = "/opt/data/TALVO.DAT";
  t.AddAddressFile(GoodLines());  // in the current directory: not the one
  LoadAddressFile(t.program);
  EXPECT_EQ(t.program.AddressFileFound, 0);

  t.AddAddressFile(GoodLines(), "/opt/data/TALVO.ADR");
  LoadAddressFile(t.program);
  EXPECT_EQ(t.program.AddressFileFound, 1);
  EXPECT_EQ(t.program.AddressTable[1], "Test Office; 1 Nowhere Lane; Testville");
}

TEST(LoadAddressFile, MalformedFileEndsTheRunNamingFileAndLine) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"empty", {}, "TALVO.ADR line 1: the file ends before this line"},
      {"one address short", {"Testville", "-", "Testville North", "-", "Silent Test Station"},
       "TALVO.ADR line 6: the file ends before this line (an address file has 6 lines"},
      {"a station left out", {"Testville", "-", "Silent Test Station", "-", "", ""},
       "TALVO.ADR line 3: station name \"Silent Test Station\" is not \"Testville North\", the name of station 2"},
      {"name with a trailing blank", {"Testville ", "-", "Testville North", "-", "Silent Test Station", "-"},
       "TALVO.ADR line 1: station name \"Testville \" is not \"Testville\""},
      {"address and name swapped", {"Testville", "-", "-", "Testville North", "Silent Test Station", "-"},
       "TALVO.ADR line 3: station name \"-\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Loaded t;
    t.AddAddressFile(c.lines);
    try {
      LoadAddressFile(t.program);
      ADD_FAILURE() << "no fatal error";
    } catch (const ui::FatalErrorRaised& e) {
      EXPECT_EQ(std::string(e.what()).substr(0, c.message.size()), c.message) << e.what();
    }
  }
}

TEST(LoadAddressFile, ErrorNamesTheFileWhereItWasRead) {
  Loaded t;
  t.program.DataFilePath = "data/TALVO.DAT";
  t.AddAddressFile({"Testville"}, "data/TALVO.ADR");
  EXPECT_THROW(
      {
        try {
          LoadAddressFile(t.program);
        } catch (const ui::FatalErrorRaised& e) {
          EXPECT_TRUE(std::string(e.what()).starts_with("data/TALVO.ADR line 2: ")) << e.what();
          throw;
        }
      },
      ui::FatalErrorRaised);
}

TEST(PostalLines, SplitAtSemicolonAndBlank) {
  EXPECT_EQ(PostalLines("Weather Office, Fax Desk; PO Box 12; Testville 0001"),
            (std::vector<std::string>{"Weather Office, Fax Desk", "PO Box 12", "Testville 0001"}));
  EXPECT_EQ(PostalLines("One line only"), (std::vector<std::string>{"One line only"}));
  EXPECT_EQ(PostalLines("No;blank after"), (std::vector<std::string>{"No;blank after"}));
}

// Findings as "LINE: message" (warnings marked) for comparison.
std::vector<std::string> Brief(const std::vector<Finding>& findings) {
  std::vector<std::string> out;
  for (const Finding& f : findings) out.push_back(std::to_string(f.line) + (f.warning ? " w: " : ": ") + f.message);
  return out;
}

TEST(CheckAddressLines, GoodFilePlainOrStoredHasNoFindings) {
  std::vector<std::string> lines = PlainAddressLines(kNames, {"Test Office; Testville", "", "-"});
  EXPECT_EQ(lines, (std::vector<std::string>{"Testville", "Test Office; Testville", "Testville North", "-",
                                             "Silent Test Station", "-"}));
  EXPECT_TRUE(CheckPlainAddressLines(lines, kNames).empty());
  EXPECT_TRUE(CheckStoredAddressLines(SplitStoredLines(PackedFile(lines)), kNames).empty());
}

TEST(CheckAddressLines, ReportsEachBrokenRuleByLine) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    std::vector<std::string> findings;
  };
  const std::vector<Case> cases = {
      {"short", {"Testville", "-", "Testville North"},
       {"0: has 3 lines; an address file has 6 lines, a name line and an address line for each of the 3 stations"}},
      {"longer", {"Testville", "-", "Testville North", "-", "Silent Test Station", "-", "extra"},
       {"7 w: this line and those after it are ignored (an address file has 6 lines, a name line and an address "
        "line for each of the 3 stations)"}},
      {"name and empty address", {"Testville", "", "Testville Nord", "-", "Silent Test Station", "-"},
       {"2: the address of \"Testville\" is empty; \"-\" stands for an address not known",
        "3: station name \"Testville Nord\" is not \"Testville North\", the name of station 2 in the data file"}},
      {"8-bit text", {"Testville", "Stra\xE1" "e 1", "Testville North", "-", "Silent Test Station", "-"},
       {"2: character 5 is not 7-bit text"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Brief(CheckPlainAddressLines(c.lines, kNames)), c.findings);
  }
}

TEST(CheckAddressLines, StoredBytesThatDoNotDescrambleToTextAreReported) {
  std::vector<std::string> stored = SplitStoredLines(PackedFile(GoodLines()));
  stored[1][2] = ',';  // a plain comma in the stored file: the reading would break the line there
  EXPECT_EQ(Brief(CheckStoredAddressLines(stored, kNames)),
            (std::vector<std::string>{"2: character 3 does not descramble to 7-bit text",
                                      "6: the address of \"Silent Test Station\" is empty; \"-\" stands for an "
                                      "address not known"}));
}

TEST(StationNamesOf, TakesDetailLineOneOfEachStation) {
  const auto lines = fixture::StationFixture(kSizes.stations, kSizes.details);
  EXPECT_EQ(StationNamesOf(lines, kSizes), kNames);
  EXPECT_EQ(StationNamesOf({}, kSizes), (std::vector<std::string>{"", "", ""}));
}

}  // namespace
}  // namespace talvo
