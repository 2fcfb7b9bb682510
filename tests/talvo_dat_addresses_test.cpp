// The data tool's address-file commands as their users run them.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/fixtures/address_fixture.h"
#include "tests/fixtures/station_fixture.h"

namespace {

namespace fs = std::filesystem;

// The fixtures are built from these numbers and the tool is told them through kSizes, so the two
// lines have to change together.
constexpr int kLines = 8, kStations = 3;  // Testville, Testville North, Silent Test Station
const std::string kSizes = "--sizes=8,3";

// What a run of the tool leaves: its exit status, or -1 if it didn't exit normally, and its error
// output.
struct ToolRun {
  int status;
  std::string err;
};

class TalvoDatAddresses : public testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name make the folder this test's own, so tests run at the same time
    // don't share files. One left from an earlier run is cleared first.
    dir_ = fs::path(testing::TempDir()) / ("talvo_dat_adr_" + std::to_string(::getpid()) + "_" +
                                           testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // Stops here when the tool was not built; otherwise each command would fail with a status from
    // the shell that says nothing about the tool.
    ASSERT_TRUE(fs::exists(kTool)) << kTool << " is missing: build the talvo-dat target";
    Write(Path("stations.txt"), Text(talvo::fixture::StationFixture(kLines, kStations)));
    // Packs the data file that the address commands below take their station names from.
    ASSERT_EQ(Tool("pack --quiet " + kSizes + " " + Path("stations.txt") + " " + Path("TALVO.DAT")).status, 0);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  static std::string Text(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
  }
  // Binary mode leaves the CR LF pairs as they are in the file, which the test of a lone CR
  // depends on.
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The stream is a temporary and closes at the end of the statement, so the bytes are in the file
  // before the tool is started.
  static void Write(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

  ToolRun Tool(const std::string& arguments) const {
    const std::string err = Path("stderr");
    // std::system waits for the command and returns a wait status, from which the exit status has
    // to be unpacked. Normal output is dropped; errors go to a file that is read once the command
    // is done.
    const int raw = std::system((kTool + " " + arguments + " >/dev/null 2>" + err).c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Read(err)};
  }

  const std::string kTool = std::string(TALVO_BINARY_DIR) + "/talvo-dat";
  fs::path dir_;
};

TEST_F(TalvoDatAddresses, PackCheckAndUnpackTheFixture) {
  const std::string plain = Text(talvo::fixture::AddressFixture(kLines, kStations));
  Write(Path("addresses.txt"), plain);
  // Starts with a space so that it can be joined straight onto a command.
  const std::string data = " --data " + Path("TALVO.DAT");

  ToolRun r = Tool("pack --addresses " + kSizes + data + " " + Path("addresses.txt") + " " + Path("TALVO.ADR"));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const std::string stored = Read(Path("TALVO.ADR"));
  // The fixture's names must not be readable in the stored file.
  EXPECT_EQ(stored.find("Testville"), std::string::npos) << "stored scrambled";

  // check takes the stored form and the plain text alike and is silent for both.
  for (const std::string file : {"TALVO.ADR", "addresses.txt"}) {
    r = Tool("check --addresses " + kSizes + " " + Path(file) + data);
    EXPECT_EQ(r.status, 0) << file << ": " << r.err;
    EXPECT_EQ(r.err, "") << file;
  }
  // The names may also come from a plain data file, not just a packed one.
  r = Tool("check --addresses " + kSizes + " " + Path("TALVO.ADR") + " --data " + Path("stations.txt"));
  EXPECT_EQ(r.status, 0) << "names from a plain data file: " << r.err;

  // unpack is given neither sizes nor data file and must still return the plain text byte for
  // byte.
  r = Tool("unpack --addresses " + Path("TALVO.ADR") + " " + Path("back.txt"));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Read(Path("back.txt")), plain);
}

TEST_F(TalvoDatAddresses, BrokenFilesAreReportedByLineAndNotPacked) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    std::string report;  // after "FILE:" (a finding on no one line: after "FILE: ")
  };
  const std::vector<Case> cases = {
      {"a name changed", {"Testville", "-", "Testville Nord", "-", "Silent Test Station", "-"},
       "3: station name \"Testville Nord\" is not \"Testville North\", the name of station 2 in the data file\n"},
      {"short", {"Testville", "-", "Testville North", "-"},
       " has 4 lines; an address file has 6 lines, a name line and an address line for each of the 3 stations\n"},
      {"an empty address", {"Testville", "", "Testville North", "-", "Silent Test Station", "-"},
       "2: the address of \"Testville\" is empty; \"-\" stands for an address not known\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = Path("bad.txt");
    Write(file, Text(c.lines));
    // With any earlier output gone, the check at the end shows that this pack wrote none.
    fs::remove(Path("OUT.ADR"));
    ToolRun r = Tool("check --addresses " + kSizes + " " + file + " --data " + Path("TALVO.DAT"));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, file + ":" + c.report);
    r = Tool("pack --addresses " + kSizes + " --data " + Path("TALVO.DAT") + " " + file + " " + Path("OUT.ADR"));
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(fs::exists(Path("OUT.ADR")));
  }
}

// A stored line that a lone CR ends is refused, as the program refuses it.
TEST_F(TalvoDatAddresses, CheckRefusesAStoredLineThatALoneCrEnds) {
  Write(Path("addresses.txt"), Text(talvo::fixture::AddressFixture(kLines, kStations)));
  const std::string data = " --data " + Path("TALVO.DAT");
  ASSERT_EQ(Tool("pack --addresses " + kSizes + data + " " + Path("addresses.txt") + " " + Path("TALVO.ADR")).status, 0);
  std::string stored = Read(Path("TALVO.ADR"));
  stored.erase(stored.find("\r\n", stored.find("\r\n") + 2) + 1, 1);  // the LF ending line 2
  Write(Path("TALVO.ADR"), stored);
  const ToolRun r = Tool("check --addresses " + kSizes + " " + Path("TALVO.ADR") + data);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, Path("TALVO.ADR") +
                       ":2: it ends with a carriage return that no line feed follows, which splits a line in two\n");
}

TEST_F(TalvoDatAddresses, CheckNeedsTheDataFile) {
  Write(Path("addresses.txt"), Text(talvo::fixture::AddressFixture(kLines, kStations)));
  const ToolRun r = Tool("check --addresses " + Path("addresses.txt"));
  // Status 2 marks a command that can't be run as given, apart from the 1 for a file with
  // findings; the message has to name the option left out.
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("--data DAT"), std::string::npos) << r.err;
}

}  // namespace
