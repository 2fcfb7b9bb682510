#include "ui/terminal/console.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <array>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "ui/line_breaks.h"
#include "ui/terminal/command.h"
#include "ui/terminal/files.h"
#include "ui/terminal/keys.h"
#include "ui/terminal/printer.h"
#include "ui/terminal/signals.h"
#include "ui/terminal/stderr.h"

// Last, and without its macros: they would clash with ordinary C++ names.
#define NCURSES_NOMACROS
#define NCURSES_WIDECHAR 1
#include <curses.h>

namespace talvo::ui {

namespace {

using namespace std::chrono_literals;
using Instant = std::chrono::nanoseconds;

[[noreturn]] void Fail(const std::string& message) {
  std::fputs(("talvo: " + message + "\n").c_str(), stderr);
  std::exit(1);
}

uint32_t TicksAt(Instant t) { return uint32_t((__int128)t.count() * 1193182 / (65536LL * 1000000000LL)); }

// The first instant at which the tick count reaches `ticks`.
Instant StartOfTick(uint32_t ticks) {
  __int128 scaled = (__int128)ticks * 65536LL * 1000000000LL;
  return Instant(int64_t((scaled + 1193182 - 1) / 1193182));
}

// A terminfo string, or "" when the terminal has none.
std::string Capability(const char* name) {
  const char* value = tigetstr(name);
  if (!value || value == reinterpret_cast<const char*>(-1)) return {};
  return value;
}

// The self-pipe: signal handlers write a byte, the waiting program wakes.
struct WakePipe {
  WakePipe() {
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) Fail(std::string("cannot make a pipe: ") + std::strerror(errno));
  }
  ~WakePipe() {
    close(fds[0]);
    close(fds[1]);
  }
  int ReadEnd() const { return fds[0]; }
  int WriteEnd() const { return fds[1]; }
  int fds[2] = {-1, -1};
};

class TerminalConsole final : public Console {
 public:
  explicit TerminalConsole(GlyphTier glyphs);
  ~TerminalConsole() override;

  std::string PollKey() override;
  bool KeyPending() override;
  void AwaitInput() override;
  void AwaitTicks(uint32_t count) override;
  void WaitOrKey(int seconds) override;
  void Sleep(std::chrono::nanoseconds length) override;
  void Beep() override;
  void Tone(int frequencyHz, int durationTicks) override;
  void PrinterWrite(std::string_view text, bool endOfLine) override;
  PrintoutResult EndPrintout() override;
  void RunCommand(const std::string& commandLine) override;
  [[noreturn]] void FatalError(const std::string& message) override;
  uint32_t Ticks() override;

 protected:
  std::optional<std::string> LoadFile(const std::string& name, std::string* error) override;

 private:
  // Setting up.
  void SetUpModes(const termios& shellModes);
  void SetUpColours();
  void SetUpCellTables();
  void UpdateSignalSequences();

  // Owning the screen.
  void GiveBack();
  void TakeBack();

  // Time.
  Instant Now() const { return std::chrono::steady_clock::now() - start_; }
  void UpdateClock();
  // No deadline: until a key (untilKey) comes.
  void WaitUntil(std::optional<Instant> deadline, bool untilKey);

  // Input.  No timeout: until input, a signal or a resize.
  void PollInput(std::optional<Instant> timeout);
  void ReadInput();
  void HandleWakeUps();
  bool KeyReady();

  // Output.
  bool TooSmall() const { return LINES < Video().Rows() || COLS < Video().Columns(); }
  void CheckSize();
  void RepaintAll();
  void Present();
  bool DrawChangedCells();
  void ShowSizeNotice();
  bool PlaceCursor();

  GlyphTier glyphTier_;
  ColourTier colourTier_ = ColourTier::Monochrome;
  std::array<wchar_t, 256> glyphOfCode_{};
  std::array<attr_t, 256> attributesOf_{};
  std::array<short, 256> pairOf_{};

  WakePipe wake_;
  HeldStderr heldStderr_;
  TerminalSignals signals_;
  SCREEN* screen_ = nullptr;
  bool owned_ = false;

  KeyDecoder decoder_;
  std::deque<std::string> keys_;

  std::string printout_;  // written since the last EndPrintout

  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  uint32_t ticks_ = 0;
  Instant toneRunEnd_ = Instant::min() / 2;

