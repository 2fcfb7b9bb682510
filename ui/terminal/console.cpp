#include "ui/shown_text.h"
#include "ui/terminal/console.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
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
#include "ui/terminal/frame_writer.h"
#include "ui/terminal/keys.h"
#include "ui/terminal/printer.h"
#include "ui/terminal/signals.h"
#include "ui/terminal/stderr.h"
#include "ui/terminal/terminfo_entry.h"

namespace talvo::ui {

namespace {

using namespace std::chrono_literals;
using Instant = std::chrono::nanoseconds;

[[noreturn]] void Fail(const std::string& message) {
  std::fputs(("talvo: " + ShownText(message) + "\n").c_str(), stderr);
  std::exit(1);
}

// The monotonic clock std::chrono::steady_clock reads, read here: that clock
// is the only code the interactive program would run from its page of the C++
// library.
std::chrono::steady_clock::time_point MonotonicNow() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return std::chrono::steady_clock::time_point(std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec));
}

uint32_t TicksAt(Instant t) { return uint32_t((__int128)t.count() * 1193182 / (65536LL * 1000000000LL)); }

// The first instant at which the tick count reaches `ticks`.
Instant StartOfTick(uint32_t ticks) {
  __int128 scaled = (__int128)ticks * 65536LL * 1000000000LL;
  return Instant(int64_t((scaled + 1193182 - 1) / 1193182));
}

// The UTF-8 bytes of a character.
std::string Utf8(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | (c >> 18));
    out += char(0x80 | ((c >> 12) & 0x3F));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
  return out;
}

// Writes all of `bytes` to the terminal.
void WriteOut(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // a terminal gone away ends the run through the input side
    bytes.remove_prefix(std::size_t(n));
  }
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
  void WaitOrKeyOrResize(int seconds) override;
  std::pair<int, int> TerminalSize() override {
    CheckSize();
    return {lines_, columns_};
  }
  void Sleep(std::chrono::nanoseconds length) override;
  void Beep() override;
  void Tone(int frequencyHz, int durationTicks) override;
  void PrinterWrite(std::string_view text, bool endOfLine) override;
  PrintoutResult EndPrintout() override;
  std::string RunCommand(const std::string& commandLine) override;
  [[noreturn]] void FatalError(const std::string& message) override;
  uint32_t Ticks() override;

 protected:
  std::optional<std::string> LoadFile(const std::string& name, std::string* error) override;

 private:
  // Setting up.
  void SetUpModes(const termios& shellModes);
  void SetUpColours();
  void SetUpCellTables();
  TerminalCodes Codes() const;
  void UpdateSignalSequences();

  // Owning the screen.
  void GiveBack();
  void TakeBack();

  // Time.
  Instant Now() const { return MonotonicNow() - start_; }
  void UpdateClock();
  // No deadline: until a key (untilKey) comes, or the size changes (untilResize).
  void WaitUntil(std::optional<Instant> deadline, bool untilKey, bool untilResize = false);

  // Input.  No timeout: until input, a signal or a resize.
  void PollInput(std::optional<Instant> timeout);
  void ReadInput();
  void HandleWakeUps();
  bool KeyReady();

  // Output.
  bool TooSmall() const { return lines_ < Video().Rows() || columns_ < Video().Columns(); }
  void CheckSize();
  void RepaintAll();
  void Present();
  void ShowSizeNotice();
  void SetCursorShown(bool show, std::string& out);

  GlyphTier glyphTier_;
  ColourTier colourTier_ = ColourTier::Monochrome;
  std::array<std::string, 256> glyphOfCode_{};
  std::array<CellStyle, 256> styleOf_{};

  WakePipe wake_;
  HeldStderr heldStderr_;
  TerminalSignals signals_;
  termios shellModes_{}, programModes_{};
  bool owned_ = false;
  int lines_ = 0, columns_ = 0;  // the terminal's size
  std::string enter_, leave_, clear_, hideCursor_, showCursor_, bell_;
  std::optional<FrameWriter> writer_;
  std::vector<VideoCell> frame_;

  KeyDecoder decoder_;
  std::deque<std::string> keys_;

  std::string printout_;  // written since the last EndPrintout

  std::chrono::steady_clock::time_point start_ = MonotonicNow();
  uint32_t ticks_ = 0;
  Instant toneRunEnd_ = Instant::min() / 2;

  // What the terminal shows besides the cells, as far as this console has told it.
  bool cleared_ = false;  // since the last repaint
  bool noticeShown_ = false;
  std::optional<bool> cursorShown_;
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
  if (!LoadTerminfo(STDOUT_FILENO)) Fail("cannot drive the terminal (TERM=" + term + ")");
  // A terminal that cannot place the cursor would show a blank screen for the
  // whole run; it is refused before anything is written to it.
  if (TerminfoString("cup").empty()) {
    UnloadTerminfo();
    Fail("cannot drive the terminal (TERM=" + term + "): it has no cursor addressing (terminfo cup)");
  }
  SetUpModes(shellModes);
  SetUpColours();
  SetUpCellTables();
  writer_.emplace(Codes(), glyphOfCode_, styleOf_);
  enter_ = TerminfoString("smcup");
  clear_ = TerminfoString("clear");
  hideCursor_ = TerminfoString("civis");
  showCursor_ = TerminfoString("cnorm");
  bell_ = TerminfoString("bel");
  if (bell_.empty()) bell_ = "\a";
  CheckSize();
  UpdateSignalSequences();
  heldStderr_.Hold();
  WriteOut(enter_);
  owned_ = true;
  signals_.SetOwned(true);
}

