// The data tool as its users run it: commands, messages and exit statuses.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "build_config.h"
#include "tests/file_size_limit.h"
#include "tests/fixtures/station_fixture.h"

namespace {

namespace fs = std::filesystem;

// Runs the built talvo-dat program through the shell and judges it by its exit status, its printed
// text and the files it leaves on disk. Each test gets a fresh folder, writes its input there,
// edits it where an error is wanted, and compares the result byte for byte or by message. Input
// comes from the station fixture or from the shipped station source, so the program and the data
// files in the build folder must exist before the tests run. The order of commands inside a test
// matters, because later ones read the files that earlier ones wrote or were refused. As a rule
// status 0 is success, 1 is data refused, and 2 is a usage error or a file that cannot be read or
// written.
struct ToolRun {
  // The exit status of the shell, which passes on the tool's own; -1 when the shell did not exit
  // normally. A command stopped by the time limit shows as 124, the status of timeout, so it
  // matches none of the expected 0, 1 or 2.
  int status;
  std::string out, err;
};

// Gives each test its own folder and the helpers to fill it, run the tool in it and read the
// outcome. Tests share no files with one another, but they do read the build folder and the
// station source, which they must leave unchanged.
class TalvoDat : public testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name together keep tests that run at the same time in separate
    // processes out of each other's folders.
    dir_ = fs::path(testing::TempDir()) / ("talvo_dat_" + std::to_string(::getpid()) + "_" +
                                           testing::UnitTest::GetInstance()->current_test_info()->name());
    // A process id can come round again, so a folder left by a run that never reached TearDown is
    // cleared first; otherwise the checks that a file does not exist could fail on old files.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // Without this check a missing program would show up in each test as a puzzling shell status
    // instead of the target to build.
    ASSERT_TRUE(fs::exists(kTool)) << kTool << " is missing: build the talvo-dat target";
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The result goes into shell commands without quotes, so neither the temporary folder nor the
  // name may hold spaces or characters special to the shell.
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  // Binary mode keeps CR LF and high bytes as they are. A file that cannot be opened reads as an
  // empty string, so a test that depends on a file being there or not must ask fs::exists.
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static void Write(const std::string& path, const std::string& bytes) {
    // The stream is a temporary, closed at the end of this statement, so the bytes are in the file
    // before the next command runs. An existing file is replaced, not appended to.
    std::ofstream(path, std::ios::binary) << bytes;
  }

  // Sends both output streams to files in the test's folder and reads them back once the command
  // has ended. Each call overwrites the same two files, and tests that list the folder must expect
  // to find stdout and stderr there.
  ToolRun Tool(const std::string& arguments) const {
    const std::string out = Path("stdout"), err = Path("stderr");
    // No command may wait for ever on a special file.
    const int raw = std::system(("timeout 20 " + kTool + " " + arguments + " >" + out + " 2>" + err).c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Read(out), Read(err)};
  }
  // The same on a disk full after `bytes`; its messages are not kept.
  int ToolOnFullDisk(const std::string& arguments, rlim_t bytes) const {
    // Limits the size of a file the command may write, which makes a write fail part way without
    // needing a disk that is really full.
    return talvo::testing::RunWithFileSizeLimit(kTool + " " + arguments + " 2>/dev/null", bytes);
  }

  // The fixture at the format's own sizes: 253 station lines, 2 lines after them and 10 lines for
  // each of 86 stations, 253 + 2 + 860 = 1115 lines in all. No size line is added. The line ending
  // is a parameter so that the same text can be made with CR LF.
  static std::string FixtureText(const std::string& lineEnd = "\n") {
    std::string text;
    for (const auto& line : talvo::fixture::StationFixture(253, 86))
      text += line + lineEnd;
    return text;
  }

  const std::string kTool = std::string(TALVO_BINARY_DIR) + "/talvo-dat";
  fs::path dir_;
};

TEST_F(TalvoDat, HelpForTheToolAndEachCommand) {
  // The last entry gives pack one file where it expects two: --help must win over the complaint
  // about the count.
  for (const char* command : {"--help", "build --help", "pack --help", "unpack --help", "check --help", "pack PLAIN --help"}) {
    const ToolRun r = Tool(command);
    EXPECT_EQ(r.status, 0) << command;
    EXPECT_NE(r.out.find("Usage: talvo-dat"), std::string::npos) << command;
    EXPECT_EQ(r.err, "") << command;
  }
  EXPECT_NE(Tool("pack --help").out.find("--force"), std::string::npos);
  // The text looked for is from pack's usage line, so finding it here would mean that check
  // printed the help of the whole tool.
  EXPECT_EQ(Tool("check --help").out.find("pack [--force]"), std::string::npos) << "only the command's own help";
}

TEST_F(TalvoDat, UsageErrorsExitTwo) {
  struct Case {
    std::string arguments, message;
  };
  const Case cases[] = {
      {"", "talvo-dat: no command given"},
      {"frobnicate x", "talvo-dat: unknown command frobnicate"},
      {"pack onlyone", "talvo-dat: pack: expects 2 files"},
      {"check a b", "talvo-dat: check: expects 1 file"},
      {"unpack --force a b", "talvo-dat: unpack: unknown option --force"},
  };
  // Only the first line is compared exactly; the usage text that follows may change without
  // breaking the test, as long as it is there.
  for (const Case& c : cases) {
    const ToolRun r = Tool(c.arguments);
    EXPECT_EQ(r.status, 2) << c.arguments;
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.message) << c.arguments;
    EXPECT_NE(r.err.find("Usage:"), std::string::npos) << c.arguments;
  }
}