  // What the terminal shows, as far as this console has told it.
  std::vector<VideoCell> front_;
  bool frontValid_ = false;
  bool noticeShown_ = false;
  bool cursorKnown_ = false;
  bool cursorShown_ = false;
  int cursorRow_ = -1, cursorColumn_ = -1;
};

TerminalConsole::TerminalConsole(GlyphTier glyphs)
    : Console(MachineProfile::VgaColour),
      glyphTier_(glyphs),
      signals_(wake_.WriteEnd(), heldStderr_),
      decoder_(EscapeTimeout(std::getenv("ESCDELAY"))) {
  termios shellModes{};
  tcgetattr(STDOUT_FILENO, &shellModes);
  // A signal now waits until the record says how to give the terminal back.
  TerminalSignals::Blocked blocked;
  const char* termSetting = std::getenv("TERM");
  const std::string term = termSetting ? termSetting : "";
  screen_ = newterm(nullptr, stdout, stdin);
  if (!screen_) Fail("cannot drive the terminal (TERM=" + term + ")");
  // A terminal that cannot place the cursor would show a blank screen for the
  // whole run; it is refused before anything is written to it.
  const char* moveTo = tigetstr("cup");
  if (moveTo == nullptr || moveTo == reinterpret_cast<const char*>(-1) || *moveTo == '\0') {
    delscreen(screen_);
    tcsetattr(STDOUT_FILENO, TCSADRAIN, &shellModes);  // newterm has changed them
    Fail("cannot drive the terminal (TERM=" + term + "): it has no cursor addressing (terminfo cup)");
  }
  set_term(screen_);
  SetUpModes(shellModes);
  SetUpColours();
  SetUpCellTables();
  UpdateSignalSequences();
  heldStderr_.Hold();
  owned_ = true;
  signals_.SetOwned(true);
}

TerminalConsole::~TerminalConsole() {
  // A printout nobody ended still goes out rather than being dropped.
  const PrintoutResult last = printout_.empty() ? PrintoutResult{} : EndPrintout();
  GiveBack();
  delscreen(screen_);
  if (!last.Delivered())
    std::fputs(("talvo: " + last.failure + "; " +
                (last.savedTo.empty() ? "not saved: " + last.saveFailure : "saved in " + last.savedTo) + "\n")
                   .c_str(),
               stderr);
}

void TerminalConsole::SetUpModes(const termios& shellModes) {
  cbreak();  // keeps ISIG: Ctrl-C and Ctrl-Z still signal
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, FALSE);  // the decoder reads the keys, not curses
  leaveok(stdscr, FALSE);
  scrollok(stdscr, FALSE);
  // Ctrl-S, Ctrl-Q, Ctrl-V, Ctrl-O and Ctrl-\ are keys like on the PC, not
  // flow control, quoting or a core dump.
  termios programModes{};
  tcgetattr(STDOUT_FILENO, &programModes);
  programModes.c_iflag &= ~tcflag_t(IXON);
  programModes.c_lflag &= ~tcflag_t(IEXTEN);
  programModes.c_cc[VQUIT] = _POSIX_VDISABLE;
  tcsetattr(STDOUT_FILENO, TCSADRAIN, &programModes);
  def_prog_mode();
  signals_.SetTerminal(STDOUT_FILENO, shellModes, programModes);
}

void TerminalConsole::SetUpColours() {
  const char* noColour = std::getenv("NO_COLOR");
  colourTier_ = ColourTierFor(has_colors() ? tigetnum("colors") : 0, tigetnum("pairs"), noColour && *noColour);
  if (colourTier_ == ColourTier::Monochrome) return;
  start_color();
  // Pair 0 is black on black, like every other pair a fixed one.
  assume_default_colors(COLOR_BLACK, COLOR_BLACK);
  const int foregrounds = colourTier_ == ColourTier::Sixteen ? 16 : 8;
  for (int background = 0; background < 8; ++background)
    for (int foreground = 0; foreground < foregrounds; ++foreground) {
      CellStyle style;
      style.foreground = foreground;
      style.background = background;
      const int pair = ColourPairOf(style, colourTier_);
      if (pair != 0) init_pair(short(pair), short(foreground), short(background));
    }
}

