// talvo-fax as its users run it: encode a picture, decode the recording, the
// names it gives the charts, and bad input of every kind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "fax/encoder.h"
#include "image/png.h"
#include "tests/fax_test_support.h"
#include "tests/file_text.h"
#include "tools/talvo-fax/live_input.h"

namespace talvo::fax {
namespace {

// A chart's PNG read or written by the test itself; a failure fails the test.
image::GreyImage ReadChart(const std::string& path) {
  image::GreyImage picture;
  std::string error;
  EXPECT_TRUE(image::ReadPng(path, picture, error)) << error;
  return picture;
}

void WriteChart(const std::string& path, const image::GreyImage& picture) {
  std::string error;
  ASSERT_TRUE(image::WritePng(path, picture, error)) << error;
}

const std::string kTool = TALVO_BINARY_DIR "/talvo-fax";

struct ToolRun {
  int status = -1;
  std::string err;
};

class FaxTool : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = ::testing::TempDir() + "fax_tool_" + std::to_string(getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::system(("rm -rf '" + dir_ + "' && mkdir -p '" + dir_ + "'").c_str());
  }
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

  // Runs talvo-fax with `args` in the work folder, standard error kept.
  ToolRun Tool(const std::string& args, const std::string& env = "") const {
    const std::string command =
        "cd '" + dir_ + "' && " + env + " '" + kTool + "' " + args + " 2>'" + dir_ + "/stderr' >/dev/null";
    ToolRun run;
    const int raw = std::system(command.c_str());
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream in(dir_ + "/stderr");
    std::stringstream text;
    text << in.rdbuf();
    run.err = text.str();
    return run;
  }

  void WriteFile(const std::string& name, const std::string& bytes) const {
    std::ofstream(Path(name), std::ios::binary) << bytes;
  }
  std::string ReadFile(const std::string& name) const { return talvo::testing::FileText(Path(name)); }
  bool Exists(const std::string& name) const { return access(Path(name).c_str(), F_OK) == 0; }

  // A short chart: 60 rows of the sample chart.
  image::GreyImage Chart() const { return testing::SampleChartRows(500, 60); }

  std::string dir_;
};

TEST_F(FaxTool, EncodeThenDecodeGivesTheChartBack) {
  const image::GreyImage sent = Chart();
  WriteChart(Path("chart.png"), sent);
  ASSERT_EQ(Tool("encode chart.png -o chart.wav --noise-db 10 --ppm 150").status, 0);
  const ToolRun run = Tool("decode chart.wav -o received.png");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("talvo-fax: received.png: 1809 x 60"), std::string::npos) << run.err;
  const image::GreyImage got = ReadChart(Path("received.png"));
  EXPECT_GE(testing::Correlation(got, testing::ScaledReference(sent, 1809)), 0.95);
}

TEST_F(FaxTool, RawPcmOnStandardInput) {
  EncoderOptions options;
  options.sample_rate = 7119;  // as a WebSDR records
  std::string raw;
  for (float v : EncodeToSamples(Chart(), options)) {
    const auto s = std::int16_t(std::lround(v * 32767));
    raw += char(s & 0xff);
    raw += char((s >> 8) & 0xff);
  }
  raw += 'x';  // half a sample at the end
  WriteFile("signal.raw", raw);
  const ToolRun run = Tool("decode - --rate 7119 -o piped.png < signal.raw");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadChart(Path("piped.png")).height, 60);
}

TEST_F(FaxTool, ChartNames) {
  WriteChart(Path("chart.png"), Chart());
  ASSERT_EQ(Tool("encode chart.png -o sent.wav").status, 0);
  // After the broadcast a capture command is started for.
  EXPECT_EQ(Tool("decode sent.wav", "TALVO_OUT=20261221T0600Z_DDH3_3855_surface").status, 0);
  EXPECT_TRUE(Exists("20261221T0600Z_DDH3_3855_surface.png"));
  // After the input, never over a file already there.
  EXPECT_EQ(Tool("decode sent.wav").status, 0);
  EXPECT_EQ(Tool("decode sent.wav").status, 0);
  EXPECT_TRUE(Exists("sent.png"));
  EXPECT_TRUE(Exists("sent-2.png"));
  ASSERT_EQ(Tool("encode chart.png -o chart.wav").status, 0);
  EXPECT_EQ(Tool("decode chart.wav").status, 0);
  EXPECT_EQ(ReadChart(Path("chart.png")).width, 1600) << "the picture sent was written over";
  EXPECT_TRUE(Exists("chart-2.png"));
}

