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

namespace {

namespace fs = std::filesystem;

struct TalvoRun {
  int status;
  std::string out, err;
};

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// talvo with the arguments (a shell command line), in `folder`.
TalvoRun Talvo(const std::string& arguments, const std::string& folder = TALVO_BINARY_DIR,
          const std::string& environment = "") {
  const fs::path dir = fs::path(testing::TempDir()) / ("onair_cli_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path out = dir / "stdout", err = dir / "stderr";
  const std::string line = "cd '" + folder + "' && " + environment + " '" + TALVO_BINARY_DIR + "/talvo' " +
                           arguments + " </dev/null >" + out.string() + " 2>" + err.string();
  const int raw = std::system(line.c_str());
  TalvoRun run{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadAll(out), ReadAll(err)};
  fs::remove_all(dir);
  return run;
}

TEST(NowCommand, JsonOfTheWholeShippedDataParses) {
  const TalvoRun run = Talvo("now --at 2026-12-21T10:30Z --within 1440 --json");
  ASSERT_EQ(run.status, 0) << run.err;
  const fs::path file = fs::path(testing::TempDir()) / ("onair_json_" + std::to_string(::getpid()));
  std::ofstream(file) << run.out;
  const std::string check = "python3 -c 'import json,sys; a=json.load(open(sys.argv[1])); "
                            "assert len(a) > 100 and {b[\"state\"] for b in a} == {\"on\", \"next\"}; "
                            "d=[round(f[\"dial_khz\"]-f[\"khz\"],3) for b in a for f in b[\"frequencies\"]]; "
                            "assert set(d) == {-1.9, 0, 1.9}, set(d)' " +
                            file.string();
  EXPECT_EQ(std::system(check.c_str()), 0) << run.out.substr(0, 400);
  fs::remove(file);
}

TEST(NowCommand, NothingOnTheAirIsNoFailure) {
  const TalvoRun run = Talvo("now --station pevek --within 90");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "nothing on the air in the next 90 minutes\n");
  EXPECT_EQ(run.err, "");
}

TEST(NowCommand, UsageErrorsAndAMissingDataFile) {
  struct Case {
    std::string arguments;
    int status;
    std::string errBegins;
  } cases[] = {
      {"now --bogus", 2, "talvo: now: unknown option '--bogus'\nUsage: talvo now"},
      {"now --within", 2, "talvo: now: option '--within' needs a value\n"},
      {"tune", 2, "talvo: tune: a station name expected\nUsage: talvo tune STATION [kHz]\n"},
      {"tune Cape 12.3456", 2, "talvo: tune: bad kHz '12.3456'"},
      {"tune Nowhere", 1, "talvo: tune: no station's name begins with 'Nowhere'\n"},
  };
  for (const Case& c : cases) {
    const TalvoRun run = Talvo(c.arguments);
    EXPECT_EQ(run.status, c.status) << c.arguments;
    EXPECT_EQ(run.err.rfind(c.errBegins, 0), 0u) << c.arguments << ": " << run.err;
    EXPECT_EQ(run.out, "") << c.arguments;
  }
  const TalvoRun help = Talvo("now --help");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("Usage: talvo now", 0), 0u);

  const fs::path empty = fs::path(testing::TempDir()) / ("onair_empty_" + std::to_string(::getpid()));
  fs::create_directories(empty);
  const TalvoRun missing = Talvo("now", empty.string());
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err.rfind("talvo: TALVO.DAT: cannot open: not in the current directory nor in ", 0), 0u)
      << missing.err;
  fs::remove_all(empty);
}

TEST(TuneCommand, NoDaemonAnswersWithinTheTimeLimit) {
  // A port nothing listens on.
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t length = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
  const std::string port = std::to_string(ntohs(a.sin_port));
  close(fd);
  const auto started = std::chrono::steady_clock::now();
  const TalvoRun run = Talvo("tune 'Cape Naval' 7508", TALVO_BINARY_DIR, "TALVO_RIG=127.0.0.1:" + port);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err.rfind("talvo: no rigctld answers at 127.0.0.1:" + port + " (Connection refused)", 0), 0u) << run.err;
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));
  EXPECT_EQ(Talvo("tune Cape", TALVO_BINARY_DIR, "TALVO_RIG=radio:99999").status, 2);
}

}  // namespace