void TerminalConsole::SetUpCellTables() {
  for (int code = 0; code < 256; ++code) {
    glyphOfCode_[code] = wchar_t(CellGlyph(uint8_t(code), glyphTier_));
    const CellStyle style = StyleOfAttribute(uint8_t(code), colourTier_);
    attributesOf_[code] = (style.bold ? A_BOLD : 0) | (style.blink ? A_BLINK : 0) | (style.reverse ? A_REVERSE : 0);
    pairOf_[code] = short(ColourPairOf(style, colourTier_));
  }
}

// What endwin would send, kept ready for the signal path, which cannot call it.
void TerminalConsole::UpdateSignalSequences() {
  std::string leave = Capability("sgr0") + Capability("op");
  const std::string moveTo = Capability("cup");
  if (!moveTo.empty()) leave += tiparm(moveTo.c_str(), LINES - 1, 0);
  leave += Capability("cnorm") + Capability("rmcup");
  signals_.SetSequences(leave, Capability("smcup"), Capability("civis"), Capability("cnorm"));
}

void TerminalConsole::GiveBack() {
  if (!owned_) return;
  TerminalSignals::Blocked blocked;
  endwin();
  heldStderr_.Release();
  owned_ = false;
  signals_.SetOwned(false);
}

void TerminalConsole::TakeBack() {
  {
    TerminalSignals::Blocked blocked;
    heldStderr_.Hold();
    owned_ = true;
    signals_.SetOwned(true);
  }
  // Curses resumes full-screen mode at its next refresh.
  CheckSize();
  RepaintAll();
  Present();
}

void TerminalConsole::UpdateClock() {
  const uint32_t now = TicksAt(Now());
  if (now == ticks_) return;
  const uint32_t passed = now - ticks_;
  ticks_ = now;
  RunTickHooks(passed);
}

uint32_t TerminalConsole::Ticks() {
  UpdateClock();
  return ticks_;
}

// Sleeps through the ticks in between: the tick hooks catch up on waking,
// before anyone can see the count.
void TerminalConsole::WaitUntil(std::optional<Instant> deadline, bool untilKey) {
  for (;;) {
    Present();
    UpdateClock();
    if (untilKey && KeyReady()) return;
    const Instant now = Now();
    if (deadline && now >= *deadline) return;
    std::optional<Instant> wake = deadline;
    if (untilKey)
      if (auto decided = decoder_.Deadline()) wake = wake ? std::min(*wake, *decided) : *decided;
    if (wake)
      PollInput(std::max(*wake - now, Instant(0)));
    else
      PollInput(std::nullopt);
  }
}

void TerminalConsole::PollInput(std::optional<Instant> timeout) {
  pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {wake_.ReadEnd(), POLLIN, 0}};
  timespec limit{};
  if (timeout) limit = timespec{time_t(timeout->count() / 1000000000), long(timeout->count() % 1000000000)};
  if (ppoll(fds, 2, timeout ? &limit : nullptr, nullptr) <= 0) return;
  if (fds[1].revents & POLLIN) HandleWakeUps();
  if (fds[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) ReadInput();
}

void TerminalConsole::ReadInput() {
  char buffer[4096];
  const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
  if (n > 0) {
    decoder_.Feed(std::string_view(buffer, std::size_t(n)), Now());
  } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
    // The terminal has gone away: end as a hangup does.
    raise(SIGHUP);
  }
}

void TerminalConsole::HandleWakeUps() {
  bool repaint = false;
  char why[64];
  ssize_t n;
  while ((n = read(wake_.ReadEnd(), why, sizeof why)) > 0)
    for (ssize_t i = 0; i < n; ++i) repaint |= why[i] == kWakeRepaint;
  CheckSize();
  if (repaint) RepaintAll();
}

bool TerminalConsole::KeyReady() {
  while (auto key = decoder_.Next(Now())) keys_.push_back(std::move(*key));
  return !keys_.empty() && !TooSmall();
}

std::string TerminalConsole::PollKey() {
  UpdateClock();
  PollInput(Instant(0));
  if (KeyReady()) {
    std::string key = std::move(keys_.front());
    keys_.pop_front();
    return key;
  }
  Present();
  return {};
}

bool TerminalConsole::KeyPending() {
  UpdateClock();
  PollInput(Instant(0));
  return KeyReady();
}