TEST_F(TalvoDat, InputAndOutputErrorsExitTwo) {
  const ToolRun missing = Tool("check " + Path("nothing.txt"));
  EXPECT_EQ(missing.status, 2);
  // Compared whole, so that the message is known to be one line with the system's reason at its
  // end and no usage text after it.
  EXPECT_EQ(missing.err, "talvo-dat: cannot read " + Path("nothing.txt") + ": No such file or directory\n");

  Write(Path("plain.txt"), FixtureText());
  // The plain file is a good one, so the missing folder of the output is the only thing that can
  // fail.
  const ToolRun unwritable = Tool("pack " + Path("plain.txt") + " " + Path("no/such/dir/TALVO.DAT"));
  EXPECT_EQ(unwritable.status, 2);
  EXPECT_NE(unwritable.err.find("talvo-dat: cannot write " + Path("no/such/dir/TALVO.DAT")), std::string::npos);
}

TEST_F(TalvoDat, PackThenUnpackGivesThePlainFileBackByteForByte) {
  Write(Path("plain.txt"), FixtureText());
  const ToolRun pack = Tool("pack " + Path("plain.txt") + " " + Path("TALVO.DAT"));
  EXPECT_EQ(pack.status, 0) << pack.err;
  const ToolRun unpack = Tool("unpack " + Path("TALVO.DAT") + " " + Path("back.txt"));
  EXPECT_EQ(unpack.status, 0) << unpack.err;
  EXPECT_EQ(Read(Path("back.txt")), Read(Path("plain.txt")));

  // CR LF plain lines pack into the same file.
  Write(Path("crlf.txt"), FixtureText("\r\n"));
  EXPECT_EQ(Tool("pack " + Path("crlf.txt") + " " + Path("CRLF.DAT")).status, 0);
  EXPECT_EQ(Read(Path("CRLF.DAT")), Read(Path("TALVO.DAT")));
}

// The shipped data: the station source built into the data file and the
// address file next to the program, which check passes without a word.
TEST_F(TalvoDat, BuildMakesTheShippedDataFromTheStationSource) {
  const std::string bin = TALVO_BINARY_DIR, source = std::string(TALVO_SOURCE_DIR) + "/stations/stations.txt";
  // A build that runs on the fixture has no shipped data to compare with the source, so the test
  // is skipped there, not failed.
  if (Read(bin + "/TALVO.DAT") == Read(bin + "/fixture/TALVO.DAT")) GTEST_SKIP() << "this build runs on the fixture";
  // Only the data and address files are named in the command; TALVO.FRQ and TALVO.MAP are expected
  // beside the data file, under those fixed names.
  const ToolRun built = Tool("build " + source + " " + Path("TALVO.DAT") + " " + Path("TALVO.ADR"));
  EXPECT_EQ(built.status, 0) << built.err;
  EXPECT_EQ(built.err, "");
  EXPECT_EQ(Read(bin + "/TALVO.DAT"), Read(Path("TALVO.DAT")));
  EXPECT_EQ(Read(bin + "/TALVO.ADR"), Read(Path("TALVO.ADR")));
  EXPECT_EQ(Read(bin + "/TALVO.FRQ"), Read(Path("TALVO.FRQ")));
  EXPECT_EQ(Read(bin + "/TALVO.MAP"), Read(Path("TALVO.MAP")));
  const ToolRun check = Tool("check " + bin + "/TALVO.DAT");
  EXPECT_EQ(check.status, 0) << check.err;
  EXPECT_EQ(check.err, "");

  // A source error names the line and writes nothing.
  std::string text = Read(source);
  const std::size_t itu = text.find("\nitu:");
  ASSERT_NE(itu, std::string::npos);
  // The extra line goes in just before the first itu: line, at itu + 1 because the match begins at
  // the newline ahead of it. The original line thus becomes the second one.
  text.insert(itu + 1, "itu: AFS\n");
  Write(Path("bad.txt"), text);
  // Counts the newlines up to and including the one before the inserted line, plus one, which
  // gives the number of the inserted line. The error is expected at line + 1, where the original
  // itu: line now stands.
  const int line = int(std::count(text.begin(), text.begin() + itu + 1, '\n')) + 1;
  const ToolRun bad = Tool("build " + Path("bad.txt") + " " + Path("NEW.DAT") + " " + Path("NEW.ADR"));
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.err.find(Path("bad.txt") + ":" + std::to_string(line + 1) + ": a second itu: line"), std::string::npos)
      << bad.err;
  EXPECT_FALSE(fs::exists(Path("NEW.DAT")) || fs::exists(Path("NEW.ADR")));

  // A station more: a data file one station larger, its size line saying so.
  text = Read(source);
  const std::size_t first = text.find("\nstation:"), second = text.find("\nstation:", first + 1);
  ASSERT_NE(second, std::string::npos);
  // One whole station entry, from the newline before its station: line up to the newline before
  // the next one. The leading newline keeps the copy apart from the end of the file when it is
  // appended.
  const std::string block = text.substr(first, second - first);
  // The string "\nstation:" is 9 characters long, so position 10 is one character past what
  // follows the colon. The X put there makes the name differ from the original's.
  Write(Path("more.txt"), text + std::string(block).replace(10, 0, "X"));
  const ToolRun more = Tool("build " + Path("more.txt") + " " + Path("NEW.DAT") + " " + Path("NEW.ADR"));
  EXPECT_EQ(more.status, 0) << more.err;
  EXPECT_EQ(Tool("check " + Path("NEW.DAT")).status, 0);
  ASSERT_EQ(Tool("unpack " + Path("NEW.DAT") + " " + Path("new.txt")).status, 0);
  ASSERT_EQ(Tool("unpack " + bin + "/TALVO.DAT " + Path("old.txt")).status, 0);
  // Reads the two counts back from the size line of an unpacked file. The search is from the end
  // because the size line is the last one. Both files need such a line, so neither may have the
  // format's own sizes.
  const auto sizesOf = [&](const std::string& plain) {
    const std::string lines = Read(Path(plain));
    const std::size_t last = lines.rfind("TALVO-SIZES ");
    EXPECT_NE(last, std::string::npos) << plain;
    int stationLines = 0, stations = 0;
    std::sscanf(lines.c_str() + last, "TALVO-SIZES %d %d", &stationLines, &stations);
    return std::pair{stationLines, stations};
  };
  // Each freq: line of the copied entry becomes one station line in the data file, so the first
  // count must grow by this number while the second grows by one.
  const std::size_t freqRows = [&] {
    std::size_t n = 0;
    for (std::size_t at = block.find("\nfreq:"); at != std::string::npos; at = block.find("\nfreq:", at + 1)) ++n;
    return n;
  }();
  EXPECT_EQ(sizesOf("new.txt"), std::pair(sizesOf("old.txt").first + int(freqRows), sizesOf("old.txt").second + 1));
}

