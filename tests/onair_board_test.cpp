// The board on the memory console with a clock the test steps: refresh at
// the minute, selection, tuning, alarms and captures at their instants.
#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>
#include <tuple>

#include "onair/board.h"
#include "tests/onair_test_support.h"
#include "tests/process_group_support.h"
#include "ui/keyboard.h"
#include "ui/memory_console.h"
#include "ui/palette.h"

namespace talvo::onair {
namespace {

using namespace std::chrono_literals;
using ui::MemoryConsole;

struct Snapshot {
  std::chrono::sys_seconds at;
  std::string screen;
  uint8_t row6Attribute;
};

// A board whose clock starts at `start` and runs with the console's virtual
// time.  Each time the board reads the clock, the screen it drew after its
// last reading is recorded with that reading's time.
class BoardRun {
 public:
  explicit BoardRun(std::chrono::sys_seconds start, schedule::Schedule s = testing::SmallSchedule())
      : schedule_(std::move(s)), program_(std::make_unique<MemoryConsole>()) {
    console().SetCursor(1, 1);
    services.clock = [this, start] {
      const auto now = start + std::chrono::floor<std::chrono::seconds>(console().Now());
      if (last_) snapshots.push_back({*last_, console().Screen(), console().Attribute(6, 10)});
      last_ = now;
      if (onClock) onClock(now);
      return now;
    };
    services.radio = "test rig";
  }
  MemoryConsole& console() { return program_.ConsoleAs<MemoryConsole>(); }
  int Run() {
    const int status = RunBoard(program_, schedule_, options, services);
    if (last_) snapshots.push_back({*last_, console().Screen(), console().Attribute(6, 10)});
    return status;
  }
  // The last screen recorded at or before `at`.
  const Snapshot& At(std::chrono::sys_seconds at) const {
    const Snapshot* found = &snapshots.front();
    for (const Snapshot& s : snapshots)
      if (s.at <= at) found = &s;
    return *found;
  }
  static std::string Row(const std::string& screen, int row) {
    std::istringstream in(screen);
    std::string line;
    for (int i = 0; i < row && std::getline(in, line);) ++i;
    return line;
  }

  schedule::Schedule schedule_;
  Program program_;
  NowOptions options;
  BoardServices services;
  std::vector<Snapshot> snapshots;
  std::function<void(std::chrono::sys_seconds)> onClock;