// A chart's name already taken is never written over without --force, -o
// or not, and no temporary file is left beside the charts.
TEST_F(FaxTool, ExistingChartsAreKeptUnlessForced) {
  WriteChart(Path("chart.png"), Chart());
  ASSERT_EQ(Tool("encode chart.png -o sent.wav").status, 0);
  WriteFile("out.png", "the user's own file");
  const ToolRun kept = Tool("decode sent.wav -o out.png");
  ASSERT_EQ(kept.status, 0) << kept.err;
  EXPECT_TRUE(ReadFile("out.png") == "the user's own file") << "out.png written over";
  EXPECT_NE(kept.err.find("talvo-fax: out-2.png: 1809 x 60"), std::string::npos) << kept.err;
  EXPECT_EQ(ReadChart(Path("out-2.png")).height, 60);

  const ToolRun forced = Tool("decode sent.wav --output=out.png --force");
  ASSERT_EQ(forced.status, 0) << forced.err;
  EXPECT_NE(forced.err.find("talvo-fax: out.png: 1809 x 60"), std::string::npos) << forced.err;
  EXPECT_EQ(ReadChart(Path("out.png")).height, 60);
  EXPECT_FALSE(Exists("out-3.png"));
  for (const auto& file : std::filesystem::directory_iterator(dir_))
    EXPECT_FALSE(file.path().filename().string().starts_with(".out.png.")) << file.path();
}

// Where the chart cannot go is said before a sample is read: standard
// input, shared with a cat after talvo-fax, is left whole.
TEST_F(FaxTool, AnOutputThatCannotBeWrittenFailsBeforeTheFirstSample) {
  WriteChart(Path("chart.png"), Chart());
  ASSERT_EQ(Tool("encode chart.png -o sent.wav").status, 0);
  ASSERT_EQ(std::system(("mkdir '" + Path("folder") + "'").c_str()), 0);
  struct Case {
    std::string output, message;
  } cases[] = {
      {"folder", "talvo-fax: folder: is a directory"},
      {"folder/", "talvo-fax: folder/: is a directory"},
      {"missing/x.png", "talvo-fax: missing/x.png: cannot be written (No such file or directory)\n"},
  };
  for (const Case& c : cases) {
    const ToolRun direct = Tool("decode - -o " + c.output + " < sent.wav");
    EXPECT_EQ(direct.status, 1) << c.output;
    EXPECT_EQ(direct.err.rfind(c.message, 0), 0u) << c.output << ": " << direct.err;
    const std::string both = "{ '" + kTool + "' decode - -o " + c.output + " 2>/dev/null; cat > rest.wav; } < sent.wav";
    ASSERT_EQ(std::system(("cd '" + dir_ + "' && " + both).c_str()), 0);
    EXPECT_EQ(ReadFile("rest.wav").size(), ReadFile("sent.wav").size()) << c.output << ": samples were read";
  }
}

// What the tool says of a chart and of a signal it made.
TEST_F(FaxTool, ReportsOfWhatWasWritten) {
  WriteChart(Path("chart.png"), Chart());
  const ToolRun encoded = Tool("encode chart.png -o sent.wav --lpm 240");
  ASSERT_EQ(encoded.status, 0) << encoded.err;
  EXPECT_EQ(encoded.err, "talvo-fax: sent.wav: chart.png (1600 x 60) as IOC 576, 240 lpm, 11025 Hz, 0:58 long\n");
  // A clock error that rounds to nothing has no sign.
  const ToolRun decoded = Tool("decode sent.wav --ppm=-0.4 -o got.png");
  ASSERT_EQ(decoded.status, 0) << decoded.err;
  EXPECT_NE(decoded.err.find(", clock +0 ppm as set (no frame to read), ended by stop signal\n"), std::string::npos) << decoded.err;
}