// A file of the format's own sizes, 253 and 86, has no size line; one of any
// other sizes ends with one, which check, unpack and pack read back.
TEST_F(TalvoDat, OtherSizesTravelInTheSizeLine) {
  Write(Path("fixture.txt"), FixtureText());
  ASSERT_EQ(Tool("pack --quiet " + Path("fixture.txt") + " " + Path("TALVO.DAT")).status, 0);
  // Ties the fixture written by this test to the fixture data file made by the build: both must
  // come out the same.
  EXPECT_EQ(Read(Path("TALVO.DAT")), Read(std::string(TALVO_BINARY_DIR) + "/fixture/TALVO.DAT"));
  // Giving the format's own sizes by hand must change nothing, and in particular must not add a
  // size line.
  EXPECT_EQ(Tool("pack --quiet --sizes=253,86 " + Path("fixture.txt") + " " + Path("SAME.DAT")).status, 0);
  EXPECT_EQ(Read(Path("SAME.DAT")), Read(Path("TALVO.DAT")));

  std::string small;
  for (const auto& line : talvo::fixture::StationFixture(8, 3)) small += line + "\n";
  Write(Path("small.txt"), small);
  // 8 station lines and 3 stations make 8 + 2 + 30 = 40 lines. The text has no size line yet, so
  // the option is the only source of the sizes here.
  const ToolRun pack = Tool("pack --quiet --sizes=8,3 " + Path("small.txt") + " " + Path("SMALL.DAT"));
  ASSERT_EQ(pack.status, 0) << pack.err;
  const ToolRun check = Tool("check " + Path("SMALL.DAT"));
  EXPECT_EQ(check.status, 0) << check.err;
  ASSERT_EQ(Tool("unpack " + Path("SMALL.DAT") + " " + Path("small-back.txt")).status, 0);
  EXPECT_EQ(Read(Path("small-back.txt")), small + "TALVO-SIZES 8 3\n");
  // No --sizes this time: pack must take the sizes from the line that unpack wrote, and must not
  // add a second one.
  ASSERT_EQ(Tool("pack --quiet " + Path("small-back.txt") + " " + Path("AGAIN.DAT")).status, 0);
  EXPECT_EQ(Read(Path("AGAIN.DAT")), Read(Path("SMALL.DAT")));

  struct Case {
    std::string what, arguments, text, message;
  };
  const std::string file = Path("case.txt");
  const std::vector<Case> cases = {
      {"--sizes against the size line", "--sizes=9,3", small + "TALVO-SIZES 8 3\n",
       file + ":41: the size line gives 8 station lines and 3 stations, but --sizes gives 9 and 3"},
      {"a size line one line late", "", small + "extra\nTALVO-SIZES 8 3\n",
       file + ":42: the size line gives 8 station lines and 3 stations, which make 40 lines, so it belongs on line 41"},
      {"a size line of no stations", "", small + "TALVO-SIZES 8 0\n", "a data file has at least one station line and one station"},
      {"a size line too big for 16 bits", "", small + "TALVO-SIZES 8 3300\n", "at most 32767 fit"},
      {"a size line without its counts", "", small + "TALVO-SIZES eight\n",
       file + ":41: the size line \"TALVO-SIZES eight\" is not \"TALVO-SIZES STATION_LINES STATIONS\""},
      {"no size line for other sizes", "", small, file + ": has 40 lines; a data file has"},
  };
  for (const Case& c : cases) {
    Write(file, c.text);
    const ToolRun r = Tool("check " + c.arguments + " " + file);
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << ":\n" << r.err;
  }
  // Counts that are missing, zero, followed by other characters or too large. In an option these
  // are usage errors with status 2, whereas the same kind of fault in a file's size line gives
  // status 1. The file named is a good one, so only the option can be at fault.
  for (const std::string bad : {"--sizes=253", "--sizes=0,86", "--sizes=253,86x", "--sizes=", "--sizes=253,4000"}) {
    const ToolRun r = Tool("check " + bad + " " + Path("TALVO.DAT"));
    EXPECT_EQ(r.status, 2) << bad;
    EXPECT_NE(r.err.find("--sizes takes two counts"), std::string::npos) << bad << r.err;
  }
}