 private:
  std::optional<std::chrono::sys_seconds> last_;
};

const auto kStart = testing::Utc(2026, 12, 21, 23, 49, 30);

TEST(Board, RefreshesAtTheMinuteSelectsAndTunes) {
  BoardRun run(kStart);
  std::vector<std::pair<int64_t, std::string>> tuned;
  run.services.tune = [&](int64_t hz, const std::string& mode) {
    tuned.emplace_back(hz, mode);
    return rig::TuneResult{true, "tuned to " + std::to_string(hz)};
  };
  auto& c = run.console();
  c.TypeAt(10, MemoryConsole::Extended(ui::kKeyDown));
  c.TypeAt(11, MemoryConsole::Extended(ui::kKeyRight));  // its second frequency
  c.TypeAt(12, "\r");
  c.TypeAt(100, "q");
  EXPECT_EQ(run.Run(), 0);

  const std::string before = run.At(kStart).screen, after = run.At(kStart + 31s).screen;
  EXPECT_NE(BoardRun::Row(before, 2).find("UTC 2026-12-21T23:49Z"), std::string::npos) << before;
  EXPECT_NE(BoardRun::Row(before, 5).find("next 23:50   +1 Alpha"), std::string::npos) << before;
  // At 23:50 without a key: the clock, the minutes to go.
  EXPECT_NE(BoardRun::Row(after, 2).find("UTC 2026-12-21T23:50Z"), std::string::npos) << after;
  EXPECT_NE(BoardRun::Row(after, 5).find("next 23:50   +0 Alpha"), std::string::npos) << after;
  // At 23:51 it is on the air, and the selection stays on the same broadcast.
  const Snapshot& later = run.At(kStart + 91s);
  EXPECT_NE(BoardRun::Row(later.screen, 5).find("on   23:50   -1 Alpha"), std::string::npos) << later.screen;
  EXPECT_EQ(run.At(kStart + 9s).row6Attribute, ui::AttrByte(ui::Attr::Text));
  EXPECT_EQ(later.row6Attribute, ui::AttrByte(ui::Attr::Highlight));
  // Enter tuned the second frequency of SFC ANAL 00:00: 8000.0 kHz, dial 7998.1 USB.
  EXPECT_EQ(tuned, (std::vector<std::pair<int64_t, std::string>>{{7998100, "USB"}}));
  EXPECT_NE(BoardRun::Row(later.screen, 21).find("Radio: tuned to 7998100"), std::string::npos) << later.screen;
  EXPECT_NE(BoardRun::Row(later.screen, 18).find("AAB 8000.0 kHz: dial 7998.1 kHz USB  frequency 2 of 3  area N"),
            std::string::npos)
      << later.screen;
}

TEST(Board, NoDaemonLeavesTheMessageAndTheBoardGoesOn) {
  BoardRun run(kStart);
  int asked = 0;
  run.services.radioStatus = [&] {
    ++asked;
    return std::string("rigctld at test: 3998.1 kHz USB");
  };
  run.services.tune = [](int64_t, const std::string&) {
    return rig::TuneResult{false, "no rigctld answers at 127.0.0.1:9 (Connection refused)"};
  };
  auto& c = run.console();
  c.TypeAt(31, "\r");  // after the board's reading at 23:50, so that the first screen is recorded untouched
  c.TypeAt(32, MemoryConsole::Extended(ui::kKeyDown));
  c.TypeAt(33, "q");
  EXPECT_EQ(run.Run(), 0);
  const Snapshot& s = run.At(kStart + 33s);
  EXPECT_NE(BoardRun::Row(s.screen, 21).find("Radio: no rigctld answers at 127.0.0.1:9"), std::string::npos) << s.screen;
  EXPECT_EQ(s.row6Attribute, ui::AttrByte(ui::Attr::Highlight));  // the key after it was taken
  // Before Enter, the line said what the daemon answered at the start; asked once.
  EXPECT_NE(BoardRun::Row(run.At(kStart).screen, 21).find("Radio: rigctld at test: 3998.1 kHz USB"), std::string::npos)
      << run.At(kStart).screen;
  EXPECT_EQ(asked, 1);
}

// Without the frequency facts there is no dial: none is shown, and Enter
// says why instead of tuning a guess.
TEST(Board, WithoutTheFrequencyFactsNothingIsTuned) {
  std::vector<schedule::Station> stations = testing::SmallSchedule().Stations();
  for (schedule::Station& station : stations)
    for (schedule::Frequency& f : station.frequencies) f.dial.reset();
  BoardRun run(kStart, schedule::Schedule(std::move(stations)));
  int tuned = 0;
  run.services.tune = [&](int64_t, const std::string&) {
    ++tuned;
    return rig::TuneResult{true, "tuned"};
  };
  auto& c = run.console();
  c.TypeAt(31, "\r");
  c.TypeAt(32, "q");
  EXPECT_EQ(run.Run(), 0);
  EXPECT_EQ(tuned, 0);
  const std::string& screen = run.At(kStart + 32s).screen;
  EXPECT_NE(BoardRun::Row(screen, 5).find("AAA    4000.0       - -"), std::string::npos) << screen;
  EXPECT_NE(BoardRun::Row(screen, 18).find("AAA 4000.0 kHz: dial not known  frequency 1 of"), std::string::npos) << screen;
  EXPECT_NE(BoardRun::Row(screen, 21).find("Radio: not tuned: the dial and sideband are not known (no TALVO.FRQ)"),
            std::string::npos)
      << screen;
}

TEST(Board, AlarmRingsTheLeadTimeBeforeTheStart) {
  BoardRun run(kStart);
  run.options.alarmLead = 2min;
  auto& c = run.console();
  c.TypeAt(1, MemoryConsole::Extended(ui::kKeyDown));
  c.TypeAt(2, "a");  // SFC ANAL 00:00
  c.TypeAt(22 * 60, "q");
  run.Run();
  const auto beepsAt = [&](std::chrono::sys_seconds t) { return BoardRun::Row(run.At(t).screen, 19); };
  EXPECT_NE(BoardRun::Row(run.At(kStart + 3s).screen, 20).find("alarm set for 00:00Z Alpha SFC ANAL"),
            std::string::npos);
  EXPECT_EQ(beepsAt(testing::Utc(2026, 12, 21, 23, 57, 59)).find("ALARM"), std::string::npos);
  EXPECT_NE(beepsAt(testing::Utc(2026, 12, 21, 23, 58, 1)).find("ALARM 00:00Z Alpha SFC ANAL: dial 3998.1 kHz USB"),
            std::string::npos)
      << run.At(testing::Utc(2026, 12, 21, 23, 58, 1)).screen;
  EXPECT_EQ(c.beeps, 1);
  // Gone once the broadcast has ended.
  EXPECT_EQ(beepsAt(testing::Utc(2026, 12, 22, 0, 10, 1)).find("ALARM"), std::string::npos);
}

schedule::Schedule WithDelta() {
  std::vector<schedule::Station> stations = testing::SmallSchedule().Stations();
  stations.push_back({"Delta", "J", {"", "", "", "", "", "", "2355"}, {testing::Freq("DDD", "7000", "ALL")}, {}});
  return schedule::Schedule(std::move(stations));
}

// Captures write their logs into the current directory: each test that runs
// one works in a folder of its own, since ctest runs the tests side by side.
class InFolder {
 public:
  explicit InFolder(const std::filesystem::path& dir) : previous_(std::filesystem::current_path()) {
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
  }
  ~InFolder() { std::filesystem::current_path(previous_); }

