// chartx: shows a received fax chart on the terminal until a key is pressed.
// The chart is a PBM or PGM image (what fax decoders save), named by
// TALVO_CHART or else SAMPLE.PGM in the current directory.
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "chart_image.h"

namespace {

termios savedModes;

void Write(const std::string& s) {
  std::size_t done = 0;
  while (done < s.size()) {
    ssize_t n = write(STDOUT_FILENO, s.data() + done, s.size() - done);
    if (n <= 0 && errno != EINTR) return;
    if (n > 0) done += std::size_t(n);
  }
}

constexpr char kLeaveScreen[] = "\x1b[0m\x1b[2J\x1b[?25h\x1b[?1049l";

void Restore() {
  Write(kLeaveScreen);
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &savedModes);
}

// Gives the terminal back before the signal ends the viewer.
void OnSignal(int signal) {
  (void)!write(STDOUT_FILENO, kLeaveScreen, sizeof kLeaveScreen - 1);
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &savedModes);
  std::signal(signal, SIG_DFL);
  raise(signal);
}

std::string ChartFile() {
  const char* named = std::getenv("TALVO_CHART");
  return named && *named ? named : "SAMPLE.PGM";
}

std::optional<std::string> ReadAll(const std::string& name, std::string& error) {
  std::ifstream in(name, std::ios::binary);
  if (!in) {
    error = std::strerror(errno);
    return std::nullopt;
  }
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Centred in `width` columns (the text is plain ASCII).
std::string Centred(const std::string& text, int width) {
  int pad = std::max(0, (width - int(text.size())) / 2);
  return std::string(std::size_t(pad), ' ') + text;
}

// Cells of a line of UTF-8 glyphs: every byte but the continuation bytes.
int CellCount(const std::string& line) {
  int cells = 0;
  for (unsigned char c : line) cells += (c & 0xC0) != 0x80;
  return cells;
}

// Waits for one key, then swallows the rest of its escape sequence.
void WaitForKey() {
  char byte;
  while (read(STDIN_FILENO, &byte, 1) < 0 && errno == EINTR) {
  }
  pollfd in{STDIN_FILENO, POLLIN, 0};
  while (poll(&in, 1, 50) > 0 && read(STDIN_FILENO, &byte, 1) > 0) {
  }
}

}  // namespace

int main(int argc, char**) {
  if (argc > 1) {
    std::fputs("usage: chartx   (shows the chart named by TALVO_CHART, default SAMPLE.PGM)\n", stderr);
    return 2;
  }
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    std::fputs("chartx: standard input and output must be a terminal\n", stderr);
    return 1;
  }
  winsize size{};
  ioctl(STDOUT_FILENO, TIOCGWINSZ, &size);
  const int columns = size.ws_col ? size.ws_col : 80, rows = size.ws_row ? size.ws_row : 25;

  const std::string file = ChartFile();
  std::string error;
  std::vector<std::string> picture;
  if (auto bytes = ReadAll(file, error)) {
    if (auto image = chartx::ParseNetpbm(*bytes, error)) picture = chartx::RenderHalfBlocks(*image, columns, rows - 1);
  }

  tcgetattr(STDIN_FILENO, &savedModes);
  termios modes = savedModes;
  modes.c_lflag &= ~tcflag_t(ICANON | ECHO);
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &modes);
  for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) std::signal(s, OnSignal);

  // Black on white, as the chart comes off a fax recorder.
  std::string screen = "\x1b[?1049h\x1b[?25l\x1b[30;47m\x1b[2J\x1b[H";
  if (picture.empty()) {
    const int top = std::max(1, rows / 2 - 2);
    screen += "\x1b[" + std::to_string(top) + ";1H" + Centred("No chart to show:", columns);
    screen += "\x1b[" + std::to_string(top + 1) + ";1H" + Centred(file + ": " + error, columns);
    screen += "\x1b[" + std::to_string(top + 3) + ";1H" +
              Centred("Set TALVO_CHART to a PBM or PGM image of a received fax chart.", columns);
  } else {
    const int left = std::max(0, (columns - CellCount(picture.front())) / 2);
    const int top = std::max(0, (rows - 1 - int(picture.size())) / 2);
    for (std::size_t i = 0; i < picture.size(); ++i)
      screen += "\x1b[" + std::to_string(top + int(i) + 1) + ";" + std::to_string(left + 1) + "H" + picture[i];
  }
  screen += "\x1b[" + std::to_string(rows) + ";1H\x1b[7m" + Centred("Press any key to go back", columns - 1) + "\x1b[K";
  Write(screen);

  WaitForKey();
  Restore();
  return 0;
}