TEST_F(TalvoDat, CheckTellsPlainFromStoredAndReportsFileAndLine) {
  Write(Path("plain.txt"), FixtureText());
  ASSERT_EQ(Tool("pack " + Path("plain.txt") + " " + Path("TALVO.DAT")).status, 0);
  const std::string detailOne = std::to_string(253 + 3);
  // The same warning with the same line number is wanted for both forms, so a number from either
  // can be looked up in the plain text.
  for (const std::string file : {"plain.txt", "TALVO.DAT"}) {
    const ToolRun r = Tool("check " + Path(file));
    EXPECT_EQ(r.status, 0) << file << r.err;
    EXPECT_NE(r.err.find(Path(file) + ":" + detailOne + ": warning: station name \"Testville\" begins"), std::string::npos)
        << file << ":\n" << r.err;
  }

  // A stored file one line short.
  std::string stored = Read(Path("TALVO.DAT"));
  // The file ends in CR LF. Searching back from size - 3 passes over that last pair and finds the
  // one before it; the + 2 keeps that pair, so exactly the last line goes. The fixture's 1115
  // lines become 253 + 1 + 860 = 1114.
  stored.resize(stored.rfind("\r\n", stored.size() - 3) + 2);
  Write(Path("SHORT.DAT"), stored);
  const ToolRun shortFile = Tool("check " + Path("SHORT.DAT"));
  EXPECT_EQ(shortFile.status, 1);
  EXPECT_NE(shortFile.err.find(Path("SHORT.DAT") + ": has " + std::to_string(253 + 1 + 10 * 86) +
                               " lines; a data file has"),
            std::string::npos)
      << shortFile.err;
}

// The end marker must sort last by frequency and by country only: one with
// an unknown callsign and a name that sorts first packs and checks clean.
TEST_F(TalvoDat, AnEndMarkerOfAnyNameAndCallsignPacks) {
  using talvo::fixture::kFixtureStationLines;
  auto lines = talvo::fixture::StationFixture(kFixtureStationLines, talvo::fixture::kFixtureStations);
  // The end marker is the last station line, at index 252 because lines are counted from zero
  // here.
  std::string& marker = lines[kFixtureStationLines - 1];
  // Both replacements keep the length: 25 characters of name, then 5 of callsign after the three
  // of the QTH. The columns are fixed, so a shorter text would shift the frequency and all that
  // follows it.
  marker.replace(0, 25, std::string("-") + std::string(24, ' '));
  marker.replace(28, 5, "-----");
  std::string text;
  for (const auto& line : lines) text += line + "\n";
  Write(Path("plain.txt"), text);
  const ToolRun pack = Tool("pack --quiet " + Path("plain.txt") + " " + Path("TALVO.DAT"));
  EXPECT_EQ(pack.status, 0) << pack.err;
  EXPECT_EQ(pack.err, "");
  const ToolRun check = Tool("check " + Path("TALVO.DAT"));
  EXPECT_EQ(check.status, 0) << check.err;
  // The check may still print the fixture's intended warnings, so only words about the end marker
  // are ruled out.
  EXPECT_EQ(check.err.find("end marker"), std::string::npos) << check.err;
}

TEST_F(TalvoDat, CheckWarnsOfScheduleWordsThatAreNoTimes) {
  using talvo::fixture::kFixtureStationLines;
  std::vector<std::string> lines = talvo::fixture::StationFixture(kFixtureStationLines, talvo::fixture::kFixtureStations);
  const int sfcAnal = kFixtureStationLines + 2 + 2;  // the first station's line 2
  // Two good times stand around two bad words. The warning must name just 0610-0700 and later, and
  // the status stays 0 because words that are skipped do not make the file invalid.
  lines[sfcAnal - 1] = "0010 0610-0700 later 1210";
  std::string text;
  for (const auto& line : lines) text += line + "\n";
  Write(Path("plain.txt"), text);
  ASSERT_EQ(Tool("pack --quiet " + Path("plain.txt") + " " + Path("TALVO.DAT")).status, 0);
  for (const std::string file : {"plain.txt", "TALVO.DAT"}) {
    const ToolRun r = Tool("check " + Path(file));
    EXPECT_EQ(r.status, 0) << file << r.err;
    EXPECT_NE(r.err.find(Path(file) + ":" + std::to_string(sfcAnal) +
                         ": warning: SFC ANAL schedule: \"0610-0700\", \"later\" are no HHMM times; talvo now skips them"),
              std::string::npos)
        << file << ":\n" << r.err;
  }
}

TEST_F(TalvoDat, PackRefusesABrokenPlainFileUnlessForced) {
  std::string text = FixtureText();
  text.replace(text.find('\n') + 1 + 25, 3, "XX ");  // line 2's QTH
  Write(Path("bad.txt"), text);

  const ToolRun refused = Tool("pack " + Path("bad.txt") + " " + Path("TALVO.DAT"));
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find(Path("bad.txt") + ":2: QTH \"XX \" (columns 26-28) is not a code of the country list"),
            std::string::npos)
      << refused.err;
  EXPECT_NE(refused.err.find("not written (--force writes it anyway)"), std::string::npos);
  EXPECT_FALSE(fs::exists(Path("TALVO.DAT")));

  const ToolRun forced = Tool("pack --force " + Path("bad.txt") + " " + Path("TALVO.DAT"));
  // Forcing writes the file but does not hide the errors: the status is still 1, so a script
  // cannot take the result for a good file.
  EXPECT_EQ(forced.status, 1);
  ASSERT_TRUE(fs::exists(Path("TALVO.DAT")));
  EXPECT_EQ(Tool("unpack " + Path("TALVO.DAT") + " " + Path("back.txt")).status, 0);
  // The bad QTH comes back unchanged: pack stores the text as given and mends nothing.
  EXPECT_EQ(Read(Path("back.txt")), text);
}

