// talvo receive in-process: the plan (rules, the plan file's errors, overlaps
// and priorities) and the receiver on a virtual clock that stands still while
// a real source command sends a short encoded chart — the archive it writes,
// the fallback frequency, a failing source, an end signal mid-chart, and a
// run of days with neither the memory nor the open files growing.
#include <gtest/gtest.h>
#include <malloc.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <nlohmann/json.hpp>

#include "fax/encoder.h"
#include "image/png.h"
#include "onair/receive_command.h"
#include "onair/receiver.h"
#include "tests/onair_test_support.h"

namespace talvo::onair {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using std::chrono::sys_seconds;
using testing::Freq;
using testing::Utc;

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Kodiak-like: three products ten minutes apart on one station, an hourly
// one on another, and two stations whose names begin alike.
schedule::Schedule TestSchedule() {
  std::vector<schedule::Station> stations;
  stations.push_back({"Kodiak", "ALS", {"0427", "0437", "0447", "", "", "", ""},
                      {Freq("NOJ", "2054", "ALL"), Freq("NOJ", "4298", "ALL"), Freq("NOJ", "8459", "ALL")}});
  std::string hourly;
  for (int h = 0; h < 24; ++h) hourly += (h ? " " : "") + std::string(h < 10 ? "0" : "") + std::to_string(h) + "30";
  stations.push_back({"Hourly", "D", {"", "", "", "", "", hourly, ""}, {Freq("HHH", "7000", "ALL"), Freq("HHJ", "9000", "ALL")}});
  stations.push_back({"Northwood", "G", {"0500", "", "", "", "", "", ""}, {Freq("GYA", "4610", "ALL")}});
  stations.push_back({"Northwood (UK)", "G", {"0600", "", "", "", "", "", ""}, {Freq("GYB", "8040", "ALL")}});
  return schedule::Schedule(std::move(stations));
}

TEST(ReceivePlan, OverlapsGoToTheEarlierUnlessAPriorityTakesThem) {
  const schedule::Schedule s = TestSchedule();
  std::string error;
  const auto kodiak = MatchStation(s, "kodiak", error);
  ASSERT_TRUE(kodiak) << error;
  const auto at = std::chrono::floor<std::chrono::minutes>(Utc(2026, 12, 21, 4, 0));
  // Each of Kodiak's runs until the next starts: they follow, none overlaps.
  std::vector<std::string> alone;
  for (const auto& p : MakePlan(s, at, 60min, {PlanRule{{*kodiak}, {}, {}, {}, 0, "test", {}}}))
    alone.push_back(LabelOf(s, p.broadcast) + (p.take ? "" : " skipped"));
  EXPECT_EQ(alone, (std::vector<std::string>{"04:27Z Kodiak SFC ANAL", "04:37Z Kodiak SFC PROG", "04:47Z Kodiak 500hPa ANAL"}));
  // Two stations' broadcasts that do overlap: Hourly's 04:30 SAT PICT runs
  // 20 minutes, across Kodiak's 04:37 and 04:47.
  const auto hourly = MatchStation(s, "Hourly", error);
  ASSERT_TRUE(hourly);
  const PlanRule both{{*kodiak, *hourly}, {}, {}, {}, 0, "test", {}};
  auto plan = MakePlan(s, at, 60min, {both});
  std::vector<std::string> got;
  for (const auto& p : plan) got.push_back(LabelOf(s, p.broadcast) + (p.take ? "" : " skipped, overlaps " + p.overlaps));
  EXPECT_EQ(got, (std::vector<std::string>{"04:27Z Kodiak SFC ANAL", "04:30Z Hourly SAT PICT skipped, overlaps 04:27Z Kodiak SFC ANAL",
                                           "04:37Z Kodiak SFC PROG", "04:47Z Kodiak 500hPa ANAL"}));
  // A priority on Hourly takes it instead, and skips what it overlaps.
  PlanRule first{{*hourly}, {}, {}, {}, 2, "test", {}};
  plan = MakePlan(s, at, 60min, {both, first});
  got.clear();
  for (const auto& p : plan) got.push_back(LabelOf(s, p.broadcast) + (p.take ? "" : " skipped, overlaps " + p.overlaps));
  EXPECT_EQ(got, (std::vector<std::string>{"04:27Z Kodiak SFC ANAL skipped, overlaps 04:30Z Hourly SAT PICT",
                                           "04:30Z Hourly SAT PICT",
                                           "04:37Z Kodiak SFC PROG skipped, overlaps 04:30Z Hourly SAT PICT",
                                           "04:47Z Kodiak 500hPa ANAL skipped, overlaps 04:30Z Hourly SAT PICT"}));
  // The text and JSON forms say the same, with the frequencies in their order.
  const std::string text = FormatPlanText(s, plan, at, 60min);
  EXPECT_NE(text.find("2026-12-21T04:30Z-04:50Z  Hourly  SAT PICT  prio 2  on HHH 7000.0 kHz (dial 6998.1 USB), then HHJ "
                      "9000.0 kHz (dial 8998.1 USB)\n"),
            std::string::npos)
      << text;
  const auto json = nlohmann::json::parse(FormatPlanJson(s, plan));
  ASSERT_EQ(json.size(), 4u);
  EXPECT_EQ(json[0]["take"], false);
  EXPECT_EQ(json[0]["overlaps"], "04:30Z Hourly SAT PICT");
  EXPECT_EQ(json[1]["frequencies"][1]["dial_khz"], 8998.1);
  EXPECT_EQ(json[1]["end"], "2026-12-21T04:50Z");
}

// As talvo now's AREA column: a chart's map areas, all of them when it is sent on several.
TEST(ReceivePlan, EachBroadcastNamesItsMapAreas) {
  const schedule::Schedule s = testing::SmallSchedule();
  const auto at = std::chrono::floor<std::chrono::minutes>(Utc(2026, 12, 21, 23, 45));
  const auto plan = MakePlan(s, at, 30min, {PlanRule{{0}, {}, {{4000000, 4000000}}, {}, 0, "test", {}}});
  const std::string text = FormatPlanText(s, plan, at, 30min);
  for (const char* line : {"2026-12-21T23:50Z-00:00Z  Alpha  SAT PICT  on AAA",
                           "2026-12-22T00:00Z-00:10Z  Alpha  SFC ANAL  area N  on AAA",
                           "2026-12-22T00:10Z-00:30Z  Alpha  SFC PROG  area N/S  on AAA"})
    EXPECT_NE(text.find(std::string("\n") + line), std::string::npos) << line << " in\n" << text;
  const auto json = nlohmann::json::parse(FormatPlanJson(s, plan));
  ASSERT_EQ(json.size(), 3u);
  EXPECT_TRUE(json[0]["area"].is_null());
  EXPECT_TRUE(json[0]["areas"].empty());
  EXPECT_EQ(json[1]["area"]["code"], "N");
  EXPECT_EQ(json[1]["area"]["south"], 20);
  ASSERT_EQ(json[2]["areas"].size(), 2u);
  EXPECT_EQ(json[2]["areas"][1]["code"], "S");
}

TEST(ReceivePlan, StationNamesAndThePlanFile) {
  const schedule::Schedule s = TestSchedule();
  std::string error;
  // An exact name wins over the longer one it begins; a prefix must be unique.
  EXPECT_EQ(MatchStation(s, "northwood", error), 2);
  EXPECT_EQ(MatchStation(s, "Northwood (", error), 3);
  EXPECT_EQ(MatchStation(s, "Nort", error), std::nullopt);
  EXPECT_EQ(error, "'Nort' begins the names of several stations: Northwood, Northwood (UK)");
  EXPECT_EQ(MatchStation(s, "Nowhere", error), std::nullopt);

  const auto rules = ParsePlanFile(s,
                                   "# what I want\n"
                                   "Northwood (UK) SFC-ANAL,sfc-prog band=4-9   # the morning charts\n"
                                   "\n"
                                   "* sat-pict country=d,als prio=3\n"
                                   "station=Kodiak,Hourly\n",
                                   "receive.conf", error);
  ASSERT_TRUE(rules) << error;
  ASSERT_EQ(rules->size(), 3u);
  EXPECT_EQ((*rules)[0].stations, std::vector<int>{3});
  EXPECT_EQ((*rules)[0].products.size(), 2u);
  EXPECT_EQ((*rules)[0].bands, (std::vector<std::pair<schedule::Hertz, schedule::Hertz>>{{4000000, 9000000}}));
  EXPECT_EQ((*rules)[0].where, "receive.conf:2");
  EXPECT_TRUE((*rules)[1].stations.empty());
  EXPECT_EQ((*rules)[1].itus, (std::vector<std::string>{"d", "als"}));
  EXPECT_EQ((*rules)[1].prio, 3);
  EXPECT_EQ((*rules)[2].stations, (std::vector<int>{0, 1}));

  struct Bad {
    const char* text;
    const char* error;
  } bad[] = {
      {"Kodiak\nNowhere SFC-ANAL\n", "receive.conf:2: no station's name begins with 'Nowhere'"},
      {"Kodiak covering=95N,10W\n", "receive.conf:1: bad position"},
      {"Kodiak SFC-ANAL surface\n", "receive.conf:1: 'surface' is no product"},
      {"Kodiak band=9-4\n", "receive.conf:1: bad band '9-4'"},
      {"Kodiak prio=high\n", "receive.conf:1: bad prio 'high'"},
      {"\n\nKodiak when=0600\n", "receive.conf:3: unknown setting 'when'"},
      {"Nort\n", "receive.conf:1: 'Nort' begins the names of several stations"},
  };
  for (const Bad& b : bad) {
    EXPECT_FALSE(ParsePlanFile(s, b.text, "receive.conf", error)) << b.text;
    EXPECT_EQ(error.rfind(b.error, 0), 0u) << error;
  }
}

// A chart of bars, short enough to decode in a moment: start signal,
// phasing, 60 rows at 240 lpm, stop signal, at 8000 Hz.
constexpr double kRate = 8000;
std::vector<float> ShortChart(double noiseDb = 20) {
  image::GreyImage picture(200, 60);
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 200; ++x)
      if ((x / 20 + y / 15) % 2) picture.At(x, y) = 0;
  fax::EncoderOptions o;
  o.sample_rate = kRate;
  o.lpm = 240;
  o.ioc = 288;
  o.phasing_seconds = 10;
  o.noise_db = noiseDb;
  return fax::EncodeToSamples(picture, o);
}