void TerminalConsole::AwaitInput() { WaitUntil(std::nullopt, true); }

void TerminalConsole::AwaitTicks(uint32_t count) {
  UpdateClock();
  WaitUntil(StartOfTick(ticks_ + count), false);
}

void TerminalConsole::WaitOrKey(int seconds) { WaitUntil(Now() + std::chrono::seconds(seconds), true); }

void TerminalConsole::Sleep(std::chrono::nanoseconds length) { WaitUntil(Now() + length, false); }

void TerminalConsole::Beep() {
  if (owned_) beep();
}

void TerminalConsole::Tone(int, int durationTicks) {
  // A terminal has only its bell: it rings once for a run of tones.
  if (Now() > toneRunEnd_ + kTickLength) Beep();
  Sleep(kTickLength * std::max(durationTicks, 0));
  toneRunEnd_ = Now();
}

void TerminalConsole::PrinterWrite(std::string_view text, bool endOfLine) {
  printout_ += text;
  if (endOfLine) printout_ += "\r\n";
}

PrintoutResult TerminalConsole::EndPrintout() {
  // Asked each time: a default printer may have come or gone since the last.
  const PrinterDestination destination =
      ChooseDestination(std::getenv("TALVO_PRINTER"), [] { return SystemHasDefaultPrinter(); });
  const char* limitSetting = std::getenv("TALVO_PRINTER_TIMEOUT");
  const std::optional<std::chrono::milliseconds> limit = PrinterTimeLimit(limitSetting);
  PrintoutResult result;
  if (!limit) {
    result = SavePrintoutInstead("TALVO_PRINTER_TIMEOUT=\"" + std::string(limitSetting) +
                                     "\" is not a number of seconds from 0.1 to 3600",
                                 printout_);
  } else {
    // An end signal during the handing over saves the printout rather than losing it.
    const std::string saved = PrintoutBytesFor(PrinterDestination::Kind::File, printout_);
    std::error_code ignored;
    const auto fallback = std::filesystem::absolute(kPrinterFallbackFile, ignored).lexically_normal();
    const bool intoFallback = destination.kind == PrinterDestination::Kind::File &&
                              std::filesystem::absolute(destination.target, ignored).lexically_normal() == fallback;
    if (!intoFallback) signals_.SetPrintoutInHand(saved, fallback.string());
    result = DeliverPrintout(destination, printout_, kPrinterFallbackFile, *limit);
    signals_.SetPrintoutInHand({}, {});
  }
  printout_.clear();
  return result;
}

std::optional<std::string> TerminalConsole::LoadFile(const std::string& name, std::string* error) {
  return ReadWholeFile(name, error);
}

void TerminalConsole::RunCommand(const std::string& commandLine) {
  GiveBack();
  std::string error;
  if (!RunThroughShell(commandLine, ExecutableDirectory(), error)) FatalError(error);
  TakeBack();
}

void TerminalConsole::FatalError(const std::string& message) {
  GiveBack();
  Fail(message);
}

void TerminalConsole::CheckSize() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) return;
  if (size.ws_row == LINES && size.ws_col == COLS) return;
  resize_term(size.ws_row, size.ws_col);
  UpdateSignalSequences();
  RepaintAll();
}

void TerminalConsole::RepaintAll() {
  clearok(curscr, TRUE);
  frontValid_ = false;
  noticeShown_ = false;
  cursorKnown_ = false;
}

void TerminalConsole::Present() {
  if (!owned_) return;
  if (TooSmall()) {
    ShowSizeNotice();
    return;
  }
  if (noticeShown_) {
    werase(stdscr);
    noticeShown_ = false;
    frontValid_ = false;
  }
  bool changed = DrawChangedCells();
  changed |= PlaceCursor();
  if (changed) wrefresh(stdscr);  // one refresh a frame
}