// --quiet drops the warnings only: the fixture's intended ones go, errors stay.
TEST_F(TalvoDat, QuietPackLeavesOutWarningsNotErrors) {
  Write(Path("fixture.txt"), FixtureText());
  const ToolRun loud = Tool("pack " + Path("fixture.txt") + " " + Path("A.DAT"));
  const ToolRun quiet = Tool("pack --quiet " + Path("fixture.txt") + " " + Path("B.DAT"));
  EXPECT_EQ(loud.status, 0);
  EXPECT_NE(loud.err.find("warning: "), std::string::npos) << loud.err;
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(quiet.err, "");
  // Leaving out the warnings must not alter what is written.
  EXPECT_EQ(Read(Path("A.DAT")), Read(Path("B.DAT")));

  std::string text = FixtureText();
  // The same fault as in the test of --force, here to show that an error still gets through
  // --quiet.
  text.replace(text.find('\n') + 1 + 25, 3, "XX ");
  Write(Path("bad.txt"), text);
  const ToolRun bad = Tool("pack --quiet " + Path("bad.txt") + " " + Path("C.DAT"));
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.err.find(":2: QTH"), std::string::npos) << bad.err;
  EXPECT_EQ(bad.err.find("warning: "), std::string::npos) << bad.err;
}

// Unpack writes nothing from what is no stored data file, and says why.
TEST_F(TalvoDat, UnpackRefusesWhatIsNoStoredDataFile) {
  Write(Path("plain.txt"), FixtureText());
  ASSERT_EQ(Tool("pack --quiet " + Path("plain.txt") + " " + Path("TALVO.DAT")).status, 0);
  const std::string packed = Read(Path("TALVO.DAT"));
  fs::create_directory(Path("folder"));
  Write(Path("empty"), "");
  // These bytes have the top bit set as stored ones do, but there is no line end among them, so
  // the refusal must come from the line count, 1, and not from the missing top bit.
  Write(Path("high"), std::string(3000, '\xC1'));
  Write(Path("cut.dat"), packed.substr(0, packed.size() / 2));
  struct Case {
    std::string file, reason;
  };
  // All cases share one output name, and it must still be absent after each. The plain.txt case is
  // good data in the wrong form, so its refusal rests on the top bit alone.
  for (const Case& c : {Case{"folder", " is a directory, not a stored data file"},
                        Case{"empty", " is not a stored data file (it is empty)"},
                        Case{"high", " is not a stored data file (it has 1 line; a data file has"},
                        Case{"cut.dat", " is not a stored data file (it has "},
                        Case{"plain.txt", " is not a stored data file (its bytes lack the top bit)"}}) {
    const ToolRun r = Tool("unpack " + Path(c.file) + " " + Path("out.txt"));
    EXPECT_EQ(r.status, 1) << c.file;
    EXPECT_NE(r.err.find("talvo-dat: " + Path(c.file) + c.reason), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(Path("out.txt") + " not written"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(Path("out.txt"))) << c.file;
  }
  const ToolRun check = Tool("check " + Path("folder"));
  // check treats a directory as a file it cannot read, status 2, while unpack above calls it no
  // stored data file, status 1.
  EXPECT_EQ(check.status, 2);
  EXPECT_EQ(check.err, "talvo-dat: cannot read " + Path("folder") + ": it is a directory, not a regular file\n");
}

// build writes the data file, the address file and the frequency facts all
// or none: one that cannot be written leaves the others as they were.
TEST_F(TalvoDat, BuildWritesItsFilesAllOrNone) {
  const std::string source = std::string(TALVO_SOURCE_DIR) + "/stations/stations.txt";
  // Not valid data, but easy to recognise: if these bytes are still there, build did not touch the
  // file.
  Write(Path("TALVO.DAT"), "old data");
  // The data file could be written and only the address file cannot. The old data may survive only
  // if nothing is put in place before every output is known to work.
  const ToolRun noFolder = Tool("build " + source + " " + Path("TALVO.DAT") + " " + Path("no/such/dir/TALVO.ADR"));
  EXPECT_EQ(noFolder.status, 2);
  EXPECT_NE(noFolder.err.find("talvo-dat: cannot write " + Path("no/such/dir/TALVO.ADR")), std::string::npos)
      << noFolder.err;
  EXPECT_EQ(Read(Path("TALVO.DAT")), "old data");
  // The second way to fail: the folder exists, but the output name belongs to a directory. Here
  // the data file is new, so it must not appear at all.
  fs::create_directory(Path("ADR.DIR"));
  const ToolRun folder = Tool("build " + source + " " + Path("NEW.DAT") + " " + Path("ADR.DIR"));
  EXPECT_EQ(folder.status, 2);
  EXPECT_NE(folder.err.find("cannot write " + Path("ADR.DIR") + ": Is a directory"), std::string::npos) << folder.err;
  EXPECT_FALSE(fs::exists(Path("NEW.DAT")));
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(dir_)) left.push_back(entry.path().filename().string());
  std::sort(left.begin(), left.end());
  // The lock file is meant to stay, and stdout and stderr come from the test's own runs. Sorting
  // is by byte value, so the dot comes first, then capitals, then small letters.
  EXPECT_EQ(left, (std::vector<std::string>{".talvo-dat.lock", "ADR.DIR", "TALVO.DAT", "stderr", "stdout"}))
      << "no temporary file left";

  // The same folder after two failures: build must now succeed, which shows that the lock file
  // left there does not hold it up.
  const ToolRun built = Tool("build " + source + " " + Path("TALVO.DAT") + " " + Path("TALVO.ADR"));
  EXPECT_EQ(built.status, 0) << built.err;
  EXPECT_NE(Read(Path("TALVO.DAT")), "old data");
  EXPECT_TRUE(fs::exists(Path("TALVO.ADR")));
  // The shell made stdout under the same umask, so it serves as the pattern. A file first made for
  // its owner alone and then renamed into place would differ here.
  EXPECT_EQ(fs::status(Path("TALVO.ADR")).permissions() & fs::perms::others_read,
            fs::status(Path("stdout")).permissions() & fs::perms::others_read)
      << "made as any new file is";
}

