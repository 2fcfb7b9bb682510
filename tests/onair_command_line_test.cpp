// talvo now and talvo tune as a user runs them: on the shipped data in the
// build folder, without it, with bad arguments and with no radio daemon.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/rig_test_support.h"

namespace {

namespace fs = std::filesystem;

// Runs the built talvo program through the shell and compares its exit status, standard output and
// standard error with the expected text. Talvo() sends both streams to temporary files, reads them
// back and returns them in a TalvoRun. Tests on the shipped data run in the build folder;
// SmallData builds its own data folder anew for each test and passes it as the folder to run in,
// so a test may damage or delete its files. Tests that tune point TALVO_RIG at a dummy rig and ask
// that rig afterwards what it was set to.
struct TalvoRun {
  // The exit code of the shell line, or -1 when the shell itself did not exit normally.
  int status;
  std::string out, err;
};

// A file that cannot be opened reads as an empty string, so an empty result does not tell a
// missing file from an empty one.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// talvo with the arguments (a shell command line), in `folder`.
TalvoRun Talvo(const std::string& arguments, const std::string& folder = TALVO_BINARY_DIR,
          const std::string& environment = "") {
  // The process id keeps test programs that run at the same time out of each other's files. Calls
  // within one process follow one another and can reuse the name, because the folder is removed at
  // the end of each call.
  const fs::path dir = fs::path(testing::TempDir()) / ("onair_cli_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path out = dir / "stdout", err = dir / "stderr";
  // The && keeps talvo from running in the wrong folder when cd fails. The environment text stands
  // directly before the program, so an assignment such as TALVO_RIG=... holds for this one run.
  // The arguments go in unquoted and the shell splits them, so a station name with a space needs
  // its own quotes in the caller's text. With /dev/null as standard input a run cannot wait for a
  // key.
  const std::string line = "cd '" + folder + "' && " + environment + " '" + TALVO_BINARY_DIR + "/talvo' " +
                           arguments + " </dev/null >" + out.string() + " 2>" + err.string();
  const int raw = std::system(line.c_str());
  // std::system returns a wait status, not the exit code: on Linux, exit code 2 comes back as 512,
  // and WEXITSTATUS turns it into 2 again. Both files must be read here, before the folder is
  // removed.
  TalvoRun run{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadAll(out), ReadAll(err)};
  fs::remove_all(dir);
  return run;
}

TEST(NowCommand, JsonOfTheWholeShippedDataParses) {
  // 1440 minutes are a whole day, and the fixed --at makes the result independent of the clock.
  const TalvoRun run = Talvo("now --at 2026-12-21T10:30Z --within 1440 --json");
  ASSERT_EQ(run.status, 0) << run.err;
  const fs::path file = fs::path(testing::TempDir()) / ("onair_json_" + std::to_string(::getpid()));
  std::ofstream(file) << run.out;
  // Python exits with an error if the text is not JSON or an assertion fails. Comparing start and
  // end as strings works because the times have one fixed-width form, year first. The dial lies
  // 1.9 kHz below the published frequency for USB, 1.9 above for LSB, and 0 away where the data
  // gives the dial itself. The set must equal these three, so every kind has to occur; round()
  // removes floating-point residue, and a null dial would fail the subtraction.
  const std::string check = "python3 -c 'import json,sys; a=json.load(open(sys.argv[1])); "
                            "assert len(a) > 100 and {b[\"state\"] for b in a} == {\"on\", \"next\"}; "
                            "assert all(b[\"start\"] < b[\"end\"] for b in a); "
                            "d=[round(f[\"dial_khz\"]-f[\"khz\"],3) for b in a for f in b[\"frequencies\"]]; "
                            "assert set(d) == {-1.9, 0, 1.9}, set(d)' " +
                            file.string();
  EXPECT_EQ(std::system(check.c_str()), 0) << run.out.substr(0, 400);
  fs::remove(file);
}

TEST(NowCommand, AStationsSourceNameNamesItInEveryCommand) {
  // The two commands write the name in different case and must both find the same station. The set
  // comparison also fails if Northwood (Gulf), whose name begins the same way, slips into the
  // result.
  for (const char* command : {"now --at 2026-12-21T10:30Z --within 120 --json --station northwood",
                              "receive --plan --at 2026-12-21T10:30Z --within 120 --json --station Northwood"}) {
    const TalvoRun run = Talvo(command);
    ASSERT_EQ(run.status, 0) << command << ": " << run.err;
    const fs::path file = fs::path(testing::TempDir()) / ("onair_named_" + std::to_string(::getpid()));
    std::ofstream(file) << run.out;
    const std::string check = "python3 -c 'import json,sys; a=json.load(open(sys.argv[1])); "
                              "assert a and {b[\"station\"] for b in a} == {\"Northwood (UK)\"}, a' " +
                              file.string();
    EXPECT_EQ(std::system(check.c_str()), 0) << command << ": " << run.out.substr(0, 400);
    fs::remove(file);
  }
}

TEST(NowCommand, NothingOnTheAirIsNoFailure) {
  // No --at is given, so this has to hold at whatever time the test runs. The name must still
  // match a station: an unknown one ends with status 1 and a message, as the zzz case below shows.
  const TalvoRun run = Talvo("now --station pevek --within 90");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "nothing on the air in the next 90 minutes\n");
  EXPECT_EQ(run.err, "");
}

TEST(NowCommand, UsageErrorsAndAMissingDataFile) {
  // Status 2 stands for a command line that cannot be used, 1 for a request the data cannot meet.
  // The receive cases differ: a station name or country code that matches nothing, or too much, is
  // 2 there and 1 for now.
  struct Case {
    std::string arguments;
    int status;
    // Just the beginning of standard error is compared, so usage text may follow the message.
    std::string errBegins;
  } cases[] = {
      {"now --bogus", 2, "talvo: now: unknown option '--bogus'\nUsage: talvo now"},
      {"now --within", 2, "talvo: now: option '--within' needs a value\n"},
      {"tune", 2, "talvo: tune: a station name expected\nUsage: talvo tune STATION [kHz]\n"},
      {"tune Cape 12.3456", 2, "talvo: tune: bad kHz '12.3456'"},
      {"tune Nowhere", 1, "talvo: tune: no station's name begins with 'Nowhere'\n"},
      {"tune tokyo 7305", 1, "talvo: tune: Tokyo 7305.0 kHz ended 2007-03-01; it has 3622.5, 7795.0, 13988.5\n"},
      {"tune tokyo 7000", 1, "talvo: tune: Tokyo has no frequency 7000.0 kHz; it has 3622.5, 7795.0, 13988.5\n"},
      // "Northwood" is the source name of Northwood (UK) and begins Northwood (Gulf) too: it names the first.
      {"tune Northwood 9999", 1,
       "talvo: tune: Northwood (UK) has no frequency 9999.0 kHz; it has 2618.5, 4610.0, 8040.0, 11086.5\n"},
      {"tune North", 1, "talvo: tune: 'North' begins the names of several stations: Northwood (Gulf), Northwood (UK)\n"},
      // The same name rule for now --station and receive; a name or code matching nothing is said.
      {"now --station zzz", 1, "talvo: now: no station's name begins with 'zzz'\n"},
      {"now --station north", 1,
       "talvo: now: 'north' begins the names of several stations: Northwood (Gulf), Northwood (UK)\n"},
      {"receive --plan --station north", 2,
       "talvo: receive: 'north' begins the names of several stations: Northwood (Gulf), Northwood (UK)\n"},
      {"receive --plan --country ZZZ", 2, "talvo: receive: no station has the ITU country code 'ZZZ'\n"},
      {"now --country ZZZ", 1, "talvo: now: no station has the ITU country code 'ZZZ'\n"},
  };
  for (const Case& c : cases) {
    const TalvoRun run = Talvo(c.arguments);
    EXPECT_EQ(run.status, c.status) << c.arguments;
    // rfind with position 0 looks for a match at the very start: it gives 0 if the text begins so
    // and npos otherwise.
    EXPECT_EQ(run.err.rfind(c.errBegins, 0), 0u) << c.arguments << ": " << run.err;
    EXPECT_EQ(run.out, "") << c.arguments;
  }
  // Help that was asked for is a success and goes to standard output, while the usage text after
  // an error goes to standard error.
  const TalvoRun help = Talvo("now --help");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("Usage: talvo now", 0), 0u);

