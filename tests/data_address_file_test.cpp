/*
 * Tests the loading of station addresses from the file beside the data file, and the separate
 * check that reports such a file's faults as findings. The loading tests put a packed file into a
 * test program's in-memory files, call LoadAddressFile and look at AddressFileFound and
 * AddressTable, or at the text of the fatal error. The checking tests compare findings by line
 * number, for plain lines and for stored ones. One test gives the same damaged bytes to both, so
 * that the check and the program cannot come to disagree. The test with a FIFO and a folder works
 * on the real disk instead.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/address_file.h"
#include "data/data_codec.h"
#include "data/data_file.h"
#include "data/disk_load.h"
#include "tests/app_test_support.h"

namespace talvo {
namespace {

using testing::LoadFixture;
using testing::TestProgram;

// Eight station lines and three stations with details, so an address file that fits has 2 x 3 = 6
// lines: a name line and an address line for each station.
constexpr TableSizes kSizes{8, 3};  // stations: Testville, Testville North, Silent Test Station

// In the order of the detail table, which is also the order the address file must keep.
const std::vector<std::string> kNames = {"Testville", "Testville North", "Silent Test Station"};

// A program with the fixture's stations loaded and the scramble key formed. Both are needed before
// LoadAddressFile: it compares the file's name lines with the loaded stations, and the packed
// lines have to be descrambled.
struct Loaded : TestProgram {
  Loaded() : TestProgram(kSizes) {
    LoadFixture(program);
    program.ScrambleKey = FormScrambleKey();
  }
  // `name` is the whole path the file is stored under, so a test can place it in the data file's
  // directory or in another one.
  void AddAddressFile(const std::vector<std::string>& plain, const std::string& name = "TALVO.ADR") {
    mem.AddFile(name, PackedFile(plain));
  }
};

// One address of each kind: a known one, "-" for not known, and an empty one. Loading takes the
// empty one as "-", but the check reports it as an error, so these lines are good for the program
// only.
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
  // Set beforehand, so that the 0 below can only come from the load itself.
  t.program.AddressFileFound = 1;
  LoadAddressFile(t.program);
  EXPECT_EQ(t.program.AddressFileFound, 0);
  EXPECT_EQ(t.program.AddressTable, (std::vector<std::string>{"", "-", "-", "-"}));
}

TEST(LoadAddressFile, IsReadFromTheDataFilesDirectory) {
  Loaded t;
  t.program.dataFile.path = "/opt/data/TALVO.DAT";
  t.AddAddressFile(GoodLines());  // in the current directory: not the one
  LoadAddressFile(t.program);
  EXPECT_EQ(t.program.AddressFileFound, 0);

  // The first load has already shown that the file in the current directory is not taken; only
  // this second copy can turn the flag to 1.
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
      // Only the start is compared, so a case may give its message as far as it matters.
      EXPECT_EQ(std::string(e.what()).substr(0, c.message.size()), c.message) << e.what();
    }
  }
}

TEST(LoadAddressFile, ErrorNamesTheFileWhereItWasRead) {
  Loaded t;
  t.program.dataFile.path = "data/TALVO.DAT";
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

// A FIFO would be "no address file" if only a missing file were told apart.
TEST(LoadAddressFile, OneThatIsNoRegularFileEndsTheRunSayingWhatItIs) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(::testing::TempDir()) / ("address_kinds_" + std::to_string(::getpid()));
  struct Case {
    const char* what;
    // A plain function pointer is enough, since the lambdas below capture nothing and take the
    // path as an argument.
    void (*make)(const fs::path&);
    const char* message;
  } cases[] = {
      {"a FIFO", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); },
       "TALVO.ADR: cannot open: it is a FIFO (named pipe), not a regular file"},
      {"a folder", [](const fs::path& p) { fs::create_directory(p); },
       "TALVO.ADR: cannot open: it is a directory, not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // mkfifo and the copy both fail on a path that exists, so each case starts from an empty
    // folder, whatever the one before left.
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy_file(fs::path(TALVO_BINARY_DIR) / "TALVO.DAT", dir / "TALVO.DAT");
    c.make(dir / "TALVO.ADR");
    DiskFiles files;
    // The default sizes go with the data file of the build folder, copied above, not with the
    // small fixture.
    StationData d(files, TableSizes{});
    d.dataFile.path = (dir / "TALVO.DAT").string();
    std::vector<FrequencyFacts> facts;
    std::string error;
    // The stations have to be in memory first. An ASSERT, since a failed load would leave nothing
    // to test the address file against.
    ASSERT_TRUE(LoadStationsFromDisk(d, facts, error)) << error;
    try {
      LoadAddressFile(d);
      ADD_FAILURE() << "taken for no address file";
    } catch (const std::runtime_error& e) {
      // The message begins with the file's name, so joining it to the folder gives the full path
      // followed by the rest of the text.
      EXPECT_EQ(std::string(e.what()), (dir / c.message).string());
    }
  }
  fs::remove_all(dir);
}

// The separator is the semicolon and the blank together. A comma does not split, and neither does
// a semicolon with no blank after it.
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
  // The empty second address is written out as "-", which is why the finished lines pass the check
  // for empty addresses.
  std::vector<std::string> lines = PlainAddressLines(kNames, {"Test Office; Testville", "", "-"});
  EXPECT_EQ(lines, (std::vector<std::string>{"Testville", "Test Office; Testville", "Testville North", "-",
                                             "Silent Test Station", "-"}));
  EXPECT_TRUE(CheckPlainAddressLines(lines, kNames).empty());
  EXPECT_TRUE(CheckStoredAddressFile(ReadStoredFile(PackedFile(lines)), kNames).empty());
}

TEST(CheckAddressLines, ReportsEachBrokenRuleByLine) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    std::vector<std::string> findings;
  };
  // The lists are complete: a short file gives the one finding about its length and none about
  // names. In the 8-bit case the literal is split after \xE1 because the "e" would otherwise be
  // read as another hex digit; that byte is the fifth of its line.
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
  EXPECT_EQ(Brief(CheckStoredAddressFile({stored, {}}, kNames)),
            (std::vector<std::string>{"2: character 3 does not descramble to 7-bit text",
                                      "6: the address of \"Silent Test Station\" is empty; \"-\" stands for an "
                                      "address not known"}));
}

// A lone CR splits a stored line in two: the check refuses the file wherever
// the program's reading ends the run on it, naming the same line, and takes
// it wherever the program reads on.
TEST(CheckAddressLines, ALoneCrIsRefusedWhereTheProgramRefusesIt) {
  const std::string good = PackedFile(PlainAddressLines(kNames, {"Test Office; 1 Nowhere Lane; Testville", "-", "-"}));
  // Where line n (1-based) of the packed file ends: its CR.
  auto endOfLine = [&](int n) {
    // npos + 1 wraps round to 0, so the first search begins at the start of the file and the later
    // ones just past the CR found before.
    std::size_t cr = std::string::npos;
    for (int i = 0; i < n; ++i) cr = good.find('\r', cr + 1);
    return cr;
  };
  const std::string lone = std::string(kLoneCrFault);
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> errors;  // the check's, warnings left out; the program's first
  };
  const std::string extra = PackedFile({"an ignored line"});
  const std::vector<Case> cases = {
      {"inside an address", std::string(good).insert(endOfLine(1) + 4, "\r"),
       {"2: " + lone, "3: station name", "5: station name"}},
      {"ending a name line", std::string(good).erase(endOfLine(3) + 1, 1), {"3: " + lone}},
      {"ending the last line read", good.substr(0, good.size() - 1) + extra, {"6: " + lone}},
      {"ending a line after those read", good + extra.substr(0, extra.size() - 1) + extra, {}},
      {"ending the file", good.substr(0, good.size() - 1), {}},
      {"before the end mark that ends the file", good.substr(0, good.size() - 1) + "\x1a", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> errors;
    for (const std::string& f : Brief(CheckStoredAddressFile(ReadStoredFile(c.bytes), kNames)))
      if (f.find(" w: ") == std::string::npos) errors.push_back(f);
    // An ASSERT, because the loop below indexes both lists by the same count.
    ASSERT_EQ(errors.size(), c.errors.size()) << ::testing::PrintToString(errors);
    for (std::size_t i = 0; i < errors.size(); ++i) EXPECT_TRUE(errors[i].starts_with(c.errors[i])) << errors[i];

    Loaded t;
    t.mem.AddFile("TALVO.ADR", c.bytes);
    try {
      LoadAddressFile(t.program);
      EXPECT_TRUE(c.errors.empty()) << "the program loads what the check refuses";
    } catch (const ui::FatalErrorRaised& e) {
      ASSERT_FALSE(c.errors.empty()) << "the program refuses what the check takes: " << e.what();
      // The program stops at its first fault while the check goes on, so only the check's first
      // error has a counterpart. "2: ..." gives the line "2".
      const std::string line = c.errors[0].substr(0, c.errors[0].find(':'));
      EXPECT_EQ(std::string(e.what()), "TALVO.ADR line " + line + ": " + lone + " (the file is damaged)");
    }
  }
}

TEST(StationNamesOf, TakesDetailLineOneOfEachStation) {
  const auto lines = fixture::StationFixture(kSizes.stations, kSizes.details);
  EXPECT_EQ(StationNamesOf(lines, kSizes), kNames);
  // With no lines to read from, each station still gets an entry, an empty name, so the result
  // keeps its length of three.
  EXPECT_EQ(StationNamesOf({}, kSizes), (std::vector<std::string>{"", "", ""}));
}

}  // namespace
}  // namespace talvo