// The map areas file built from the shipped source: the times its stations
// send that the printed product lines do not hold are warnings, a bad line
// an error naming it.
TEST_F(TalvoDat, CheckOnTheMapAreasFileWarnsOfUnchartedTimesAndNamesABadLine) {
  const std::string source = std::string(TALVO_SOURCE_DIR) + "/stations/stations.txt";
  ASSERT_EQ(Tool("build " + source + " " + Path("TALVO.DAT") + " " + Path("TALVO.ADR")).status, 0);
  const ToolRun check = Tool("check " + Path("TALVO.MAP"));
  EXPECT_EQ(check.status, 0) << check.err;
  EXPECT_NE(check.err.find(": warning: no chart line holds \"Tokyo\"'s time 0320"), std::string::npos) << check.err;
  // Northwood sends one map for all its charts, so there is nothing uncharted to warn of.
  EXPECT_EQ(check.err.find("Northwood"), std::string::npos) << "one map for all its charts: " << check.err;

  std::string text = Read(Path("TALVO.MAP"));
  // The space after the 1 keeps the search from stopping at an area such as 10.
  const std::size_t area = text.find("\narea: 1 ");
  ASSERT_NE(area, std::string::npos);
  // "\narea: 1 " is 9 characters long, so area + 9 is where the first edge begins. Its three
  // characters are replaced by a latitude beyond 90.
  text.replace(area + 9, 3, "99N");  // its south edge
  Write(Path("TALVO.MAP"), text);
  // Newlines up to and including the one before the area line, plus one, give that line's number.
  const int line = int(std::count(text.begin(), text.begin() + area + 1, '\n')) + 1;
  const ToolRun bad = Tool("check " + Path("TALVO.MAP"));
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.err.find(Path("TALVO.MAP") + ":" + std::to_string(line) + ": area \"1\": south edge: \"99N\" is beyond 90"),
            std::string::npos)
      << bad.err;
}

TEST_F(TalvoDat, UnpackRefusesAPlainFile) {
  Write(Path("plain.txt"), FixtureText());
  const ToolRun r = Tool("unpack " + Path("plain.txt") + " " + Path("out.txt"));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("is not a stored data file"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(Path("out.txt")));
}

// A size line that is broken leaves the table sizes unknown: check says
// that alone instead of measuring every line against the wrong sizes, and
// pack writes nothing even when forced.
TEST_F(TalvoDat, ABrokenSizeLineIsSaidFirstAndNeverPacked) {
  std::string text;
  for (const auto& line : talvo::fixture::StationFixture(40, 12)) text += line + "\n";
  text += "TALVO-SIZES 40 12\n";
  Write(Path("good.txt"), text);
  // Proves the text good first, so that the failures below can come only from the changed size
  // line.
  ASSERT_EQ(Tool("check " + Path("good.txt")).status, 0) << Tool("check " + Path("good.txt")).err;
  // The first cannot be read as two counts. The second can, but 41 station lines would make 163
  // lines and put the size line on 164, not on 163 where it stands.
  for (const char* broken : {"TALVO-SIZES 40 x12", "TALVO-SIZES 41 12"}) {
    std::string bad = text;
    bad.replace(bad.find("TALVO-SIZES 40 12"), 17, broken);
    Write(Path("bad.txt"), bad);
    const ToolRun check = Tool("check " + Path("bad.txt"));
    EXPECT_EQ(check.status, 1) << broken;
    ASSERT_TRUE(check.err.starts_with(Path("bad.txt") + ":")) << check.err;
    EXPECT_NE(check.err.find("the size line"), std::string::npos) << check.err;
    // Two lines in all: measuring each line against the wrong sizes would give a long list
    // instead.
    EXPECT_EQ(std::count(check.err.begin(), check.err.end(), '\n'), 2) << "the size line and what follows:\n" << check.err;

    const ToolRun forced = Tool("pack --force " + Path("bad.txt") + " " + Path("TALVO.DAT"));
    EXPECT_EQ(forced.status, 1) << broken;
    // Here --force is not enough, unlike with a bad QTH, where the sizes are known and the lines
    // can still be laid out.
    EXPECT_NE(forced.err.find(Path("TALVO.DAT") + " not written, even with --force"), std::string::npos) << forced.err;
    EXPECT_FALSE(fs::exists(Path("TALVO.DAT"))) << broken;
  }
}

TEST_F(TalvoDat, AStationSourceGivenToCheckOrPackIsNamedAsOne) {
  const std::string source = std::string(TALVO_SOURCE_DIR) + "/stations/stations.txt";
  for (const std::string& command : {"check " + source, "pack " + source + " " + Path("TALVO.DAT")}) {
    const ToolRun r = Tool(command);
    EXPECT_EQ(r.status, 1) << command;
    // The whole of the output is compared, so the source must be recognised before its lines are
    // checked as data; otherwise errors about them would be printed too.
    EXPECT_EQ(r.err, "talvo-dat: " + source + ": this is a station source; use talvo-dat build\n") << command;
  }
  EXPECT_FALSE(fs::exists(Path("TALVO.DAT")));
}