  const fs::path empty = fs::path(testing::TempDir()) / ("onair_empty_" + std::to_string(::getpid()));
  // The folder has to exist, or the cd in Talvo() fails and the message tested would be the
  // shell's.
  fs::create_directories(empty);
  const TalvoRun missing = Talvo("now", empty.string());
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err.rfind("talvo: TALVO.DAT: cannot open: not in the current directory nor in ", 0), 0u)
      << missing.err;
  fs::remove_all(empty);
}

// The made-up stations of tests/fixtures/onair_stations.txt, built by the
// data tool into a folder of their own.
class SmallData : public testing::Test {
 protected:
  // Runs before each test of the fixture. The tests change these files, one writing a TALVO.MAP
  // and another deleting TALVO.FRQ, so a shared folder would make them depend on their order. If
  // the build fails, ASSERT_EQ ends the set-up and the test body is not run.
  void SetUp() override {
    dir_ = fs::path(testing::TempDir()) / ("onair_small_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    const std::string build = std::string(TALVO_BINARY_DIR) + "/talvo-dat build " + TALVO_SOURCE_DIR +
                              "/tests/fixtures/onair_stations.txt " + (dir_ / "TALVO.DAT").string() + " " +
                              (dir_ / "TALVO.ADR").string();
    ASSERT_EQ(std::system(build.c_str()), 0) << build;
  }
  // Also runs after a failed test, so no folder is left for a later run to find.
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(SmallData, ListingAcrossMidnightExactly) {
  // The window runs from 23:55 to 00:15 on the next day and takes in the starts at 23:50, 00:00
  // and 00:10. MIN is the start minus the --at time: -5 for the broadcast already on, then 5 and
  // 15 across the change of date. The dial follows the sideband: 4000.0 - 1.9 = 3998.1 on USB,
  // 10000.0 + 1.9 = 10001.9 on LSB.
  const TalvoRun run = Talvo("now --at 2026-12-21T23:55Z --within 20", dir_.string());
  EXPECT_EQ(run.status, 0) << run.err;
  // AAC ended; AAD on LSB; AAE given as the dial frequency; Bravo has a marker.
  EXPECT_EQ(run.out,
            "UTC 2026-12-21T23:55Z, on the air and starting in the next 20 minutes\n"
            "STATE  START   MIN  STATION  ITU  PRODUCT   AREA  CALL      KHZ     DIAL  SB\n"
            "on     23:50Z   -5  Alpha    D    SAT PICT  -     AAA    4000.0   3998.1  USB\n"
            "                                                  AAB    8000.0   7998.1  USB\n"
            "                                                  AAD   10000.0  10001.9  LSB\n"
            "                                                  AAE   11000.0  11000.0  USB\n"
            "next   00:00Z    5  Alpha    D    SFC ANAL  N     AAA    4000.0   3998.1  USB\n"
            "                                                  AAB    8000.0   7998.1  USB\n"
            "                                                  AAD   10000.0  10001.9  LSB\n"
            "                                                  AAE   11000.0  11000.0  USB\n"
            "next   00:10Z   15  Alpha    D    SFC PROG  -     AAA    4000.0   3998.1  USB\n"
            "                                                  AAB    8000.0   7998.1  USB\n"
            "                                                  AAD   10000.0  10001.9  LSB\n"
            "                                                  AAE   11000.0  11000.0  USB\n");
  // The band 3-9 drops 10000.0 and 11000.0. 8000.0 lies inside it but is not listed at noon,
  // though it is around midnight. With no five-digit frequency left, the KHZ and DIAL columns
  // become one character narrower.
  const TalvoRun noon = Talvo("now --at 2026-12-22T12:05Z --within 10 --band 3-9", dir_.string());
  EXPECT_EQ(noon.out,
            "UTC 2026-12-22T12:05Z, on the air and starting in the next 10 minutes\n"
            "STATE  START   MIN  STATION  ITU  PRODUCT   AREA  CALL     KHZ    DIAL  SB\n"
            "on     12:00Z   -5  Alpha    D    SFC ANAL  N     AAA   4000.0  3998.1  USB\n");
}

TEST_F(SmallData, CoveringKeepsTheChartsWhoseAreaHoldsThePositionAndABadAreasFileIsNamed) {
  // 45N 150W lies in area N. The two charts listed with "-" as their area in the same window, SAT
  // PICT and SFC PROG, drop out.
  const TalvoRun pacific = Talvo("now --at 2026-12-21T23:55Z --within 20 --band 3-5 --covering '45N 150W'", dir_.string());
  EXPECT_EQ(pacific.status, 0) << pacific.err;
  EXPECT_EQ(pacific.out,
            "UTC 2026-12-21T23:55Z, on the air and starting in the next 20 minutes\n"
            "STATE  START   MIN  STATION  ITU  PRODUCT   AREA  CALL     KHZ    DIAL  SB\n"
            "next   00:00Z    5  Alpha    D    SFC ANAL  N     AAA   4000.0  3998.1  USB\n");
  // The position may also be joined with = and written with a comma. Outside the area the result
  // is the ordinary sentence for an empty list.
  const TalvoRun atlantic = Talvo("now --at 2026-12-21T23:55Z --within 20 --covering=40N,30W", dir_.string());
  EXPECT_EQ(atlantic.out, "nothing on the air in the next 20 minutes\n");
  // A position that cannot be read is a usage error, hence status 2; the damaged file below is a
  // data error, hence 1.
  const TalvoRun bad = Talvo("now --covering 45X,150W", dir_.string());
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.err.rfind("talvo: now: bad --covering '45X,150W': ", 0), 0u) << bad.err;

  // The area stands on the third line, after the header and the station, and its east edge of 215W
  // is past 180. The run that follows has no --covering, so the file is checked by a plain now as
  // well.
  std::ofstream(dir_ / "TALVO.MAP") << "# TALVO map areas 1\nstation: Alpha\narea: N 20N 70N 135E 215W - x\n";
  const TalvoRun damaged = Talvo("now", dir_.string());
  EXPECT_EQ(damaged.status, 1);
  EXPECT_EQ(damaged.err.rfind("talvo: TALVO.MAP line 3: area \"N\": east edge: \"215W\" is beyond 180", 0), 0u)
      << damaged.err;
}

TEST_F(SmallData, TuneSetsTheSidebandTheDataGives) {
  talvo::testing::DummyRig rig;
  // The rig has to be up before its address is used; otherwise the cases below would fail for a
  // reason that has nothing to do with tuning.
  ASSERT_EQ(rig.Error(), "");
  const std::string env = "TALVO_RIG=" + rig.Where().Text();
  // The kHz as typed, then the line talvo prints, the rig's frequency in Hz and its mode. 10000 on
  // LSB must set 10001900 Hz, 11000 is already a dial frequency and stays 11000000, and 7998.1 is
  // the dial of AAB, which the output names by its published 8000.0.
  struct Case {
    const char* khz;
    std::string out, hz, mode;
  } cases[] = {
      {"10000", "Alpha AAD 10000.0 kHz: tuned " + rig.Where().Text() + " to 10001.9 kHz LSB\n", "10001900\n", "LSB"},
      {"11000", "Alpha AAE 11000.0 kHz: tuned " + rig.Where().Text() + " to 11000.0 kHz USB\n", "11000000\n", "USB"},
      {"7998.1", "Alpha AAB 8000.0 kHz: tuned " + rig.Where().Text() + " to 7998.1 kHz USB\n", "7998100\n", "USB"},
  };
  for (const Case& c : cases) {
    const TalvoRun run = Talvo(std::string("tune alpha ") + c.khz, dir_.string(), env);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, c.out);
    // Asks the rig itself, so a talvo that printed success without tuning would fail here. The
    // reply ends in a line break, which the expected text includes.
    EXPECT_EQ(rig.Rigctl("f"), c.hz) << c.khz;
    // The reply to "m" has the passband after the mode, so just its first three characters are
    // compared.
    EXPECT_EQ(rig.Rigctl("m").substr(0, 3), c.mode) << c.khz;
  }
}

