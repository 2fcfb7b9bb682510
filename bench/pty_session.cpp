/*
 * Runs a program on a pseudo-terminal and measures it from outside. What the program writes passes
 * through ReadOnce into a libvterm screen, which can be searched for text or compared cell by
 * cell, while memory, processor time and context switches come from /proc. Nothing is read in the
 * background: the screen moves on only while one of the session's methods is reading. Errors that
 * make a measurement pointless end the whole benchmark through Fail.
 */
#include "bench/pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

namespace talvo::bench {

// Does not return, and callers rely on that. Flushing stdout first puts the figures already
// printed ahead of the message.
void Fail(const std::string& message) {
  std::fflush(stdout);
  std::fprintf(stderr, "bench: %s\n", message.c_str());
  std::exit(1);
}

std::string ReadFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  if (!in) Fail("cannot read " + name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// UTF-8 mode and the reset come before any input is fed. The screen belongs to vt_ and is freed
// with it, so only vt_ is released in the destructor.
Emulator::Emulator(int rows, int columns) : rows_(rows), columns_(columns) {
  vt_ = vterm_new(rows, columns);
  if (!vt_) Fail("libvterm cannot make a terminal");
  vterm_set_utf8(vt_, 1);
  screen_ = vterm_obtain_screen(vt_);
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);
}

Emulator::~Emulator() { vterm_free(vt_); }

void Emulator::Feed(std::string_view bytes) {
  if (!bytes.empty()) vterm_input_write(vt_, bytes.data(), bytes.size());
}

// Cells come row by row, so a cell's index is row * columns + column.
std::vector<ShownCell> Emulator::Cells() const {
  std::vector<ShownCell> cells;
  cells.reserve(std::size_t(rows_ * columns_));
  for (int row = 0; row < rows_; ++row)
    for (int column = 0; column < columns_; ++column) {
      VTermScreenCell cell{};
      vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
      // A colour may be held as a palette index; only after the conversion are the rgb fields read
      // below valid.
      vterm_screen_convert_color_to_rgb(screen_, &cell.fg);
      vterm_screen_convert_color_to_rgb(screen_, &cell.bg);
      ShownCell shown;
      // Only the cell's first code point is kept; combining marks after it do not count in a
      // comparison.
      shown.character = cell.chars[0];
      // Packed as 0xRRGGBB: 170, 85, 0 becomes 0xAA5500.
      shown.foreground = uint32_t(cell.fg.rgb.red) << 16 | uint32_t(cell.fg.rgb.green) << 8 | cell.fg.rgb.blue;
      shown.background = uint32_t(cell.bg.rgb.red) << 16 | uint32_t(cell.bg.rgb.green) << 8 | cell.bg.rgb.blue;
      // Underline is a two-bit style and takes bits 1 and 2, which is why italic starts at bit 3.
      shown.attributes = uint16_t(cell.attrs.bold | cell.attrs.underline << 1 | cell.attrs.italic << 3 |
                                  cell.attrs.blink << 4 | cell.attrs.reverse << 5 | cell.attrs.strike << 6);
      cells.push_back(shown);
    }
  return cells;
}

std::string Emulator::Text() const {
  std::string text;
  // Eight bytes a column: a UTF-8 character takes up to four, and the rest leaves room for
  // combining marks.
  std::vector<char> row(std::size_t(columns_) * 8);
  for (int r = 0; r < rows_; ++r) {
    const std::size_t n = vterm_screen_get_text(screen_, row.data(), row.size(), VTermRect{r, r + 1, 0, columns_});
    text.append(row.data(), n);
    text += '\n';
  }
  return text;
}

// Compares only as far as the shorter list goes; cells beyond that are not counted as changed.
int ChangedCells(const std::vector<ShownCell>& before, const std::vector<ShownCell>& after) {
  int changed = 0;
  for (std::size_t i = 0; i < std::min(before.size(), after.size()); ++i) changed += before[i] != after[i];
  return changed;
}

namespace {

// The first number after `key` in /proc/PID/status, 0 without it.
uint64_t StatusField(const std::string& status, const std::string& key) {
  // The leading newline makes the whole name match: without it "voluntary_ctxt_switches" would
  // also be found inside "nonvoluntary_ctxt_switches". ReadProcess puts a newline before the text
  // so that the first line can match too.
  const std::size_t at = status.find("\n" + key + ":");
  if (at == std::string::npos) return 0;
  // The 2 skips the newline and the colon; strtoull then passes over the blanks and stops at the
  // unit.
  return std::strtoull(status.c_str() + at + key.size() + 2, nullptr, 10);
}

std::string ReadAll(const std::string& name) {
  std::ifstream in(name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

ProcessFigures ReadProcess(pid_t pid) {
  const std::string dir = "/proc/" + std::to_string(pid) + "/";
  const std::string status = "\n" + ReadAll(dir + "status");
  // With nothing read, only the added newline is there.
  if (status.size() < 2) Fail("cannot read " + dir + "status");
  // A program that has ended but was not waited for still has a status file, though without memory
  // figures, which would read as 0.
  if (status.find("\nState:\tZ") != std::string::npos) Fail("the program measured in " + dir + " has ended");
  ProcessFigures figures;
  figures.contextSwitches =
      StatusField(status, "voluntary_ctxt_switches") + StatusField(status, "nonvoluntary_ctxt_switches");
  figures.peakRssKb = StatusField(status, "VmHWM");
  figures.anonymousKb = StatusField(status, "RssAnon");
  // The first number in schedstat is the time spent running, in nanoseconds.
  figures.cpuNanoseconds = std::strtoull(ReadAll(dir + "schedstat").c_str(), nullptr, 10);
  return figures;
}

PtySession::PtySession(const std::vector<std::string>& argv, const std::string& directory,
                       const std::vector<std::string>& environment, int rows, int columns)
    : screen_(rows, columns) {
  winsize size{};
  size.ws_row = (unsigned short)rows;
  size.ws_col = (unsigned short)columns;
  // Taken before the fork, so times counted from here include starting the process.
  started_ = Clock::now();
  pid_ = forkpty(&master_, nullptr, nullptr, &size);
  if (pid_ < 0) Fail(std::string("forkpty: ") + std::strerror(errno));
  // The child leaves with _exit, so it does not flush output buffers copied from the benchmark.
  // 126 and 127 follow the shell's use: cannot go on, and command not run. The putenv strings need
  // to last only until execvp.
  if (pid_ == 0) {
    if (!directory.empty() && chdir(directory.c_str()) != 0) _exit(126);
    for (const std::string& setting : environment) putenv(const_cast<char*>(setting.c_str()));
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  // Non-blocking, so that Send gets EAGAIN instead of hanging on a full terminal. Close-on-exec
  // keeps programs started later from holding this terminal open.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  fcntl(master_, F_SETFD, FD_CLOEXEC);
}

// Asks first, waits up to two seconds, then kills. A program already reaped gets no signal, as its
// process number may belong to another by then.
PtySession::~PtySession() {
  if (!reaped_) {
    kill(pid_, SIGTERM);
    if (!AwaitExit(std::chrono::seconds(2))) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  close(master_);
}

void PtySession::Send(std::string_view keys) {
  while (!keys.empty()) {
    const ssize_t n = write(master_, keys.data(), keys.size());
    if (n < 0 && errno == EINTR) continue;
    // The terminal takes no more input. The program may itself be stuck writing output, so some of
    // that is read before the next try; otherwise each could wait for the other.
    if (n < 0 && errno == EAGAIN) {
      ReadOnce(milliseconds(1), nullptr);
      continue;
    }
    if (n <= 0) Fail(std::string("writing to the program's terminal: ") + std::strerror(errno));
    keys.remove_prefix(std::size_t(n));
  }
}

// Waits once, at most `limit`, and takes at most 64 KB. False means that nothing came; true does
// not mean that all output has been read.
bool PtySession::ReadOnce(nanoseconds limit, std::string* into) {
  pollfd fd{master_, POLLIN, 0};
  // 1.5 s is split into 1 s and 500000000 ns.
  const timespec wait{time_t(limit.count() / 1000000000), long(limit.count() % 1000000000)};
  if (ppoll(&fd, 1, &wait, nullptr) <= 0) return false;
  char buffer[65536];
  const ssize_t n = read(master_, buffer, sizeof buffer);
  // An interrupted or empty read returns at once. After the program's end the limit is slept out,
  // as poll would report the closed terminal immediately and callers looping to a deadline would
  // spin.
  if (n <= 0) {
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return false;
    // The program has ended (EIO): nothing more will come.
    std::this_thread::sleep_for(limit);
    return false;
  }
  screen_.Feed(std::string_view(buffer, std::size_t(n)));
  bytesRead_ += uint64_t(n);
  if (into) into->append(buffer, std::size_t(n));
  return true;
}

// Reads for the whole time, even when the program falls silent early.
std::string PtySession::ReadFor(nanoseconds limit) {
  std::string bytes;
  const auto end = Clock::now() + limit;
  for (auto now = Clock::now(); now < end; now = Clock::now()) ReadOnce(end - now, &bytes);
  return bytes;
}

// Each piece of output starts the quiet time again, so a program that keeps writing is stopped
// only by `limit`.
std::string PtySession::ReadUntilQuiet(nanoseconds quiet, nanoseconds limit) {
  std::string bytes;
  const auto end = Clock::now() + limit;
  for (auto now = Clock::now(); now < end; now = Clock::now())
    if (!ReadOnce(std::min<nanoseconds>(quiet, end - now), &bytes)) break;
  return bytes;
}

// The screen is looked at before any reading, so text already shown returns at once.
void PtySession::WaitFor(std::string_view text, nanoseconds limit) {
  const auto end = Clock::now() + limit;
  while (!screen_.Shows(text)) {
    const auto now = Clock::now();
    if (now >= end) Fail("\"" + std::string(text) + "\" not shown within " + std::to_string(Seconds(limit)) +
                         " s; the screen:\n" + screen_.Text());
    ReadOnce(std::min<nanoseconds>(milliseconds(50), end - now), nullptr);
  }
}

// Only polls: the output stays unread for the next reading call, and the time is taken before any
// work on it.
std::optional<Clock::time_point> PtySession::AwaitFirstByte(nanoseconds limit) {
  const auto end = Clock::now() + limit;
  for (auto now = Clock::now(); now < end; now = Clock::now()) {
    pollfd fd{master_, POLLIN, 0};
    const nanoseconds left = end - now;
    const timespec wait{time_t(left.count() / 1000000000), long(left.count() % 1000000000)};
    if (ppoll(&fd, 1, &wait, nullptr) > 0) return Clock::now();
  }
  return std::nullopt;
}

std::optional<int> PtySession::AwaitExit(nanoseconds limit) {
  const auto end = Clock::now() + limit;
  // The exit is checked before the clock, so even a zero limit looks once. A full terminal could
  // keep the program from ending, hence the reading between checks.
  for (;;) {
    int status = 0;
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      reaped_ = true;
      // Death by signal is given as the shell does: SIGKILL, 9, becomes 137.
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    if (Clock::now() >= end) return std::nullopt;
    ReadOnce(milliseconds(10), nullptr);  // keeps the terminal drained
  }
}

IdleFigures MeasureIdle(PtySession& session, nanoseconds span) {
  const ProcessFigures before = session.Figures();
  const auto start = Clock::now();
  // Nothing is read meanwhile: an idle program writes nothing anyway, and
  // the benchmark's own reading must not be what wakes it.
  std::this_thread::sleep_for(span);
  const ProcessFigures after = session.Figures();
  // The time really slept, which may be longer than `span`, is what the rates are divided by.
  const double seconds = Seconds(Clock::now() - start);
  IdleFigures idle;
  idle.wakeUpsPerSecond = double(after.contextSwitches - before.contextSwitches) / seconds;
  // 5000000 ns of processor time in one second is 0.005 s, or 0.5 percent.
  idle.cpuPercent = double(after.cpuNanoseconds - before.cpuNanoseconds) / 1e9 / seconds * 100.0;
  // Catches the screen up with anything written during the sleep, after the figures are taken.
  session.ReadUntilQuiet(milliseconds(50), milliseconds(500));
  return idle;
}

void PrintHeading(const std::string& heading) { std::printf("\n%s\n", heading.c_str()); }

// Flushed at once, so figures appear as they are measured even when the output is a pipe.
void PrintFigure(const std::string& label, double value, const std::string& unit, int decimals) {
  std::printf("  %-44s %10.*f %s\n", label.c_str(), decimals, value, unit.c_str());
  std::fflush(stdout);
}

void PrintText(const std::string& label, const std::string& text) {
  std::printf("  %-44s %s\n", label.c_str(), text.c_str());
  std::fflush(stdout);
}

// Sorts its own copy, leaving the caller's order alone. An even count averages the middle two: 1,
// 2, 3, 10 gives 2.5. An empty list gives 0.
double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double Seconds(nanoseconds span) { return double(span.count()) / 1e9; }

}  // namespace talvo::bench