TerminalConsole::~TerminalConsole() {
  // A printout nobody ended still goes out rather than being dropped.
  const PrintoutResult last = printout_.empty() ? PrintoutResult{} : EndPrintout();
  GiveBack();
  UnloadTerminfo();
  if (!last.Delivered())
    std::fputs(("talvo: " + last.failure + "; " +
                (last.savedTo.empty() ? "not saved: " + last.saveFailure : "saved in " + last.savedTo) + "\n")
                   .c_str(),
               stderr);
}

void TerminalConsole::SetUpModes(const termios& shellModes) {
  // Keys one at a time, unechoed, Enter as CR; ISIG stays, so Ctrl-C and
  // Ctrl-Z still signal.  Ctrl-S, Ctrl-Q, Ctrl-V, Ctrl-O and Ctrl-\ are keys
  // like on the PC, not flow control, quoting or a core dump.
  termios programModes = shellModes;
  programModes.c_lflag &= ~tcflag_t(ICANON | ECHO | IEXTEN);
  programModes.c_lflag |= ISIG;
  programModes.c_iflag &= ~tcflag_t(ICRNL | INLCR | IXON);
  programModes.c_cc[VMIN] = 1;
  programModes.c_cc[VTIME] = 0;
  programModes.c_cc[VQUIT] = _POSIX_VDISABLE;
  tcsetattr(STDOUT_FILENO, TCSADRAIN, &programModes);
  shellModes_ = shellModes;
  programModes_ = programModes;
  signals_.SetTerminal(STDOUT_FILENO, shellModes, programModes);
}

// The tiers as a curses screen would pick them: colours only with both a
// foreground and a background sequence.
void TerminalConsole::SetUpColours() {
  const char* noColour = std::getenv("NO_COLOR");
  const bool colours = !TerminfoString("setaf").empty() && !TerminfoString("setab").empty();
  colourTier_ = ColourTierFor(colours ? TerminfoNumber("colors") : 0,
                              TerminfoNumber("pairs"), noColour && *noColour);
}

void TerminalConsole::SetUpCellTables() {
  for (int code = 0; code < 256; ++code) {
    glyphOfCode_[code] = glyphTier_ == GlyphTier::Unicode ? Utf8(CellGlyph(uint8_t(code), glyphTier_))
                                                          : std::string(1, char(CellGlyph(uint8_t(code), glyphTier_)));
    styleOf_[code] = StyleOfAttribute(uint8_t(code), colourTier_);
  }
}

TerminalCodes TerminalConsole::Codes() const {
  TerminalCodes codes;
  codes.moveTo = [](int row, int column) { return TerminfoString("cup", row, column); };
  if (!TerminfoString("hpa").empty()) codes.toColumn = [](int column) { return TerminfoString("hpa", column); };
  if (!TerminfoString("cuf").empty()) codes.right = [](int count) { return TerminfoString("cuf", count); };
  codes.allOff = TerminfoString("sgr0");
  codes.bold = TerminfoString("bold");
  codes.blink = TerminfoString("blink");
  codes.reverse = TerminfoString("rev");
  if (colourTier_ != ColourTier::Monochrome) {
    const int foregrounds = colourTier_ == ColourTier::Sixteen ? 16 : 8;
    for (int colour = 0; colour < foregrounds; ++colour)
      codes.foreground[std::size_t(colour)] = TerminfoString("setaf", colour);
    for (int colour = 0; colour < 8; ++colour) codes.background[std::size_t(colour)] = TerminfoString("setab", colour);
  }
  codes.lastCellScrolls = TerminfoFlag("am") && !TerminfoFlag("xenl");
  return codes;
}

// What giving the terminal back sends, kept ready for the signal path too.
void TerminalConsole::UpdateSignalSequences() {
  leave_ = TerminfoString("sgr0") + TerminfoString("op") + TerminfoString("cup", std::max(lines_ - 1, 0), 0) +
           TerminfoString("cnorm") + TerminfoString("rmcup");
  signals_.SetSequences(leave_, TerminfoString("smcup"), TerminfoString("civis"), TerminfoString("cnorm"));
}