// Without TALVO.FRQ the sideband is not known: a guess of USB would put an
// LSB station's dial 3.8 kHz off.  Each command says so once and guesses none.
TEST_F(SmallData, WithoutTheFrequencyFactsNoDialIsGuessed) {
  fs::remove(dir_ / "TALVO.FRQ");
  // talvo runs in the folder, so it names ./TALVO.DAT as it found it.
  const auto noticeOf = [](const std::string& folder) {
    // The folder prefix is a parameter because the message repeats the path the data was found by:
    // empty for talvo run inside the folder, the full path for talvo-dat given --data.
    return "no " + folder + "TALVO.FRQ beside " + folder +
           "TALVO.DAT: the sidebands and dial frequencies are not known, nor which frequencies have ended "
           "(talvo-dat build writes the file from the station source; talvo-dat unpack and pack keep it)\n";
  };
  const std::string notice = noticeOf("");
  // Listing can do without the dial, so this is a warning with status 0: the published kHz stay
  // and DIAL and SB show "-". Comparing the whole of standard error also proves that the warning
  // comes once.
  const TalvoRun list = Talvo("now --at 2026-12-22T12:05Z --within 10 --band 3-10", dir_.string());
  EXPECT_EQ(list.status, 0);
  EXPECT_EQ(list.err, "talvo: warning: " + notice);
  EXPECT_EQ(list.out,
            "UTC 2026-12-22T12:05Z, on the air and starting in the next 10 minutes\n"
            "STATE  START   MIN  STATION  ITU  PRODUCT   AREA  CALL      KHZ  DIAL  SB\n"
            "on     12:00Z   -5  Alpha    D    SFC ANAL  N     AAA    4000.0     -  -\n"
            "                                                  AAD   10000.0     -  -\n");
  const TalvoRun json = Talvo("now --at 2026-12-22T12:05Z --within 10 --band 3-5 --json", dir_.string());
  // JSON gives null for both unknown fields, so a script cannot take a placeholder for a
  // frequency.
  EXPECT_NE(json.out.find("{\"callsign\": \"AAA\", \"khz\": 4000.0, \"dial_khz\": null, \"sideband\": null}"),
            std::string::npos)
      << json.out;
  const TalvoRun plan = Talvo("receive --plan --at 2026-12-22T12:05Z --within 10 --band 3-5", dir_.string());
  EXPECT_EQ(plan.status, 0);
  EXPECT_EQ(plan.err, "talvo: warning: " + notice);
  EXPECT_NE(plan.out.find("on AAA 4000.0 kHz (dial not known)\n"), std::string::npos) << plan.out;

  talvo::testing::DummyRig rig;
  ASSERT_EQ(rig.Error(), "");
  // Read before the run and compared after it, to show that the refused tune left the rig as it
  // was.
  const std::string before = rig.Rigctl("f");
  const TalvoRun tune = Talvo("tune alpha 10000", dir_.string(), "TALVO_RIG=" + rig.Where().Text());
  EXPECT_EQ(tune.status, 1);
  EXPECT_EQ(tune.err, "talvo: tune: Alpha 10000.0 kHz not tuned: " + notice);
  EXPECT_EQ(rig.Rigctl("f"), before);
  // Real reception needs the dial, so unlike --plan it must stop with status 1, and early enough
  // that the archive folder is not even created.
  const TalvoRun receive = Talvo("receive --band 3-5 --source-command true --archive " + (dir_ / "charts").string(),
                                 dir_.string());
  EXPECT_EQ(receive.status, 1);
  EXPECT_EQ(receive.err, "talvo: receive: nothing received: " + notice);
  EXPECT_FALSE(fs::exists(dir_ / "charts"));

  for (const char* format : {"csv", "sdrpp"}) {
    const std::string out = (dir_ / "export").string();
    // Talvo() runs only the talvo program, so the line for talvo-dat is put together here, with
    // standard error kept in the test's folder.
    const std::string line = std::string(TALVO_BINARY_DIR) + "/talvo-dat export " + format + " " + out + " --data " +
                             (dir_ / "TALVO.DAT").string() + " 2>" + (dir_ / "err").string();
    const int raw = std::system(line.c_str());
    EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 1) << format;
    EXPECT_EQ(ReadAll(dir_ / "err"), "talvo-dat: nothing exported: " + noticeOf(dir_.string() + "/")) << format;
    // A refused export must not leave a file behind, not even an empty one.
    EXPECT_FALSE(fs::exists(out)) << format;
  }
}

TEST(TuneCommand, NoDaemonAnswersWithinTheTimeLimit) {
  // A port nothing listens on.
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The port in the zeroed address is 0, which makes the system choose a free one; getsockname
  // then tells which. The socket never listens and is closed before talvo starts, so the
  // connection is refused at once.
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t length = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
  const std::string port = std::to_string(ntohs(a.sin_port));
  close(fd);
  // The steady clock is not moved by changes of the system time. The three seconds include
  // starting the shell and talvo.
  const auto started = std::chrono::steady_clock::now();
  const TalvoRun run = Talvo("tune 'Cape Naval' 7508", TALVO_BINARY_DIR, "TALVO_RIG=127.0.0.1:" + port);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err.rfind("talvo: no rigctld answers at 127.0.0.1:" + port + " (Connection refused)", 0), 0u) << run.err;
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));
  // 99999 is above 65535, the highest port, so the setting itself is wrong: status 2, not the 1 of
  // a daemon that does not answer.
  EXPECT_EQ(Talvo("tune Cape", TALVO_BINARY_DIR, "TALVO_RIG=radio:99999").status, 2);
}

}  // namespace