TEST_F(FaxTool, BadInputGivesAClearMessage) {
  WriteChart(Path("chart.png"), Chart());
  ASSERT_EQ(Tool("encode chart.png -o full.wav").status, 0);
  const std::string full = ReadFile("full.wav");
  WriteFile("cut.wav", full.substr(0, full.size() * 2 / 3));
  WriteFile("text.wav", "This is no sound file, only a few words of text.\n");
  // A WAV header for one sample at 1 Hz.
  auto le = [](std::uint32_t v, int bytes) {
    std::string s;
    for (int i = 0; i < bytes; ++i) s += char((v >> (8 * i)) & 0xff);
    return s;
  };
  auto wav = [&](std::uint32_t rate, std::uint32_t samples) {
    return "RIFF" + le(36 + 2 * samples, 4) + "WAVEfmt " + le(16, 4) + le(1, 2) + le(1, 2) + le(rate, 4) +
           le(2 * rate, 4) + le(2, 2) + le(16, 2) + "data" + le(2 * samples, 4) + std::string(2 * samples, '\0');
  };
  WriteFile("rate1.wav", wav(1, 1));
  WriteFile("one.wav", wav(11025, 1));
  // Cut in the middle of a frame, a FLAC cannot be read past it.
  const std::string flac = talvo::testing::FileText(TALVO_SOURCE_DIR "/tests/fixtures/realfax/gya-4610-20251025-0748.flac");
  WriteFile("half.flac", flac.substr(0, flac.size() / 2));

  struct Case {
    std::string args;
    int status;
    std::string message;
  };
  const Case cases[] = {
      {"decode cut.wav -o cut.png", 0, "cut.wav: cut short"},
      {"decode half.flac -o half.png", 1, "talvo-fax: half.flac: cannot be read past 88.6 s (flac decoder lost sync.)\n"},
      {"decode text.wav", 1, "text.wav: not a sound file"},
      {"decode missing.wav", 1, "missing.wav: not a sound file"},
      {"decode rate1.wav", 1, "rate1.wav: sample rate 1 Hz"},
      {"decode one.wav", 0, "no fax signal found"},
      {"decode - --rate 1 < one.wav", 2, "--rate 1"},
      {"decode - --rate fast < one.wav", 2, "--rate fast: not a number"},
      {"decode one.wav --lpm 110", 2, "--lpm 110"},
      {"decode one.wav --ioc 300", 2, "--ioc 300"},
      {"decode", 2, "no INPUT"},
      {"decode one.wav --colour", 2, "unknown option --colour"},
      {"decode one.wav --device-timeout 5", 2, "--device-timeout is for --device"},
      {"decode --device --device-timeout 0", 2, "--device-timeout: use 0.1 to 3600 seconds"},
      {"encode text.wav -o x.wav", 1, "text.wav: not a PNG"},
      {"encode chart.png", 2, "no -o"},
      {"encode chart.png -o x.wav --lpm 110", 2, "line rate 110"},
      {"encode chart.png -o /nonexistent/x.wav", 1, "/nonexistent/x.wav: cannot be written"},
      {"transmit", 2, "unknown command transmit"},
  };
  for (const Case& c : cases) {
    const ToolRun run = Tool(c.args);
    EXPECT_EQ(run.status, c.status) << c.args << "\n" << run.err;
    EXPECT_NE(run.err.find("talvo-fax: "), std::string::npos) << c.args;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.args << "\n" << run.err;
  }
  // The cut recordings still give their charts as far as they go.
  EXPECT_TRUE(Exists("cut.png"));
  EXPECT_GT(ReadChart(Path("half.png")).height, 100);
}