void WriteRaw(const fs::path& path, const std::vector<float>& samples) {
  std::string bytes;
  for (float v : samples) {
    const auto s = int16_t(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767));
    bytes += char(s & 0xff);
    bytes += char((s >> 8) & 0xff);
  }
  std::ofstream(path, std::ios::binary) << bytes;
}

// The receiver's world on a clock that moves only when it waits for an
// instant: a source's samples come as fast as the command sends them.
struct VirtualWorld {
  sys_seconds now;
  sys_seconds endAt = sys_seconds::max();  // the end signal comes here
  int signalAfterReads = -1;               // or after this many reads of samples
  std::function<void(sys_seconds)> onMove{};
  std::vector<std::pair<int64_t, std::string>> tuned{};
  char* logText = nullptr;
  std::size_t logSize = 0;
  std::FILE* log = open_memstream(&logText, &logSize);

  ~VirtualWorld() {
    std::fclose(log);
    std::free(logText);
  }
  std::string Log() {
    std::fflush(log);
    return std::string(logText, logSize);
  }
  ReceiveWorld Make(bool radio) {
    ReceiveWorld w;
    w.now = [this] { return now; };
    w.wait = [this](sys_seconds until, int fd) {
      if (fd >= 0) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 2000) == 1) {
          if (signalAfterReads >= 0 && signalAfterReads-- == 0) return Woken::Signal;
          return Woken::Ready;
        }
      }
      if (until >= endAt) {
        now = endAt;
        return Woken::Signal;
      }
      now = std::max(now, until);
      if (onMove) onMove(now);
      return Woken::Time;
    };
    if (radio)
      w.tune = [this](int64_t hz, const std::string& mode) {
        tuned.emplace_back(hz, mode);
        return rig::TuneResult{true, "tuned to " + std::to_string(hz)};
      };
    w.log = log;
    return w;
  }
};

