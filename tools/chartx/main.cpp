// chartx: shows the sample surface forecast chart on the whole terminal until
// a key is pressed, or writes it as a PNG file.
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "image/png.h"
#include "sample_chart.h"
#include "terminal_picture.h"

namespace {

constexpr char kUsage[] =
    "usage: chartx              show the sample weather chart until a key is pressed\n"
    "       chartx --png FILE   write the chart as a PNG image\n"
    "       chartx --help | --version\n";

// The terminal's modes as chartx found them, and a resize or a resume
// noticed: the only state the signal handlers may reach.
termios savedModes;
volatile std::sig_atomic_t resized = 0, resumed = 0;
// The signals that only set a flag are held while chartx draws and let in
// only while it waits for input, so none is missed between a check and the wait.
sigset_t waitingMask;

void Write(std::string_view s) {
  while (!s.empty()) {
    const ssize_t n = write(STDOUT_FILENO, s.data(), s.size());
    if (n < 0 && errno != EINTR) return;
    if (n > 0) s.remove_prefix(std::size_t(n));
  }
}

constexpr char kEnterScreen[] = "\x1b[?1049h\x1b[?25l";
constexpr char kLeaveScreen[] = "\x1b[0m\x1b[2J\x1b[?25h\x1b[?1049l";

void GiveTerminalBack() {
  Write(kLeaveScreen);
  tcsetattr(STDIN_FILENO, TCSANOW, &savedModes);
  tcflush(STDIN_FILENO, TCIFLUSH);  // the rest of a key's sequence is not for the shell
}

// Only async-signal-safe calls: the terminal back, then the signal's own end.
void OnEndSignal(int signal) {
  (void)!write(STDOUT_FILENO, kLeaveScreen, sizeof kLeaveScreen - 1);
  tcsetattr(STDIN_FILENO, TCSANOW, &savedModes);
  std::signal(signal, SIG_DFL);
  raise(signal);
}

void OnResize(int) { resized = 1; }

void Catch(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
}

// Ctrl-Z: the terminal back to the shell, then stopped for real. Execution
// goes on here once continued (or at once where no shell could continue
// it), and the main loop takes the terminal again.
void OnStop(int) {
  const int savedErrno = errno;
  (void)!write(STDOUT_FILENO, kLeaveScreen, sizeof kLeaveScreen - 1);
  tcsetattr(STDIN_FILENO, TCSANOW, &savedModes);
  std::signal(SIGTSTP, SIG_DFL);
  raise(SIGTSTP);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);  // stops here
  Catch(SIGTSTP, OnStop);
  resumed = 1;
  errno = savedErrno;
}

void OnContinue(int) { resumed = 1; }

// Bytes typed, waiting at most `milliseconds` for the first (-1: for ever).
std::string ReadInput(int milliseconds) {
  pollfd in{STDIN_FILENO, POLLIN, 0};
  timespec timeout{milliseconds / 1000, milliseconds % 1000 * 1000000L};
  // A signal caught meanwhile ends the wait (EINTR), so its flag is seen.
  if (ppoll(&in, 1, milliseconds < 0 ? nullptr : &timeout, &waitingMask) <= 0) return {};
  char bytes[256];
  const ssize_t n = read(STDIN_FILENO, bytes, sizeof bytes);
  return n > 0 ? std::string(bytes, std::size_t(n)) : std::string();
}

// Asks for the device attributes; a terminal that does not answer within
// the moment has no sixels. Keys typed meanwhile are handed back in `typed`.
bool TerminalHasSixels(std::string& typed) {
  Write("\x1b[c");
  std::string input;
  for (int waited = 0; waited < 400; waited += 50) {
    input += ReadInput(50);
    const chartx::ReplySpan reply = chartx::FindAttributesReply(input);
    if (reply.length) {
      const bool sixels = chartx::ReportsSixel(input.substr(reply.start, reply.length));
      typed = input.erase(reply.start, reply.length);
      return sixels;
    }
  }
  typed = input;
  return false;
}