 private:
  std::filesystem::path previous_;
};

TEST(Board, CaptureRunsFromTheStartToTheEndWithTheBroadcastInItsEnvironment) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("talvo-capture-" + std::to_string(getpid()));
  std::optional<InFolder> inDir(dir);
  const std::string env = (dir / "env.txt").string();
  // The variables the board sets (make test sets others of its own).
  CaptureRunner capture("cd '" + dir.string() +
                        "' && env | grep -E '^TALVO_(CALLSIGN|DIAL_KHZ|END|KHZ|OUT|PRODUCT|SECONDS|SIDEBAND|START|STATION)='"
                        " | sort > env.tmp && mv env.tmp env.txt && exec sleep 600");
  BoardRun run(kStart, WithDelta());
  run.services.capture = &capture;
  // What the board left running after each reading of the clock.
  std::vector<std::pair<std::chrono::sys_seconds, pid_t>> pids;
  std::optional<std::chrono::sys_seconds> previous;
  run.onClock = [&](std::chrono::sys_seconds now) {
    // The capture runs in real time: let it write its environment first.
    if (capture.Running())
      for (int i = 0; i < 200 && !std::filesystem::exists(env); ++i) std::this_thread::sleep_for(10ms);
    if (previous) pids.emplace_back(*previous, capture.Running() ? capture.Pid() : -1);
    previous = now;
  };
  auto& c = run.console();
  c.TypeAt(1, "a");                                   // SAT PICT 23:50-00:00
  c.TypeAt(2, MemoryConsole::Extended(ui::kKeyDown));  // Delta TROP WNG 23:55-00:15
  c.TypeAt(3, "a");
  c.TypeAt(12 * 60, "q");
  run.Run();

  EXPECT_NE(BoardRun::Row(run.At(kStart + 3s).screen, 20)
                .find("capture refused: 23:55Z Delta TROP WNG overlaps 23:50Z Alpha SAT PICT"),
            std::string::npos)
      << run.At(kStart + 3s).screen;
  pid_t pid = -1;
  for (const auto& [at, p] : pids) {
    const bool during = at >= testing::Utc(2026, 12, 21, 23, 50) && at < testing::Utc(2026, 12, 22, 0, 0);
    EXPECT_EQ(p != -1, during) << schedule::IsoText(std::chrono::floor<std::chrono::minutes>(at));
    if (p != -1) pid = p;
  }
  ASSERT_NE(pid, -1);
  EXPECT_NE(kill(pid, 0), 0);  // ended and reaped
  std::ifstream in(env);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(),
            "TALVO_CALLSIGN=AAA\n"
            "TALVO_DIAL_KHZ=3998.1\n"
            "TALVO_END=2026-12-22T00:00Z\n"
            "TALVO_KHZ=4000.0\n"
            "TALVO_OUT=20261221T2350Z_AAA_4000.0_SAT-PICT\n"
            "TALVO_PRODUCT=SAT PICT\n"
            "TALVO_SECONDS=600\n"
            "TALVO_SIDEBAND=USB\n"
            "TALVO_START=2026-12-21T23:50Z\n"
            "TALVO_STATION=Alpha\n");
  EXPECT_TRUE(std::filesystem::exists(dir / "20261221T2350Z_AAA_4000.0_SAT-PICT.log"));
  inDir.reset();
  std::filesystem::remove_all(dir);
}