class ReceiveRun : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("talvo-receive-" + std::to_string(getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "archive");
    WriteRaw(dir_ / "chart.raw", ShortChart());
    WriteRaw(dir_ / "silence.raw", std::vector<float>(std::size_t(kRate * 15), 0.0f));
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Path(const char* name) const { return (dir_ / name).string(); }

  ReceiveSettings Settings(const std::string& command) const {
    ReceiveSettings settings;
    settings.sourceCommand = command;
    settings.rate = kRate;
    settings.giveUp = 10s;
    return settings;
  }
  fs::path dir_;
  schedule::Schedule schedule_ = TestSchedule();
};

std::vector<PlanRule> Only(const schedule::Schedule& s, const char* station) {
  std::string error;
  return {PlanRule{{*MatchStation(s, station, error)}, {}, {}, {}, 0, "test", {}}};
}

TEST_F(ReceiveRun, StoresTheChartItsSidecarTheLatestLinkAndTheIndex) {
  Archive archive(Path("archive"));
  std::string error;
  ASSERT_TRUE(archive.Lock(error)) << error;
  Archive second(Path("archive"));
  EXPECT_FALSE(second.Lock(error));
  EXPECT_EQ(error, "the archive " + Path("archive") + " is in use by another talvo receive");

  VirtualWorld world{Utc(2026, 12, 21, 4, 25)};
  ReceiveSettings settings = Settings("cat '" + Path("chart.raw") + "'");
  settings.once = true;
  settings.keepAudio = true;
  Receiver receiver(schedule_, Only(schedule_, "Kodiak"), settings, world.Make(true), archive);
  EXPECT_EQ(receiver.Run(), 0);
  EXPECT_EQ(receiver.Stored(), 1) << world.Log();
  // Tuned the lead time before the start, to the first frequency's dial.
  EXPECT_EQ(world.tuned, (std::vector<std::pair<int64_t, std::string>>{{2052100, "USB"}}));

  const fs::path base = dir_ / "archive/2026/12/21/20261221T0427Z_NOJ_2054.0_SFC-ANAL";
  image::GreyImage chart;
  ASSERT_TRUE(image::ReadPng(base.string() + ".png", chart, error)) << error << world.Log();
  EXPECT_EQ(chart.width, 904);
  EXPECT_NEAR(chart.height, 60, 2);
  // The bars: the left of the first row white, the next bar black.
  EXPECT_GT(chart.At(40, 3), 200);
  EXPECT_LT(chart.At(130, 3), 60);

  const auto facts = nlohmann::json::parse(Slurp(base.string() + ".json"));
  EXPECT_EQ(facts["station"], "Kodiak");
  EXPECT_EQ(facts["callsign"], "NOJ");
  EXPECT_EQ(facts["khz"], 2054.0);
  EXPECT_EQ(facts["dial_khz"], 2052.1);
  EXPECT_EQ(facts["sideband"], "USB");
  EXPECT_EQ(facts["product"], "SFC ANAL");
  EXPECT_EQ(facts["scheduled_start"], "2026-12-21T04:27Z");
  EXPECT_EQ(facts["scheduled_end"], "2026-12-21T04:37Z");
  EXPECT_EQ(facts["received_start"], "2026-12-21T04:27:00Z");
  EXPECT_EQ(facts["ioc"], 288);
  EXPECT_EQ(facts["lpm"], 240);
  EXPECT_EQ(facts["phased"], true);
  EXPECT_EQ(facts["stop_signal"], true);
  EXPECT_EQ(facts["rows"], chart.height);
  // Sent at 20 dB in 3 kHz.
  EXPECT_NEAR(facts["snr_db"].get<double>(), 20, 1.5);
  EXPECT_EQ(facts["tried"].size(), 1u);
  EXPECT_EQ(facts["tried"][0]["result"], "received");
  EXPECT_TRUE(facts.contains("clock_ppm"));
  // The audio as FLAC, all of it.
  EXPECT_EQ(facts["audio"], "20261221T0427Z_NOJ_2054.0_SFC-ANAL.flac");
  EXPECT_GT(fs::file_size(base.string() + ".flac"), 1000u);

  const fs::path latest = dir_ / "archive/latest/Kodiak_SFC_ANAL.png";
  EXPECT_EQ(fs::read_symlink(latest), "../2026/12/21/20261221T0427Z_NOJ_2054.0_SFC-ANAL.png");
  EXPECT_TRUE(fs::equivalent(latest, base.string() + ".png"));
  const std::string index = Slurp(dir_ / "archive/index.html");
  EXPECT_NE(index.find("<h2>Kodiak \xe2\x80\x94 SFC ANAL</h2>"), std::string::npos);
  EXPECT_NE(index.find("src=\"2026/12/21/20261221T0427Z_NOJ_2054.0_SFC-ANAL.thumb.png\""), std::string::npos);
  // Nothing left under a temporary name: NAME.XXXXXX beside a file, .NAME.tmp beside the audio and the link.
  const std::regex temporary(R"(.*\.(png|json|html)\.[A-Za-z0-9]{6}|\..*\.tmp)");
  for (const auto& e : fs::recursive_directory_iterator(dir_ / "archive"))
    EXPECT_FALSE(std::regex_match(e.path().filename().string(), temporary)) << e.path();
  const std::string log = world.Log();
  EXPECT_NE(log.find("talvo: 2026-12-21T04:26:00Z 04:27Z Kodiak SFC ANAL: tuned to 2052100\n"), std::string::npos) << log;
  EXPECT_NE(log.find("04:27Z Kodiak SFC ANAL: stored 2026/12/21/20261221T0427Z_NOJ_2054.0_SFC-ANAL.png"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find('\x1b'), std::string::npos);
}

// No fax signal on the first frequency: the next one, tuned; the sidecar
// names both.
TEST_F(ReceiveRun, NoSignalTriesTheNextFrequency) {
  Archive archive(Path("archive"));
  VirtualWorld world{Utc(2026, 12, 21, 4, 26)};
  ReceiveSettings settings = Settings("if [ \"$TALVO_KHZ\" = 2054.0 ]; then cat '" + Path("silence.raw") +
                                      "'; else cat '" + Path("chart.raw") + "'; fi");
  settings.once = true;
  Receiver receiver(schedule_, Only(schedule_, "Kodiak"), settings, world.Make(true), archive);
  EXPECT_EQ(receiver.Run(), 0);
  EXPECT_EQ(receiver.Stored(), 1) << world.Log();
  EXPECT_EQ(world.tuned, (std::vector<std::pair<int64_t, std::string>>{{2052100, "USB"}, {4296100, "USB"}}));
  const auto facts =
      nlohmann::json::parse(Slurp(dir_ / "archive/2026/12/21/20261221T0427Z_NOJ_4298.0_SFC-ANAL.json"));
  ASSERT_EQ(facts["tried"].size(), 2u);
  EXPECT_EQ(facts["tried"][0]["khz"], 2054.0);
  EXPECT_EQ(facts["tried"][0]["result"], "no fax signal within 10 s");
  EXPECT_EQ(facts["tried"][1]["result"], "received");
  EXPECT_NE(world.Log().find("04:27Z Kodiak SFC ANAL: no fax signal within 10 s on NOJ 2054.0 kHz; trying NOJ 4298.0 kHz"),
            std::string::npos)
      << world.Log();
}

TEST_F(ReceiveRun, AFailingOrSilentSourceMissesTheBroadcastAndTakesTheNext) {
  struct Case {
    std::string command;
    std::string logged;
  } cases[] = {
      {"echo 'rtl_fm: no device' >&2; exit 3", "04:27Z Kodiak SFC ANAL: missed: the source ended (exit 3): rtl_fm: no device"},
      {"exec no-such-recorder-of-talvo", "missed: the source ended (exit 127): exec: no-such-recorder-of-talvo: not found"},
      // The start and some phasing, then nothing more: its time limit.
      {"head -c 200000 CHART; exec sleep 600", "04:27Z Kodiak SFC ANAL: missed: the source sent nothing for 30 s"},
  };
  for (const Case& c : cases) {
    fs::remove_all(dir_ / "archive");
    Archive archive(Path("archive"));
    VirtualWorld world{Utc(2026, 12, 21, 4, 27)};
    // The end signal after the second broadcast has been missed too.
    world.endAt = Utc(2026, 12, 21, 4, 40);
    std::string command = c.command;
    if (const auto at = command.find("CHART"); at != std::string::npos) command.replace(at, 5, "'" + Path("chart.raw") + "'");
    Receiver receiver(schedule_, Only(schedule_, "Kodiak"), Settings(command), world.Make(false), archive);
    EXPECT_EQ(receiver.Run(), 0);
    EXPECT_EQ(receiver.Missed(), 2) << world.Log();  // 04:27 and 04:37, each missed
    EXPECT_NE(world.Log().find(c.logged), std::string::npos) << world.Log();
    EXPECT_FALSE(fs::exists(dir_ / "archive/index.html"));
  }
}

// A file of the chart that cannot be written (here a folder stands where its
// sidecar goes, as a full disk fails a write): none of its files is left,
// it is logged, and the next broadcast is taken.
TEST_F(ReceiveRun, AChartThatCannotBeWrittenLeavesNoHalfOfIt) {
  Archive archive(Path("archive"));
  const fs::path day = dir_ / "archive/2026/12/21";
  fs::create_directories(day / "20261221T0427Z_NOJ_2054.0_SFC-ANAL.json");
  VirtualWorld world{Utc(2026, 12, 21, 4, 27)};
  world.endAt = Utc(2026, 12, 21, 4, 40);
  ReceiveSettings settings = Settings("cat '" + Path("chart.raw") + "'");
  settings.keepAudio = true;
  Receiver receiver(schedule_, Only(schedule_, "Kodiak"), settings, world.Make(false), archive);
  EXPECT_EQ(receiver.Run(), 0);
  EXPECT_EQ(receiver.Missed(), 1);
  EXPECT_EQ(receiver.Stored(), 1) << world.Log();  // 04:37
  for (const char* suffix : {".png", ".thumb.png", ".flac"})
    EXPECT_FALSE(fs::exists(day / ("20261221T0427Z_NOJ_2054.0_SFC-ANAL" + std::string(suffix)))) << suffix;
  EXPECT_TRUE(fs::exists(day / "20261221T0437Z_NOJ_2054.0_SFC-PROG.png"));
  EXPECT_NE(world.Log().find("04:27Z Kodiak SFC ANAL: missed: the chart could not be stored: cannot write " +
                             (day / "20261221T0427Z_NOJ_2054.0_SFC-ANAL.json").string() + ": Is a directory"),
            std::string::npos)
      << world.Log();
}

// SIGTERM in the middle of a chart: what came is kept, and the run ends well.
TEST_F(ReceiveRun, AnEndSignalKeepsTheChartSoFar) {
  Archive archive(Path("archive"));
  VirtualWorld world{Utc(2026, 12, 21, 4, 27)};
  world.signalAfterReads = 12;  // past the phasing, into the picture
  Receiver receiver(schedule_, Only(schedule_, "Kodiak"), Settings("cat '" + Path("chart.raw") + "'"), world.Make(false),
                    archive);
  EXPECT_EQ(receiver.Run(), 0);
  const auto facts = nlohmann::json::parse(Slurp(dir_ / "archive/2026/12/21/20261221T0427Z_NOJ_2054.0_SFC-ANAL.json"));
  EXPECT_GT(facts["rows"].get<int>(), 0);
  EXPECT_LT(facts["rows"].get<int>(), 58);
  EXPECT_EQ(facts["stop_signal"], false);
  EXPECT_NE(world.Log().find("rows ended by a signal"), std::string::npos) << world.Log();
}

// Started in the middle of a broadcast, it takes the rest at once.
TEST_F(ReceiveRun, StartedDuringABroadcastTakesTheRest) {
  Archive archive(Path("archive"));
  VirtualWorld world{Utc(2026, 12, 21, 4, 31, 10)};
  ReceiveSettings settings = Settings("echo \"$TALVO_SECONDS\" > '" + Path("seconds") + "'; cat '" + Path("chart.raw") + "'");
  settings.once = true;
  Receiver receiver(schedule_, Only(schedule_, "Kodiak"), settings, world.Make(false), archive);
  EXPECT_EQ(receiver.Run(), 0);
  EXPECT_EQ(Slurp(dir_ / "seconds"), "350\n");  // 04:31:10 to 04:37
  EXPECT_NE(world.Log().find("04:27Z Kodiak SFC ANAL: receiving on NOJ 2054.0 kHz (dial 2052.1 USB), joined late"),
            std::string::npos)
      << world.Log();
}

std::size_t OpenFiles() {
  return std::size_t(std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

// Hourly's SAT PICT day after day: every chart stored, and after the first
// day neither the heap nor the open files grow.
TEST_F(ReceiveRun, DaysOfBroadcastsLeaveTheMemoryAndTheFilesFlat) {
  Archive archive(Path("archive"));
  std::string error;
  ASSERT_TRUE(archive.Lock(error));
  const sys_seconds start = Utc(2026, 12, 21, 0, 0);
  VirtualWorld world{start};
  world.endAt = start + std::chrono::days(3);
  std::vector<std::pair<std::size_t, std::size_t>> atDayEnd;  // heap in use, open files
  sys_seconds nextDay = start + std::chrono::days(1);
  world.onMove = [&](sys_seconds now) {
    if (now < nextDay) return;
    nextDay += std::chrono::days(1);
    atDayEnd.emplace_back(mallinfo2().uordblks, OpenFiles());
  };
  Receiver receiver(schedule_, Only(schedule_, "Hourly"), Settings("cat '" + Path("chart.raw") + "'"), world.Make(false),
                    archive);
  EXPECT_EQ(receiver.Run(), 0);
  EXPECT_EQ(receiver.Stored(), 72) << world.Log();
  ASSERT_GE(atDayEnd.size(), 2u);
  EXPECT_EQ(atDayEnd.back().second, atDayEnd.front().second);
  EXPECT_LT(double(atDayEnd.back().first), double(atDayEnd.front().first) * 1.05 + 16384)
      << atDayEnd.front().first << " -> " << atDayEnd.back().first;
  // One line an event: the start, then receiving and stored for each chart.
  const std::string log = world.Log();
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1 + 2 * 72 + 1) << log.substr(0, 2000);
}

TEST(ReceiveOptions, UsageErrors) {
  const auto today = std::chrono::floor<std::chrono::days>(Utc(2026, 12, 21, 0, 0));
  struct Case {
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {{"--station", "Kodiak"}, "a source is needed: --device[=SOURCE] or --source-command CMD"},
      {{"--device", "--source-command", "cat x"}, "give one of --device and --source-command"},
      {{"--plan", "--give-up=5"}, "bad --give-up '5': seconds from 10 to 3600 expected"},
      {{"--plan", "--product", "sfc-anal,weather"}, "bad --product 'sfc-anal,weather': one of SFC ANAL"},
      {{"--plan", "--station", "a,,b"}, "bad --station 'a,,b': station names or their beginnings expected"},
      {{"--plan", "--rate", "100"}, "bad --rate '100'"},
      {{"--plan", "--bogus"}, "unknown option '--bogus'"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(ParseReceiveOptions(c.args, today, error));
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
  }
  std::string error;
  const auto o = ParseReceiveOptions({"--station=Kodiak,Hourly", "--station", "North", "--country", "d,als",
                                      "--device=monitor.of.sink", "--rate", "8000", "--at", "0426"},
                                     today, error);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->stations, (std::vector<std::string>{"Kodiak", "Hourly", "North"}));
  EXPECT_EQ(o->filter.itus, (std::vector<std::string>{"d", "als"}));
  EXPECT_EQ(o->sourceCommand,
            "exec parec --raw --format=s16le --channels=1 --rate=8000 --device='monitor.of.sink'");
  EXPECT_EQ(o->at, Utc(2026, 12, 21, 4, 26));
}

}  // namespace
}  // namespace talvo::onair