// A FIFO, a device or a directory where a file belongs is said for what it
// is, at once; so is a file too large to be a data file.
TEST_F(TalvoDat, SpecialFilesAreRefusedForWhatTheyAre) {
  Write(Path("plain.txt"), FixtureText());
  // Must come before plain.txt is enlarged below, since from then on the tool refuses it.
  ASSERT_EQ(Tool("pack --quiet " + Path("plain.txt") + " " + Path("TALVO.DAT")).status, 0);
  // Opening a FIFO to read waits until something opens it to write, which nothing does here, so
  // the tool has to find out the type of the file without such an open.
  ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
  // Through a link, so the message must tell what the link leads to. Reading the device itself
  // would never reach an end.
  fs::create_symlink("/dev/zero", Path("zero"));
  fs::create_directory(Path("folder"));
  // 17 MiB is 17825792 bytes, just over the limit of 16777216, which is 16 MiB.
  fs::resize_file(Path("plain.txt"), 17u << 20);  // sparse: larger than a data file may be
  struct Case {
    std::string file, what;
  } cases[] = {
      {"fifo", "it is a FIFO (named pipe), not a regular file"},
      {"zero", "it is a character device, not a regular file"},
      {"folder", "it is a directory, not a regular file"},
      {"plain.txt", "it is larger than 16777216 bytes, more than such a file can hold"},
  };
  for (const Case& c : cases) {
    const ToolRun check = Tool("check " + Path(c.file));
    EXPECT_EQ(check.status, 2) << c.file;
    EXPECT_EQ(check.err, "talvo-dat: cannot read " + Path(c.file) + ": " + c.what + "\n");

    // TALVO.FRQ beside the data file.
    fs::remove(Path("TALVO.FRQ"));
    if (c.file == "folder")
      fs::create_directory(Path("TALVO.FRQ"));
    else if (c.file == "fifo")
      ASSERT_EQ(::mkfifo(Path("TALVO.FRQ").c_str(), 0600), 0);
    else
      fs::create_symlink(c.file == "zero" ? "/dev/zero" : Path("plain.txt"), Path("TALVO.FRQ"));
    const ToolRun frq = Tool("export csv --data " + Path("TALVO.DAT"));
    // Status 1 here, though check gives 2 for the same kind of file: the data file itself can be
    // read, and it is the facts beside it that are refused.
    EXPECT_EQ(frq.status, 1) << c.file;
    EXPECT_EQ(frq.err, "talvo-dat: " + Path("TALVO.FRQ") + ": cannot be read: " + c.what + "\n");
    // For a link this removes only the link, so neither the device nor plain.txt is touched.
    fs::remove_all(Path("TALVO.FRQ"));
  }
}

