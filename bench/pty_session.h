// What the benchmarks share: a program run on a pseudo-terminal whose output
// a terminal emulator (libvterm) replays, and the kernel's account of the
// program's wake-ups, CPU time and memory.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace talvo::bench {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using std::chrono::nanoseconds;

// Ends the benchmark: it could not measure.
[[noreturn]] void Fail(const std::string& message);
// A file's bytes, or Fail naming it.
std::string ReadFile(const std::string& name);

// One cell as the emulated terminal shows it.
struct ShownCell {
  uint32_t character = 0;
  uint32_t foreground = 0, background = 0;  // 0xRRGGBB
  uint16_t attributes = 0;
  bool operator==(const ShownCell&) const = default;
};

// A terminal emulator fed with the program's output.
class Emulator {
 public:
  Emulator(int rows, int columns);
  ~Emulator();
  Emulator(const Emulator&) = delete;
  Emulator& operator=(const Emulator&) = delete;

  void Feed(std::string_view bytes);
  std::vector<ShownCell> Cells() const;
  std::string Text() const;  // the rows as UTF-8, LF-ended
  bool Shows(std::string_view text) const { return Text().find(text) != std::string::npos; }

 private:
  int rows_, columns_;
  VTerm* vt_;
  VTermScreen* screen_;
};

int ChangedCells(const std::vector<ShownCell>& before, const std::vector<ShownCell>& after);

// Keys as a terminal type sends them, from its terminfo entry.
struct TerminalKeys {
  std::string pageDown, home;
};
TerminalKeys KeysOf(const std::string& term);

// What the kernel says about a process.
struct ProcessFigures {
  uint64_t contextSwitches = 0;  // voluntary + involuntary
  uint64_t cpuNanoseconds = 0;   // on a CPU, from schedstat
  uint64_t peakRssKb = 0;        // VmHWM
  uint64_t anonymousKb = 0;      // RssAnon
};
ProcessFigures ReadProcess(pid_t pid);

// A program on a pseudo-terminal of the given size, its output fed to an
// emulator.  The destructor ends it (SIGTERM, then SIGKILL) if it still runs.
class PtySession {
 public:
  PtySession(const std::vector<std::string>& argv, const std::string& directory,
             const std::vector<std::string>& environment, int rows = 25, int columns = 80);
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  pid_t Pid() const { return pid_; }
  Clock::time_point Started() const { return started_; }
  Emulator& Screen() { return screen_; }
  uint64_t BytesRead() const { return bytesRead_; }

  void Send(std::string_view keys);
  // Reads what comes within `limit`; returns the bytes read.
  std::string ReadFor(nanoseconds limit);
  // Reads until nothing came for `quiet` (or `limit` passed).
  std::string ReadUntilQuiet(nanoseconds quiet, nanoseconds limit);
  // Reads until the screen shows `text`; fails the benchmark after `limit`.
  void WaitFor(std::string_view text, nanoseconds limit);
  // The instant the next byte came, or nullopt if none within `limit`.
  std::optional<Clock::time_point> AwaitFirstByte(nanoseconds limit);
  // Waits for the program to end; its exit status, or nullopt after `limit`.
  std::optional<int> AwaitExit(nanoseconds limit);
  // Reads /proc for the program (before it has ended).
  ProcessFigures Figures() const { return ReadProcess(pid_); }

 private:
  // Reads once, waiting at most `limit`; false when nothing came.
  bool ReadOnce(nanoseconds limit, std::string* into);

  int master_ = -1;
  pid_t pid_ = -1;
  bool reaped_ = false;
  Clock::time_point started_;
  Emulator screen_;
  uint64_t bytesRead_ = 0;
};

// Measures an idle program: wake-ups a second and CPU % over `span`.
struct IdleFigures {
  double wakeUpsPerSecond = 0;
  double cpuPercent = 0;
};
IdleFigures MeasureIdle(PtySession& session, nanoseconds span);

// Figures printed as "  label  value unit" lines under a heading.
void PrintHeading(const std::string& heading);
void PrintFigure(const std::string& label, double value, const std::string& unit, int decimals = 1);
void PrintText(const std::string& label, const std::string& text);

double Median(std::vector<double> values);
double Seconds(nanoseconds span);

}  // namespace talvo::bench
