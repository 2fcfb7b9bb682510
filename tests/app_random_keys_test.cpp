// Random-key sessions: the whole program from start-up on the memory backend,
// driven by long seeded streams of every key a terminal can give.  At every
// pass of the main menu loop the state between two entries must be the one
// the loop expects, and a run may end only through the closing screen.  A
// failure prints its seed and the shortest key stream found that shows it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "screen/pieces.h"
#include "app/startup.h"
#include "app_test_support.h"
#include "data/tables.h"
#include "ui/memory_console.h"
#include "ui/windows.h"

namespace talvo {
namespace {

constexpr TableSizes kSizes = testing::kFixtureSizes;
constexpr int kShards = 10;
// 1,000 runs in all; TALVO_RANDOM_KEY_RUNS sets another number (the slower
// sanitizer build runs fewer).
int RunsPerShard() {
  const char* runs = std::getenv("TALVO_RANDOM_KEY_RUNS");
  return (runs && std::atoi(runs) > 0 ? std::atoi(runs) : 1000) / kShards;
}
constexpr int kKeysPerRun = 5000;

// One key of the stream; `withPrevious` keys arrive together with the one
// before them, as typed ahead.
struct Step {
  std::string key;
  bool withPrevious = false;
};

// Every key the terminal backend can give: the characters of code page 437
// (printable, control, Enter, Esc, Backspace, Tab) and the extended keys
// (cursor and editing keys, F1-F12, Shift-Tab, Ctrl-@, Alt with letters and
// digits, and the code no key has).
std::vector<std::string> EveryKey() {
  std::vector<std::string> keys;
  for (int c = 1; c < 256; ++c) keys.push_back(std::string(1, char(c)));
  for (int scan : {0, 3, 15, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 71, 72, 73, 75, 77, 79, 80, 81, 82, 83, 133,
                   134})
    keys.push_back(ui::MemoryConsole::Extended(scan));
  for (int scan = 16; scan <= 50; ++scan) keys.push_back(ui::MemoryConsole::Extended(scan));  // Alt + letter
  for (int scan = 120; scan <= 129; ++scan) keys.push_back(ui::MemoryConsole::Extended(scan));  // Alt + digit
  return keys;
}

// The keys the screens act on come far more often than the others, so that
// the sessions go deep; Esc stays rare, since on the main menu it ends the run.
std::vector<Step> RandomSteps(uint32_t seed, int count) {
  static const std::vector<std::string> every = EveryKey();
  static const std::vector<std::string> acted = {
      "\r", " ", "\r", " ", ui::MemoryConsole::Extended(72), ui::MemoryConsole::Extended(80),
      ui::MemoryConsole::Extended(73), ui::MemoryConsole::Extended(81), ui::MemoryConsole::Extended(71),
      ui::MemoryConsole::Extended(79), ui::MemoryConsole::Extended(59), ui::MemoryConsole::Extended(60),
      ui::MemoryConsole::Extended(61), ui::MemoryConsole::Extended(62), ui::MemoryConsole::Extended(68),
      ui::MemoryConsole::Extended(72), ui::MemoryConsole::Extended(80)};
  std::mt19937 random(seed);
  std::vector<Step> steps;
  for (int i = 0; i < count; ++i) {
    const unsigned roll = random() % 100;
    Step step;
    if (roll < 1)
      step.key = "\x1b";
    else if (roll < 75)
      step.key = acted[random() % acted.size()];
    else
      step.key = every[random() % every.size()];
    step.withPrevious = random() % 16 == 0;
    steps.push_back(step);
  }
  return steps;
}

std::string KeyName(const std::string& key) {
  if (key.size() == 2 && key[0] == '\0') return "scan " + std::to_string(uint8_t(key[1]));
  const uint8_t c = uint8_t(key[0]);
  if (c > 32 && c < 127) return std::string("'") + char(c) + "'";
  return "char " + std::to_string(c);
}

std::string StreamText(const std::vector<Step>& steps) {
  std::string text;
  for (const Step& s : steps) text += (s.withPrevious ? " +" : " ") + KeyName(s.key);
  return text;
}

struct Failed : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Hands out the stream's keys as the program asks for them, so that a key
// refused with a flush throws away only what was typed ahead with it.
class KeyStreamConsole : public ui::MemoryConsole {
 public:
  KeyStreamConsole(const std::vector<Step>& steps, std::size_t& next) : steps_(steps), next_(next) {}