TEST(Board, AnAlarmSetWhileTheBroadcastIsOnCapturesTheTimeLeft) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("talvo-late-" + std::to_string(getpid()));
  std::optional<InFolder> inDir(dir);
  const std::string seconds = (dir / "seconds").string();
  CaptureRunner capture("echo \"$TALVO_SECONDS\" > '" + seconds + "'; exec sleep 600");
  BoardRun run(testing::Utc(2026, 12, 21, 23, 55, 0));
  run.services.capture = &capture;
  run.onClock = [&](std::chrono::sys_seconds) {
    std::error_code missing;
    if (capture.Running())
      for (int i = 0; i < 200 && (!std::filesystem::exists(seconds) || std::filesystem::file_size(seconds, missing) == 0);
           ++i)
        std::this_thread::sleep_for(10ms);
  };
  run.console().TypeAt(1, "a");  // SAT PICT 23:50-00:00, on for five minutes
  run.console().TypeAt(61, "q");  // after the board's reading at 23:56
  run.Run();
  std::ifstream in(seconds);
  std::string text;
  std::getline(in, text);
  EXPECT_EQ(text, "299");  // from 23:55:01, when the board read the key, to 00:00
  EXPECT_FALSE(capture.Running());
  inDir.reset();
  std::filesystem::remove_all(dir);
}

// The board takes the terminal it has, and follows it when it changes size:
// at 120 x 40 a list of 26 rows beside a radio hint of two, at 80 x 25 eleven;
// no line cut.
TEST(Board, UsesTheWholeTerminalAndFollowsItsSize) {
  std::string everyTenMinutes;
  for (int m = 0; m < schedule::kMinutesPerDay; m += 10) {
    char hhmm[8];
    std::snprintf(hhmm, sizeof hhmm, "%02d%02d ", m / 60, m % 60);
    everyTenMinutes += hhmm;
  }
  const schedule::Station echo{"Echo", "D", {everyTenMinutes, "", "", "", "", "", ""}, {testing::Freq("EEE", "5000", "ALL")}, {}};
  const auto start = testing::Utc(2026, 12, 21, 0, 0, 0);
  BoardRun run(start, schedule::Schedule({echo}));
  run.options.within = 600min;
  const std::string hint = "no rigctld answers at localhost:4532 (Connection refused); start it, e.g. rigctld -m MODEL "
                           "-r PORT, or set TALVO_RIG=host:port";
  run.services.radio = hint;
  run.console().terminalSize = {40, 120};
  run.onClock = [&](std::chrono::sys_seconds now) {
    if (now >= start + 60s) run.console().terminalSize = {25, 80};
  };
  run.console().TypeAt(200, "q");
  run.Run();
  const auto rows = [](const std::string& screen) {
    std::vector<std::string> out;
    std::istringstream in(screen);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  };
  // The text inside the frame of these rows, joined by blanks.
  const auto joined = [](const std::vector<std::string>& lines, int first, int last) {
    const std::string bar = "│";
    std::string text;
    for (int r = first; r <= last; ++r) {
      const std::string& line = lines[std::size_t(r - 1)];
      std::string inside = line.substr(line.find(bar) + bar.size(), line.rfind(bar) - line.find(bar) - bar.size());
      inside = inside.substr(inside.find_first_not_of(' '));
      text += (text.empty() ? "" : " ") + inside.substr(0, inside.find_last_not_of(' ') + 1);
    }
    return text;
  };
  struct Case {
    std::chrono::sys_seconds at;
    std::size_t rows;
    int lastListRow;
    const char* lastShown;  // the broadcast on that row
  } cases[] = {{start + 30s, 40, 30, "next 04:10"}, {start + 150s, 25, 15, "next 01:40"}};
  for (const Case& c : cases) {
    const std::vector<std::string> screen = rows(run.At(c.at).screen);
    ASSERT_EQ(screen.size(), c.rows) << run.At(c.at).screen;
    EXPECT_NE(screen[std::size_t(c.lastListRow - 1)].find(c.lastShown), std::string::npos) << run.At(c.at).screen;
    EXPECT_NE(screen[std::size_t(c.lastListRow)].find("──────"), std::string::npos) << run.At(c.at).screen;
    // The radio hint whole on the last two rows above the footer.
    EXPECT_NE(joined(screen, int(c.rows) - 5, int(c.rows) - 4).find("Radio: " + hint), std::string::npos)
        << run.At(c.at).screen;
    EXPECT_NE(screen[c.rows - 2].find("╚"), std::string::npos) << run.At(c.at).screen;
  }
}