std::string DrawScreen(const chartx::SampleChart& chart, bool sixels) {
  winsize size{};
  ioctl(STDOUT_FILENO, TIOCGWINSZ, &size);
  const int columns = size.ws_col ? size.ws_col : 80, rows = size.ws_row ? size.ws_row : 24;
  // Black ink on white paper over the whole terminal (bright white where the
  // terminal has it, plain white otherwise).
  std::string screen = "\x1b[0;30;47m\x1b[107m\x1b[2J\x1b[H";
  if (sixels) {
    const int cellHeight = size.ws_ypixel && size.ws_row ? size.ws_ypixel / size.ws_row : 20;
    const int width = size.ws_xpixel ? size.ws_xpixel : columns * 10;
    // The last row stays free, so the picture cannot scroll the screen.
    screen += chartx::SixelImage(chartx::DrawSampleChart(chart, width, cellHeight * (rows - 1)));
    return screen;
  }
  const std::vector<std::string> lines = chartx::BrailleChart(chart, columns, rows);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string_view line = lines[i];
    while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
    if (!line.empty()) screen += "\x1b[" + std::to_string(i + 1) + ";1H" + std::string(line);
  }
  return screen;
}

int WritePng(const char* file) {
  chartx::SampleChart chart;
  std::string error;
  if (!chartx::BuildSampleChart(chart, error)) {
    std::fprintf(stderr, "chartx: %s\n", error.c_str());
    return 1;
  }
  // Ink only: one bit a pixel keeps the file small.
  if (!image::WritePng(file, chartx::ToGreyImage(chartx::DrawSampleChart(chart, 1600, 1120)), error,
                       image::PngDepth::Bilevel)) {
    std::fprintf(stderr, "chartx: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view first = argc > 1 ? argv[1] : "";
  if (argc == 2 && first == "--help") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc == 2 && first == "--version") {
    std::printf("chartx %s\n", CHARTX_VERSION);
    return 0;
  }
  if (argc == 3 && first == "--png") return WritePng(argv[2]);
  if (argc > 1) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    std::fputs("chartx: standard input and output must be a terminal (or use --png FILE)\n", stderr);
    return 1;
  }

  chartx::SampleChart chart;
  std::string error;
  if (!chartx::BuildSampleChart(chart, error)) {
    std::fprintf(stderr, "chartx: %s\n", error.c_str());
    return 1;
  }

  tcgetattr(STDIN_FILENO, &savedModes);
  termios modes = savedModes;
  modes.c_lflag &= ~tcflag_t(ICANON | ECHO);
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) Catch(s, OnEndSignal);
  sigset_t held;
  sigemptyset(&held);
  for (int s : {SIGWINCH, SIGTSTP, SIGCONT}) sigaddset(&held, s);
  sigprocmask(SIG_BLOCK, &held, &waitingMask);
  Catch(SIGWINCH, OnResize);
  Catch(SIGTSTP, OnStop);
  Catch(SIGCONT, OnContinue);
  tcsetattr(STDIN_FILENO, TCSANOW, &modes);
  Write(kEnterScreen);

  std::string typed;
  const bool sixels = TerminalHasSixels(typed);
  Write(DrawScreen(chart, sixels));
  // Any key ends the viewer; a late answer to the attributes query is no key.
  for (;;) {
    if (!typed.empty()) break;
    typed = ReadInput(-1);
    if (resumed) {
      resumed = 0;
      resized = 0;
      tcsetattr(STDIN_FILENO, TCSANOW, &modes);
      Write(kEnterScreen);
      Write(DrawScreen(chart, sixels));
    }
    if (resized) {
      resized = 0;
      Write(DrawScreen(chart, sixels));
    }
    for (chartx::ReplySpan r = chartx::FindAttributesReply(typed); r.length; r = chartx::FindAttributesReply(typed))
      typed.erase(r.start, r.length);
  }
  while (!ReadInput(50).empty()) {  // the rest of a key's escape sequence
  }
  GiveTerminalBack();
  return 0;
}