void TerminalConsole::GiveBack() {
  if (!owned_) return;
  TerminalSignals::Blocked blocked;
  WriteOut(leave_);
  tcsetattr(STDOUT_FILENO, TCSADRAIN, &shellModes_);
  heldStderr_.Release();
  owned_ = false;
  signals_.SetOwned(false);
}

void TerminalConsole::TakeBack() {
  {
    TerminalSignals::Blocked blocked;
    heldStderr_.Hold();
    tcsetattr(STDOUT_FILENO, TCSADRAIN, &programModes_);
    WriteOut(enter_);
    owned_ = true;
    signals_.SetOwned(true);
  }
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
void TerminalConsole::WaitUntil(std::optional<Instant> deadline, bool untilKey, bool untilResize) {
  const std::pair<int, int> size{lines_, columns_};
  for (;;) {
    Present();
    UpdateClock();
    if (untilKey && KeyReady()) return;
    if (untilResize && std::pair<int, int>{lines_, columns_} != size) return;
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

void TerminalConsole::WaitOrKeyOrResize(int seconds) {
  WaitUntil(Now() + std::chrono::seconds(seconds), true, true);
}

void TerminalConsole::Sleep(std::chrono::nanoseconds length) { WaitUntil(Now() + length, false); }

void TerminalConsole::Beep() {
  if (owned_) WriteOut(bell_);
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

std::string TerminalConsole::RunCommand(const std::string& commandLine) {
  const std::string firstOnPath = ExecutableDirectory();
  std::string error;
  // A command that is not there is told in the program's own screen.
  if (FindProgram(commandLine.substr(0, commandLine.find(' ')), firstOnPath).empty()) {
    RunThroughShell(commandLine, firstOnPath, error);
    return error;
  }
  GiveBack();
  RunThroughShell(commandLine, firstOnPath, error, [this](pid_t child) { signals_.SetCommandChild(child); });
  TakeBack();
  return error;
}

void TerminalConsole::FatalError(const std::string& message) {
  GiveBack();
  Fail(message);
}

void TerminalConsole::CheckSize() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) {
    if (lines_ > 0) return;
    // No size from the terminal: its terminfo entry's.
    size.ws_row = (unsigned short)std::max(TerminfoNumber("lines"), 1);
    size.ws_col = (unsigned short)std::max(TerminfoNumber("cols"), 1);
  }
  if (size.ws_row == lines_ && size.ws_col == columns_) return;
  lines_ = size.ws_row;
  columns_ = size.ws_col;
  UpdateSignalSequences();
  RepaintAll();
}

void TerminalConsole::RepaintAll() {
  cleared_ = false;
  noticeShown_ = false;
  cursorShown_.reset();
  writer_->Forget();
}

void TerminalConsole::SetCursorShown(bool show, std::string& out) {
  if (cursorShown_ == show) return;
  out += show ? showCursor_ : hideCursor_;
  signals_.SetCursorHidden(!show);
  cursorShown_ = show;
}

// One write a frame: the changed cells, then the cursor.
void TerminalConsole::Present() {
  if (!owned_) return;
  if (TooSmall()) {
    ShowSizeNotice();
    return;
  }
  std::string out;
  if (!cleared_ || noticeShown_) {
    out += TerminfoString("sgr0") + clear_;
    writer_->Forget();
    cleared_ = true;
    noticeShown_ = false;
  }
  const PcVideo& video = Video();
  const int rows = video.Rows(), columns = video.Columns();
  frame_.resize(std::size_t(rows * columns));
  for (int row = 0; row < rows; ++row)
    for (int column = 0; column < columns; ++column) frame_[std::size_t(row * columns + column)] = video.ShownCell(row, column);
  const bool show = CursorVisible();
  std::optional<std::pair<int, int>> cursor;
  if (show) cursor = {std::clamp(CursorRow(), 1, rows) - 1, std::clamp(CursorColumn(), 1, columns) - 1};
  // The cursor hides before the cells change and shows after they have.
  if (!show) SetCursorShown(false, out);
  writer_->Write(frame_, rows, columns, lines_, columns_, cursor, out);
  if (show) SetCursorShown(true, out);
  WriteOut(out);
}

void TerminalConsole::ShowSizeNotice() {
  if (noticeShown_) return;
  const std::vector<std::string> lines = SizeNoticeLines(Video().Columns(), Video().Rows(), columns_, lines_);
  std::string out = TerminfoString("sgr0") + clear_;
  // In the middle of the terminal, each line centred.
  const int top = std::max(0, (lines_ - int(lines.size())) / 2);
  for (int i = 0; i < int(lines.size()) && top + i < lines_; ++i) {
    const int width = int(lines[std::size_t(i)].size());
    out += TerminfoString("cup", top + i, std::max(0, (columns_ - width) / 2)) +
           lines[std::size_t(i)].substr(0, std::size_t(std::max(columns_, 0)));
  }
  cursorShown_.reset();
  SetCursorShown(false, out);
  WriteOut(out);
  writer_->Forget();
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