// Bytes from a file reach the terminal escaped: a NUL no longer cuts the
// message short, an escape sequence is shown, not obeyed.
TEST_F(TalvoDat, FileBytesInMessagesAreShownEscaped) {
  Write(Path("plain.txt"), FixtureText());
  ASSERT_EQ(Tool("pack --quiet " + Path("plain.txt") + " " + Path("TALVO.DAT")).status, 0);
  const std::string line1 = FixtureText().substr(0, FixtureText().find('\n'));
  // Cuts the blanks from both ends of a fixed-width column. The text must hold at least one other
  // character, or the second substr would throw.
  const auto trimmed = [](std::string s) { return s.substr(0, s.find_last_not_of(' ') + 1).substr(s.find_first_not_of(' ')); };
  // Columns 34 to 40 of the first station line, its frequency. Using a real one leaves the
  // callsign as the odd part of the row below.
  const std::string qrg = trimmed(line1.substr(33, 7));
  // The NUL is added as a string of its own because inside a literal it would end the text there,
  // and the rest of the row would be lost.
  Write(Path("TALVO.FRQ"), "# TALVO frequency facts 1\n" + qrg + "\tVMC" + std::string(1, '\0') +
                               "\x1b[2J\tcarrier\tUSB\ton\t-\t-\tx\n");
  const ToolRun r = Tool("export csv --data " + Path("TALVO.DAT"));
  EXPECT_EQ(r.status, 1);
  // In the message the NUL must appear as a backslash and 0, and the escape byte as a backslash
  // and e, with the text after them still present.
  EXPECT_NE(r.err.find("callsign \"VMC\\0\\e[2J\" are not"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find('\x1b'), std::string::npos);
  EXPECT_EQ(r.err.find('\0'), std::string::npos);
}

// On a full disk the file written over is left whole, and no temporary
// file is left behind.
TEST_F(TalvoDat, AFailedWriteLeavesTheOldFileWhole) {
  Write(Path("plain.txt"), FixtureText());
  ASSERT_EQ(Tool("pack --quiet " + Path("plain.txt") + " " + Path("TALVO.DAT")).status, 0);
  // 4000 bytes, unlike anything the commands write, so that an untouched file can be told from a
  // partly written one.
  const std::string old(4000, 'o');
  for (const std::string& command : {"pack --quiet " + Path("plain.txt") + " " + Path("OUT"),
                                    "unpack " + Path("TALVO.DAT") + " " + Path("OUT"),
                                    // The fixture has no frequency facts to export: the shipped data has.
                                    "export csv " + Path("OUT") + " --data " + TALVO_BINARY_DIR + "/TALVO.DAT"}) {
    Write(Path("OUT"), old);
    // Each command's output must be larger than 4096 bytes, or the limit would not be met and the
    // write would succeed.
    EXPECT_EQ(ToolOnFullDisk(command, 4096), 2) << command;
    EXPECT_EQ(Read(Path("OUT")), old) << command;
    for (const auto& entry : fs::directory_iterator(dir_))
      EXPECT_FALSE(entry.path().filename().string().starts_with("OUT.")) << command << ": " << entry.path();
    // The same command without the limit has to work, which shows that the limit alone caused the
    // failure above.
    EXPECT_EQ(Tool(command).status, 0) << command << ": with room it is written";
    EXPECT_NE(Read(Path("OUT")), old) << command;
  }
}

// The frequency facts go with the data through unpack and pack: Athens
// keeps its dial frequency, Murmansk its lower sideband.  Where they are
// missing all the same, the commands that need them say so, once.
TEST_F(TalvoDat, UnpackAndPackKeepTheFrequencyFacts) {
  const std::string shipped = std::string(TALVO_BINARY_DIR) + "/TALVO.DAT";
  const ToolRun unpack = Tool("unpack " + shipped + " " + Path("stations.txt"));
  ASSERT_EQ(unpack.status, 0) << unpack.err;
  // Unpack puts the facts beside the plain file, under its name with .frq added, which is where
  // pack looks for them.
  EXPECT_EQ(Read(Path("stations.txt.frq")), Read(std::string(TALVO_BINARY_DIR) + "/TALVO.FRQ"));
  // A folder of its own, so that the TALVO.FRQ found there can only be the one that pack wrote.
  fs::create_directory(Path("mine"));
  const ToolRun pack = Tool("pack --quiet " + Path("stations.txt") + " " + Path("mine/TALVO.DAT"));
  ASSERT_EQ(pack.status, 0) << pack.err;
  EXPECT_EQ(Read(Path("mine/TALVO.FRQ")), Read(std::string(TALVO_BINARY_DIR) + "/TALVO.FRQ"));
  const ToolRun csv = Tool("export csv --data " + Path("mine/TALVO.DAT"));
  ASSERT_EQ(csv.status, 0) << csv.err;
  EXPECT_EQ(csv.out, Tool("export csv --data " + shipped).out);
  // Athens is published by its dial frequency, so 4481.0 appears twice unchanged. Murmansk is
  // published by its carrier: on the lower sideband 6328.5 becomes a dial frequency of 6330.4,
  // which is 1.9 higher.
  EXPECT_NE(csv.out.find("SVJ4,4481.0,USB,dial,4481.0"), std::string::npos) << "Athens as published, the dial's";
  EXPECT_NE(csv.out.find("RKS72,6328.5,LSB,carrier,6330.4"), std::string::npos) << "Murmansk on the lower sideband";
  EXPECT_EQ(csv.err, "");

  // Facts that no longer fit the edited lines are refused, naming their line.
  std::string plain = Read(Path("stations.txt"));
  const std::size_t athens = plain.find("Athens ");
  ASSERT_NE(athens, std::string::npos);
  // Searching from Athens on avoids an earlier match. The new callsign is as long as the old, so
  // the columns stay in place and only the facts, which still say SVJ4, are out of step.
  plain.replace(plain.find("SVJ4 ", athens), 5, "SVJ5 ");
  Write(Path("stations.txt"), plain);
  const ToolRun stale = Tool("pack --quiet " + Path("stations.txt") + " " + Path("other.dat"));
  EXPECT_EQ(stale.status, 1);
  EXPECT_NE(stale.err.find(Path("stations.txt.frq") + " line "), std::string::npos) << stale.err;
  EXPECT_NE(stale.err.find("callsign \"SVJ4\" are not"), std::string::npos) << stale.err;
  EXPECT_FALSE(fs::exists(Path("other.dat")));

  // No facts at all: pack and every reader of them say so once; an export,
  // whose every format carries them, is refused rather than guessed.
  fs::remove(Path("stations.txt.frq"));
  // The facts packed earlier must go too; otherwise the later check that pack wrote none would
  // find the old file.
  fs::remove(Path("mine/TALVO.FRQ"));
  // Run without --quiet, since the missing facts are reported as a warning and the packing itself
  // still succeeds.
  const ToolRun bare = Tool("pack " + Path("stations.txt") + " " + Path("mine/TALVO.DAT"));
  EXPECT_EQ(bare.status, 0) << bare.err;
  EXPECT_NE(bare.err.find("warning: no " + Path("stations.txt.frq")), std::string::npos) << bare.err;
  EXPECT_FALSE(fs::exists(Path("mine/TALVO.FRQ")));
  const std::string said = "no " + Path("mine/TALVO.FRQ") + " beside " + Path("mine/TALVO.DAT") +
                           ": the sidebands and dial frequencies are not known";
  const ToolRun refused = Tool("export json --data " + Path("mine/TALVO.DAT"));
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.out, "");
  // Searching backwards from position 0 can match only at the start, so this asks whether the
  // message begins with these words.
  EXPECT_EQ(refused.err.rfind("talvo-dat: nothing exported: " + said, 0), 0u) << refused.err;
  EXPECT_EQ(std::count(refused.err.begin(), refused.err.end(), '\n'), 1) << refused.err;
  const std::string talvo = std::string(TALVO_BINARY_DIR) + "/talvo";
  // The program is started inside the folder that holds the data, and its warning then names both
  // files without a path.
  const std::string now = "cd " + Path("mine") + " && " + talvo + " now --within 1440 >/dev/null 2>" + Path("now.err");
  ASSERT_EQ(std::system(now.c_str()), 0);
  const std::string nowErr = Read(Path("now.err"));
  EXPECT_NE(nowErr.find("talvo: warning: no TALVO.FRQ beside TALVO.DAT: the sidebands"), std::string::npos) << nowErr;
  EXPECT_EQ(std::count(nowErr.begin(), nowErr.end(), '\n'), 1) << nowErr;
}

}  // namespace