  void AwaitInput() override {
    Deliver();
    MemoryConsole::AwaitInput();
  }
  void WaitOrKey(int seconds) override {
    Deliver();
    MemoryConsole::WaitOrKey(seconds);
  }

 private:
  void Deliver() {
    if (KeysLeft() > 0 || next_ >= steps_.size()) return;
    const double at = Seconds() + 0.05;
    TypeAt(at, steps_[next_++].key);
    while (next_ < steps_.size() && steps_[next_].withPrevious) TypeAt(at, steps_[next_++].key);
  }

  const std::vector<Step>& steps_;
  std::size_t& next_;
};

// Lines as loaded, with the Pw rule applied to each, so that a table whose
// power fields the listings rewrote still compares equal.
std::vector<std::string> WithPwRule(std::vector<std::string> lines) {
  for (std::string& line : lines)
    if (line.size() >= std::size_t(StationColumns::kPwStart) &&
        PowerReadsZero(Field(line, StationColumns::kPwStart, StationColumns::kPwLength)))
      line.replace(StationColumns::kPwStart - 1, std::min<std::size_t>(2, line.size() - 50),
                   std::string_view(" -", std::min<std::size_t>(2, line.size() - 50)));
  std::sort(lines.begin(), lines.end());
  return lines;
}

// The save area as the main menu loop leaves it between entries: the
// BaseWindow, the TitleBox and the FooterBar, and nothing after them.
struct ExpectedSaveArea {
  ExpectedSaveArea() {
    Program p(std::make_unique<ui::MemoryConsole>(), kSizes);
    BaseWindow(p);
    TitleBox(p);
    FooterBar(p);
    area = p.saveArea;
  }
  std::array<uint8_t, ui::kSaveAreaSize> area{};
};

// The header of each record (link, screen offset, columns, rows) and every
// byte past the chain's end must match; the saved cells depend on the screen.
std::optional<std::string> SaveAreaDifference(const Program& p) {
  static const ExpectedSaveArea expected;
  const auto word = [](const auto& a, int at) { return a[at] | (a[at + 1] << 8); };
  int at = 0;
  for (int record = 0; record < 3; ++record) {
    for (int i = 0; i < 6; ++i)
      if (p.saveArea[at + i] != expected.area[at + i])
        return "window record " + std::to_string(record + 1) + " is not the expected one";
    at = word(expected.area, at);
  }
  for (std::size_t i = std::size_t(at); i < p.saveArea.size(); ++i)
    if (p.saveArea[i] != 0) return "the save area holds data past the FooterBar's record, at " + std::to_string(i);
  return std::nullopt;
}

void CheckMainMenuPass(const Program& p, const std::vector<std::string>& loaded) {
  if (ui::OpenWindowCount(p) != 3)
    throw Failed("main menu pass with " + std::to_string(ui::OpenWindowCount(p)) + " windows open, not 3");
  if (auto difference = SaveAreaDifference(p)) throw Failed("main menu pass: " + *difference);
  if (p.ListingKind != PrintedListing::None)
    throw Failed("main menu pass with ListingKind " + std::to_string(int(p.ListingKind)));
  if (p.printout.PrintOneStation) throw Failed("main menu pass with PrintOneStation set");
  std::vector<std::string> table(p.StationTable.begin() + 1, p.StationTable.end());
  if (WithPwRule(table) != loaded) throw Failed("main menu pass: the StationTable is not a permutation of the loaded lines");
}

// Runs the program again and again until the stream is used up; each run
// must end through the closing screen or by running out of keys.  Gives what
// failed, or nothing.
// `alsoCheck` adds a check of its own to every main menu pass.
using PassCheck = std::function<void(const Program&)>;
std::optional<std::string> RunSession(const std::vector<Step>& steps, const PassCheck& alsoCheck = {}) {
  static const std::string dataFile =
      testing::ScrambledFile(fixture::StationFixture(kSizes.stations, kSizes.details));
  static const std::vector<std::string> loaded = [] {
    auto lines = fixture::StationFixture(kSizes.stations, kSizes.details);
    lines.resize(kSizes.stations);
    return WithPwRule(lines);
  }();
  std::size_t next = 0;
  while (next < steps.size()) {
    const std::size_t first = next;
    Program p(std::make_unique<KeyStreamConsole>(steps, next), kSizes);
    auto& mem = p.ConsoleAs<KeyStreamConsole>();
    mem.AddFile(kDataFileName, dataFile);
    p.onMainMenuPass = [&] {
      CheckMainMenuPass(p, loaded);
      if (alsoCheck) alsoCheck(p);
    };
    bool closingShown = false;
    std::size_t lastNext = next;
    double lastKeyAt = 0;
    testing::EveryTick watch(mem, [&] {
      if (mem.RowText(9).find("◄◄◄◄  END  PROGRAM  ►►►►") != std::string::npos) closingShown = true;
      if (next != lastNext) lastNext = next, lastKeyAt = mem.Seconds();
      if (mem.Seconds() - lastKeyAt > 600) throw Failed("no key read for ten minutes of the program's time");
    });
    try {
      const int status = RunTalvo(p);
      if (status != 0) return "the run ended with status " + std::to_string(status);
      if (!closingShown) return "the run ended without the closing screen";
      if (!mem.CursorVisible()) return "the run ended with the cursor hidden";
    } catch (const ui::ScriptEnded&) {
      return next < steps.size() ? std::optional<std::string>("the program waited for a key with keys left")
                                 : std::nullopt;
    } catch (const Failed& e) {
      return e.what();
    } catch (const ui::FatalErrorRaised& e) {
      return std::string("fatal error: ") + e.what();
    } catch (const std::exception& e) {
      return std::string("exception: ") + e.what();
    }
    if (next == first) return "a run ended without reading a key";
  }
  return std::nullopt;
}

// Deletes chunks of the stream, halving their size, while the session still
// fails; bounded, so that a failure is reported in reasonable time.
std::vector<Step> Shrink(std::vector<Step> steps, const PassCheck& alsoCheck = {}) {
  int tries = 0;
  for (std::size_t chunk = steps.size() / 2; chunk >= 1 && tries < 3000; chunk /= 2) {
    for (std::size_t at = 0; at + chunk <= steps.size() && tries < 3000;) {
      std::vector<Step> shorter(steps.begin(), steps.begin() + at);
      shorter.insert(shorter.end(), steps.begin() + at + chunk, steps.end());
      ++tries;
      if (RunSession(shorter, alsoCheck))
        steps = std::move(shorter);
      else
        at += chunk;
    }
  }
  return steps;
}

class RandomKeys : public ::testing::TestWithParam<int> {};

TEST_P(RandomKeys, SessionsKeepTheMainMenuStateAndEndThroughTheClosingScreen) {
  const int runs = RunsPerShard();
  for (int run = 0; run < runs; ++run) {
    const uint32_t seed = uint32_t(GetParam() * runs + run + 1);
    const std::vector<Step> steps = RandomSteps(seed, kKeysPerRun);
    const auto failure = RunSession(steps);
    if (!failure) continue;
    const std::vector<Step> shortest = Shrink(steps);
    FAIL() << "seed " << seed << ": " << *failure << "\nshortest key stream (" << shortest.size()
           << " keys; + typed ahead with the key before):" << StreamText(shortest)
           << "\nit fails with: " << RunSession(shortest).value_or("(no longer fails)");
  }
}

INSTANTIATE_TEST_SUITE_P(Shards, RandomKeys, ::testing::Range(0, kShards));

// The harness itself: a planted fault (the main menu must never be reached
// again once the table is in country order) is found and shrunk to a short
// stream from which no key can be left out.
TEST(RandomKeysHarness, ShrinksAFailingStreamToKeysThatAllMatter) {
  const PassCheck planted = [](const Program& p) {
    if (p.SortedByCountry) throw Failed("planted: country order seen on the main menu");
  };
  std::optional<std::vector<Step>> failing;
  for (uint32_t seed = 1; seed <= 50 && !failing; ++seed) {
    auto steps = RandomSteps(seed, 400);
    if (RunSession(steps, planted)) failing = steps;
  }
  ASSERT_TRUE(failing) << "no stream of the first 50 seeds reached the country order";
  const std::vector<Step> shortest = Shrink(*failing, planted);
  EXPECT_EQ(RunSession(shortest, planted).value_or(""), "planted: country order seen on the main menu");
  EXPECT_LE(shortest.size(), 12u) << StreamText(shortest);
  for (std::size_t i = 0; i < shortest.size(); ++i) {
    auto without = shortest;
    without.erase(without.begin() + long(i));
    EXPECT_FALSE(RunSession(without, planted)) << "key " << i + 1 << " of" << StreamText(shortest) << " is not needed";
  }
}

}  // namespace
}  // namespace talvo