// The disk full (here the file size limit) in the middle of the signal: the
// error of the write, and no half file left.
TEST_F(FaxTool, ASignalThatCannotBeWrittenWholeIsNotLeft) {
  WriteChart(Path("chart.png"), Chart());
  const ToolRun run = Tool("encode chart.png -o big.wav", "trap '' XFSZ && ulimit -f 200 &&");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "talvo-fax: big.wav: System error : File too large.\n");
  EXPECT_FALSE(Exists("big.wav"));
  // An old signal of the name is left as it was, and nothing written aside stays.
  const std::string old = "an older signal";
  WriteFile("big.wav", old);
  EXPECT_EQ(Tool("encode chart.png -o big.wav", "trap '' XFSZ && ulimit -f 200 &&").status, 1);
  EXPECT_EQ(ReadFile("big.wav"), old);
  for (const auto& entry : std::filesystem::directory_iterator(dir_))
    EXPECT_EQ(entry.path().filename().string().find(".big.wav."), std::string::npos) << entry.path();
  // What could not be opened is not removed either: here an empty folder.
  ASSERT_EQ(mkdir(Path("folder").c_str(), 0755), 0);
  EXPECT_EQ(Tool("encode chart.png -o folder").status, 1);
  EXPECT_TRUE(Exists("folder"));
}

// georef's usage errors are said before the chart is read: exit 2, the
// argument named; its line rates are decode's.
TEST_F(FaxTool, GeorefUsageErrorsNameTheArgument) {
  struct Case {
    std::string args, message;
  } const cases[] = {
      {"", "no CHART.png given"},
      {"c.png --save Kodiak", "--save needs STATION and AREA"},
      {"c.png --lpm 110", "--lpm 110: use 60, 90, 100, 120, 180 or 240"},
      {"c.png --lpm 180", "no --point given (or --station and --area)"},
      {"c.png --ioc 1x", "--ioc 1x: not a whole number"},
      {"c.png --projection cone", "--projection cone: use mercator, polar or flat"},
      {"c.png -o c.jpg", "-o c.jpg: name a .tif or a .kap file"},
      {"c.png --station Kodiak --area 1 --projection flat", "--station and --area take the calibration's points"},
      {"c.png --point 1,1=1N,1W --projection flat --replace", "--replace is for --save"},
  };
  for (const Case& c : cases) {
    const ToolRun run = Tool("georef " + c.args);
    EXPECT_EQ(run.status, 2) << c.args << "\n" << run.err;
    EXPECT_EQ(run.err.rfind("talvo-fax: georef: " + c.message, 0), 0u) << c.args << "\n" << run.err;
    EXPECT_NE(run.err.find("\nRun 'talvo-fax georef --help' for usage.\n"), std::string::npos) << c.args;
  }
}

TEST_F(FaxTool, HelpAndVersion) {
  for (const char* args : {"--help", "decode --help", "encode --help", "--version"}) {
    const ToolRun run = Tool(args);
    EXPECT_EQ(run.status, 0) << args;
    EXPECT_EQ(run.err, "") << args;
  }
}

// talvo-fax started in the work folder with standard error kept, not waited
// for; `input`, when given, as its standard input.
pid_t StartTool(const std::string& dir, std::vector<std::string> args, const std::vector<std::string>& env = {},
                int input = -1) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  const int err = open((dir + "/stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  dup2(err, 2);
  if (input >= 0) dup2(input, 0);
  for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
  if (chdir(dir.c_str()) != 0) _exit(127);
  std::vector<char*> argv{const_cast<char*>("talvo-fax")};
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  execv(kTool.c_str(), argv.data());
  _exit(127);
}

// The exit status of `pid` once it has ended, or -1 (and it is killed) when
// it has not within `seconds`.
// Whether the process has a handler for the signal (its SigCgt mask in
// /proc), waiting up to so many seconds for it.
bool CatchesSignal(pid_t pid, int signal, double seconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  do {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
      if (line.rfind("SigCgt:", 0) == 0 && (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1) & 1)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  } while (std::chrono::steady_clock::now() < until);
  return false;
}

int EndedWithin(pid_t pid, double seconds) {
  int status = 0;
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > until) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The georeferencing, sound server and viewer libraries are loaded only by
// the commands that use them: a decode maps none of them, only what it
// reads sound with.
TEST_F(FaxTool, DecodeMapsNoLibraryItDoesNotUse) {
  int input[2];
  ASSERT_EQ(pipe(input), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(input[0], STDIN_FILENO);
    close(input[1]);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDERR_FILENO);
    execl(kTool.c_str(), kTool.c_str(), "decode", "-", "--rate", "8000", "-o", Path("none.png").c_str(), nullptr);
    _exit(127);
  }
  close(input[0]);
  // More than a pipe holds: once written, talvo-fax is reading and decoding
  // (a talvo-fax that ended early fails the write, not the test program).
  const std::string silence(std::size_t(8000) * 2 * 10, '\0');
  const auto before = signal(SIGPIPE, SIG_IGN);
  const ssize_t written = write(input[1], silence.data(), silence.size());
  signal(SIGPIPE, before);
  const std::string maps = talvo::testing::FileText("/proc/" + std::to_string(pid) + "/maps");
  close(input[1]);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_EQ(written, ssize_t(silence.size()));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_NE(maps.find("libsndfile"), std::string::npos) << maps;
  for (const char* unused : {"libproj", "libgeotiff", "libtiff", "libsqlite3", "libcurl", "libpulse", "libchafa",
                             "libtinfo", "talvo-fax-"})
    EXPECT_EQ(maps.find(unused), std::string::npos) << unused << " is mapped:\n" << maps;
}