bool TerminalConsole::DrawChangedCells() {
  const PcVideo& video = Video();
  const int rows = video.Rows(), columns = video.Columns();
  if (front_.size() != std::size_t(rows * columns)) {
    front_.assign(std::size_t(rows * columns), VideoCell{});
    frontValid_ = false;
  }
  bool changed = !frontValid_;
  for (int row = 0; row < rows; ++row)
    for (int column = 0; column < columns; ++column) {
      const VideoCell cell = video.ShownCell(row, column);
      VideoCell& shown = front_[std::size_t(row * columns + column)];
      if (frontValid_ && shown.character == cell.character && shown.attribute == cell.attribute) continue;
      const wchar_t glyph[2] = {glyphOfCode_[cell.character], L'\0'};
      cchar_t drawn;
      setcchar(&drawn, glyph, attributesOf_[cell.attribute], pairOf_[cell.attribute], nullptr);
      mvwadd_wch(stdscr, row, column, &drawn);
      shown = cell;
      changed = true;
    }
  frontValid_ = true;
  return changed;
}

bool TerminalConsole::PlaceCursor() {
  const bool show = CursorVisible();
  const int row = std::clamp(CursorRow(), 1, Video().Rows()) - 1;
  const int column = std::clamp(CursorColumn(), 1, Video().Columns()) - 1;
  bool changed = false;
  if (!cursorKnown_ || show != cursorShown_) {
    curs_set(show ? 1 : 0);
    signals_.SetCursorHidden(!show);
    cursorShown_ = show;
    cursorKnown_ = true;
    changed = true;
  }
  if (row != cursorRow_ || column != cursorColumn_) {
    cursorRow_ = row;
    cursorColumn_ = column;
    changed = true;
  }
  // Curses leaves the terminal's cursor where the window's is.
  wmove(stdscr, row, column);
  return changed;
}

void TerminalConsole::ShowSizeNotice() {
  if (noticeShown_) return;
  const std::vector<std::string> lines = SizeNoticeLines(Video().Columns(), Video().Rows(), COLS, LINES);
  werase(stdscr);
  // In the middle of the terminal, each line centred.
  const int top = std::max(0, (LINES - int(lines.size())) / 2);
  for (int i = 0; i < int(lines.size()) && top + i < LINES; ++i) {
    const int width = int(lines[std::size_t(i)].size());
    mvwaddnstr(stdscr, top + i, std::max(0, (COLS - width) / 2), lines[std::size_t(i)].c_str(), COLS);
  }
  curs_set(0);
  signals_.SetCursorHidden(true);
  cursorKnown_ = false;
  wrefresh(stdscr);
  noticeShown_ = true;
}

}  // namespace

std::vector<std::string> SizeNoticeLines(int needColumns, int needRows, int columns, int rows) {
  constexpr int kNarrowest = 20;  // below this the sentences wrap into a column of single words
  const std::string need = std::to_string(needColumns) + "x" + std::to_string(needRows);
  if (columns >= kNarrowest) {
    std::vector<std::string> lines;
    for (const std::string& sentence :
         {"TALVO needs a terminal of at least " + std::to_string(needColumns) + " columns and " +
              std::to_string(needRows) + " rows.",
          "This one has " + std::to_string(columns) + " columns and " + std::to_string(rows) + " rows.",
          std::string("Please make it larger.")})
      for (std::string& line : WrapAtBlanks(sentence, columns)) lines.push_back(std::move(line));
    if (int(lines.size()) <= rows) return lines;
  }
  const std::string forms[] = {"TALVO needs " + need + ", this is " + std::to_string(columns) + "x" +
                                   std::to_string(rows),
                               "TALVO needs " + need, "Needs " + need, need};
  for (const std::string& form : forms)
    if (int(form.size()) <= columns) return {form};
  return {need.substr(0, std::size_t(std::max(columns, 0)))};
}

std::unique_ptr<Console> MakeTerminalConsole(const TerminalOptions& options) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) Fail("standard input and output must be a terminal");
  if (TerminalSignals::InUse()) throw std::logic_error("the terminal is already owned by a console");
  std::setlocale(LC_ALL, "");
  GlyphTier glyphs = GlyphTierForCodeset(nl_langinfo(CODESET));
  if (glyphs != GlyphTier::Unicode) {
    // Terminals are UTF-8 far more often than their locale says.
    if (std::setlocale(LC_CTYPE, "C.UTF-8")) glyphs = GlyphTierForCodeset(nl_langinfo(CODESET));
    if (glyphs != GlyphTier::Unicode) std::setlocale(LC_CTYPE, "");
  }
  if (options.glyphs) glyphs = *options.glyphs;
  return std::make_unique<TerminalConsole>(glyphs);
}

}  // namespace talvo::ui