// With TALVO_RIG set, the radio is tuned to the marked frequency before the
// capture starts; a failed tuning is said, and the capture runs all the same.
TEST(Board, ACaptureTunesTheRadioFirst) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("talvo-tunes-" + std::to_string(getpid()));
  std::optional<InFolder> inDir(dir);
  CaptureRunner capture("exec sleep 600");
  BoardRun run(kStart);
  run.services.capture = &capture;
  run.services.tuneCaptures = true;
  std::vector<std::tuple<int64_t, std::string, bool>> tuned;  // and whether the capture ran by then
  run.services.tune = [&](int64_t hz, const std::string& mode) {
    tuned.emplace_back(hz, mode, capture.Running());
    return rig::TuneResult{false, "no rigctld answers at 127.0.0.1:9 (Connection refused)"};
  };
  auto& c = run.console();
  c.TypeAt(1, MemoryConsole::Extended(ui::kKeyRight));  // SAT PICT 23:50 on its second frequency
  c.TypeAt(2, "a");
  c.TypeAt(40, "q");
  run.Run();
  EXPECT_EQ(tuned, (std::vector<std::tuple<int64_t, std::string, bool>>{{7998100, "USB", false}}));
  // The message is longer than the line: it takes a row more, from the list.
  const std::string& screen = run.At(kStart + 31s).screen;
  EXPECT_NE(BoardRun::Row(screen, 19).find("capture of 23:50Z Alpha SAT PICT started, the radio not tuned: no rigctld"),
            std::string::npos)
      << screen;
  EXPECT_NE(BoardRun::Row(screen, 20).find("│ answers at 127.0.0.1:9 (Connection refused)"), std::string::npos) << screen;
  EXPECT_NE(BoardRun::Row(screen, 21).find("Radio: no rigctld answers at 127.0.0.1:9"), std::string::npos) << screen;
  inDir.reset();
  std::filesystem::remove_all(dir);
}

// A capture command that is missing says so on the board within seconds,
// with what the shell wrote to its log.
TEST(Board, ACaptureThatEndsAtOnceIsShown) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("talvo-gone-" + std::to_string(getpid()));
  std::optional<InFolder> inDir(dir);
  CaptureRunner capture("arecrod -q -t raw");
  BoardRun run(testing::Utc(2026, 12, 21, 23, 55, 0));
  run.services.capture = &capture;
  run.onClock = [&](std::chrono::sys_seconds) {
    // Up to 30 s: the shell's exit 127 is slow to come on a loaded machine.
    for (int i = 0; i < 3000 && capture.Running(); ++i) std::this_thread::sleep_for(10ms);
  };
  run.console().TypeAt(1, "a");
  run.console().TypeAt(20, "q");
  run.Run();
  const std::string& screen = run.At(testing::Utc(2026, 12, 21, 23, 55, 3)).screen;
  EXPECT_NE(BoardRun::Row(screen, 20).find("capture of 23:50Z Alpha SAT PICT failed: arecrod: not found (exit 127)"),
            std::string::npos)
      << screen;
  inDir.reset();
  std::filesystem::remove_all(dir);
}

TEST(Capture, ACommandThatIgnoresSigtermIsKilledAfterTheGraceTime) {
  CaptureRunner capture(testing::kStubbornPipeline, 200ms);
  std::string message;
  const std::string log = std::filesystem::temp_directory_path() / ("talvo-capture-" + std::to_string(getpid()) + ".log");
  ASSERT_TRUE(capture.Start({"the test", {}, log}, message)) << message;
  EXPECT_FALSE(capture.Start({"another", {}, log}, message));
  EXPECT_EQ(message, "capture of another refused: the capture of the test still runs");
  const pid_t group = capture.Pid();
  ASSERT_TRUE(testing::AwaitMembers(group, 3));
  const auto started = std::chrono::steady_clock::now();
  capture.Stop(message);
  EXPECT_EQ(message, "capture of the test killed: it did not end within 0.2 s of SIGTERM");
  EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);
  // Not only the shell: both sides of the pipe are gone.
  EXPECT_EQ(testing::Members(group), std::vector<pid_t>{});
  EXPECT_FALSE(capture.Running());
  std::filesystem::remove(log);
}

}  // namespace
}  // namespace talvo::onair