// No sound server at all, and one that takes the connection and never
// answers: a clear error and exit 1, at once or after the time limit.
TEST_F(FaxTool, DeviceWithoutAnAnsweringServerFailsInTime) {
  if (!talvo_fax::LiveCaptureBuilt()) {
    const ToolRun run = Tool("decode --device");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("built without live capture"), std::string::npos) << run.err;
    return;
  }
  auto start = std::chrono::steady_clock::now();
  ToolRun run = Tool("decode --device", "PULSE_SERVER=unix:" + Path("none"));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "talvo-fax: --device: cannot reach the sound server (Connection refused)\n");
  EXPECT_LT(SecondsSince(start), 2.0);

  // Listening, so the connection is taken, but never read from.
  const int server = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = Path("silent");
  ASSERT_LT(path.size(), sizeof address.sun_path);
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
  ASSERT_EQ(bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(server, 4), 0);
  start = std::chrono::steady_clock::now();
  run = Tool("decode --device=radio --device-timeout 0.5", "PULSE_SERVER=unix:" + path);
  const double took = SecondsSince(start);
  close(server);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "talvo-fax: --device=radio: the sound server did not answer within 0.5 s\n");
  EXPECT_GE(took, 0.5);
  EXPECT_LT(took, 3.0);
}

// A sound server of the test's own: pulseaudio with one null sink, whose
// monitor gives silence at 11025 Hz, on a socket in the work folder.
class SoundServer {
 public:
  explicit SoundServer(const std::string& dir) : socket_(dir + "/pulse.sock") {
    const std::string runtime = dir + "/pulse-run";
    mkdir(runtime.c_str(), 0700);
    pid_ = fork();
    if (pid_ == 0) {
      setenv("HOME", dir.c_str(), 1);
      setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
      const int log = open((dir + "/pulse.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(log, 1);
      dup2(log, 2);
      const std::string native = "--load=module-native-protocol-unix auth-anonymous=1 socket=" + socket_;
      execlp("pulseaudio", "pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
             "--load=module-null-sink sink_name=fax rate=11025 channels=1", native.c_str(), nullptr);
      _exit(127);
    }
    for (int tries = 0; tries < 100 && access(socket_.c_str(), F_OK) != 0; ++tries)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ~SoundServer() {
    if (pid_ <= 0) return;
    kill(pid_, SIGCONT);
    kill(pid_, SIGTERM);
    if (EndedWithin(pid_, 5) < 0) kill(pid_, SIGKILL);
  }
  bool Ready() const { return pid_ > 0 && access(socket_.c_str(), F_OK) == 0; }
  std::string Environment() const { return "PULSE_SERVER=unix:" + socket_; }
  // Stops answering, as a server that hangs does.
  void Hang() const { kill(pid_, SIGSTOP); }

 private:
  std::string socket_;
  pid_t pid_ = -1;
};

// Live reception from a real sound server: a source it does not have, Ctrl-C
// keeping the chart, and a server that hangs in the middle ending the
// reception after the time limit, the chart so far kept.
TEST_F(FaxTool, DeviceRecordsFromASoundServer) {
  if (!talvo_fax::LiveCaptureBuilt()) GTEST_SKIP() << "built without live capture";
  const SoundServer server(dir_);
  ASSERT_TRUE(server.Ready()) << "pulseaudio (tools/ensure-deps installs it) did not start: " << ReadFile("pulse.log");
  ToolRun run = Tool("decode --device=nosuch", server.Environment());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "talvo-fax: --device=nosuch: cannot record (No such entity)\n");

  // Rows come from the first seconds when no start signal is waited for.
  // A fresh null sink's first samples take up to two seconds to come.
  // A loaded machine may take longer: only the hanging server's run needs the short limit.
  const auto args = [](const char* limit) {
    return std::vector<std::string>{"decode", "--device=fax.monitor", "--no-start", "--lpm", "240",
                                    "--device-timeout", limit, "-o", "live.png"};
  };
  pid_t pid = StartTool(dir_, args("10"), {server.Environment()});
  std::this_thread::sleep_for(std::chrono::milliseconds(3500));
  kill(pid, SIGINT);
  EXPECT_EQ(EndedWithin(pid, 5), 0) << ReadFile("stderr");
  EXPECT_NE(ReadFile("stderr").find("ended by reception stopped"), std::string::npos) << ReadFile("stderr");
  EXPECT_GE(ReadChart(Path("live.png")).height, 1);

  pid = StartTool(dir_, args("3"), {server.Environment()});
  std::this_thread::sleep_for(std::chrono::milliseconds(3500));
  server.Hang();
  const auto hung = std::chrono::steady_clock::now();
  EXPECT_EQ(EndedWithin(pid, 8), 1) << ReadFile("stderr");
  const double took = SecondsSince(hung);
  const std::string err = ReadFile("stderr");
  EXPECT_EQ(err.rfind("talvo-fax: --device=fax.monitor: the sound server gave no samples for 3 s\n", 0), 0u) << err;
  EXPECT_NE(err.find("ended by the input's failure"), std::string::npos) << err;
  EXPECT_GE(ReadChart(Path("live.png")).height, 1);
  // The limit counts from the last samples, which came a little before the hang.
  EXPECT_GE(took, 2.0);
  EXPECT_LT(took, 6.0);
}

// An endless stream ended by Ctrl-C, read from /dev/zero itself and from a
// pipe of 2 GB of it: the chart so far is kept.
TEST_F(FaxTool, InterruptKeepsThePartialChart) {
  struct Case {
    const char* what;
    bool piped, wait;
  };
  for (const Case c : {Case{"/dev/zero", false, false}, Case{"/dev/zero, waiting for a start", false, true},
                       Case{"head -c 2G /dev/zero |", true, false}}) {
    int input = -1;
    pid_t head = -1;
    if (c.piped) {
      int ends[2];
      ASSERT_EQ(pipe(ends), 0);
      head = fork();
      ASSERT_GE(head, 0);
      if (head == 0) {
        dup2(ends[1], 1);
        close(ends[0]);
        close(ends[1]);
        execlp("head", "head", "-c", "2G", "/dev/zero", nullptr);
        _exit(127);
      }
      close(ends[1]);
      input = ends[0];
    } else {
      input = open("/dev/zero", O_RDONLY);
    }
    std::vector<std::string> args{"decode", "-", "-o", "zero.png"};
    if (!c.wait) args.push_back("--no-start");
    const pid_t pid = StartTool(dir_, args, {}, input);
    close(input);
    // Its handler in place first: a loaded machine can take longer than the
    // wait below to start it.
    EXPECT_TRUE(CatchesSignal(pid, SIGINT, 20)) << c.what;
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    kill(pid, SIGINT);
    EXPECT_EQ(EndedWithin(pid, 10), 0) << c.what << ": did not end well on SIGINT";
    if (head > 0) {
      kill(head, SIGTERM);
      waitpid(head, nullptr, 0);
    }
    const std::string err = ReadFile("stderr");
    if (c.wait) {
      EXPECT_NE(err.find("no fax signal found"), std::string::npos) << c.what << ": " << err;
    } else {
      EXPECT_NE(err.find("ended by reception stopped"), std::string::npos) << c.what << ": " << err;
      EXPECT_GT(ReadChart(Path("zero.png")).height, 10) << c.what;
    }
  }
}

}  // namespace
}  // namespace talvo::fax
