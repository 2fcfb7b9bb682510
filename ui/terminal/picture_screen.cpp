#include "ui/terminal/picture_screen.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "ui/terminal/signals.h"
#include "ui/terminal/stderr.h"
#include "ui/terminal/terminfo_entry.h"

namespace talvo::ui {

namespace {

void WriteAll(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(std::size_t(n));
  }
}

class Pipe {
 public:
  bool Open() { return pipe2(fds_, O_CLOEXEC | O_NONBLOCK) == 0; }
  ~Pipe() {
    for (int fd : fds_)
      if (fd >= 0) close(fd);
  }
  int ReadEnd() const { return fds_[0]; }
  int WriteEnd() const { return fds_[1]; }

 private:
  int fds_[2] = {-1, -1};
};

class TerminalPictureScreen final : public PictureScreen {
 public:
  // The wake pipe and the terminfo entry are ready (the entry is freed at
  // the end); takes the terminal, reading keys from keyFd (closed at the end
  // when ownKeyFd).
  TerminalPictureScreen(std::unique_ptr<Pipe> wake, int keyFd, bool ownKeyFd);
  ~TerminalPictureScreen() override;

  ScreenSize Size() const override;
  int Colours() const override { return std::max(TerminfoNumber("colors"), 0); }
  std::string Paper() const override;
  std::string MoveTo(int row, int column) const override { return TerminfoString("cup", row, column); }
  void Write(std::string_view bytes) override { WriteAll(bytes); }
  ScreenEvents Wait(std::optional<std::chrono::milliseconds> timeout, int otherFd) override;
  std::string ReadTyped() override;
  int KeyFd() const override { return keyFd_; }

 private:
  std::unique_ptr<Pipe> wake_;
  int keyFd_;
  bool ownKeyFd_;
  HeldStderr heldStderr_;
  TerminalSignals signals_;
  termios shellModes_{};
  std::string leave_;
};

TerminalPictureScreen::TerminalPictureScreen(std::unique_ptr<Pipe> wake, int keyFd, bool ownKeyFd)
    : wake_(std::move(wake)),
      keyFd_(keyFd),
      ownKeyFd_(ownKeyFd),
      signals_(wake_->WriteEnd(), heldStderr_) {
  tcgetattr(keyFd_, &shellModes_);
  // Keys come byte by byte, unechoed; Ctrl-C and Ctrl-Z still signal. Flow
  // control, quoting and Ctrl-\ are keys like any other.
  termios programModes = shellModes_;
  programModes.c_lflag &= ~tcflag_t(ICANON | ECHO | IEXTEN);
  programModes.c_iflag &= ~tcflag_t(IXON);
  programModes.c_cc[VQUIT] = _POSIX_VDISABLE;
  programModes.c_cc[VMIN] = 1;
  programModes.c_cc[VTIME] = 0;
  const std::string enter = TerminfoString("smcup"), hide = TerminfoString("civis"),
                    show = TerminfoString("cnorm");
  // The picture is wiped before the shell's screen comes back, so no part of
  // it stays on a terminal without an alternate screen.
  leave_ = TerminfoString("sgr0") + TerminfoString("clear") + show + TerminfoString("rmcup");
  TerminalSignals::Blocked blocked;
  signals_.SetTerminal(keyFd_, shellModes_, programModes);
  signals_.SetSequences(leave_, enter, hide, show);
  signals_.SetCursorHidden(true);
  tcsetattr(keyFd_, TCSADRAIN, &programModes);
  WriteAll(enter + hide);
  heldStderr_.Hold();
  signals_.SetOwned(true);
}

TerminalPictureScreen::~TerminalPictureScreen() {
  TerminalSignals::Blocked blocked;
  signals_.SetOwned(false);
  // The rest of a key's sequence is not for the shell.
  tcflush(keyFd_, TCIFLUSH);
  WriteAll(leave_);
  tcsetattr(keyFd_, TCSADRAIN, &shellModes_);
  heldStderr_.Release();
  if (ownKeyFd_) close(keyFd_);
  UnloadTerminfo();
}

ScreenSize TerminalPictureScreen::Size() const {
  ScreenSize size;
  winsize window{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &window) == 0 && window.ws_col && window.ws_row) {
    size.columns = window.ws_col;
    size.rows = window.ws_row;
    size.widthPixels = window.ws_xpixel;
    size.heightPixels = window.ws_ypixel;
  }
  return size;
}

std::string TerminalPictureScreen::Paper() const {
  std::string paper = TerminfoString("sgr0") + TerminfoString("setaf", 0) + TerminfoString("setab", 7);
  if (Colours() >= 16) paper += TerminfoString("setab", 15);
  return paper + TerminfoString("clear");
}

ScreenEvents TerminalPictureScreen::Wait(std::optional<std::chrono::milliseconds> timeout, int otherFd) {
  ScreenEvents events;
  pollfd fds[3] = {{keyFd_, POLLIN, 0}, {wake_->ReadEnd(), POLLIN, 0}, {otherFd, POLLIN, 0}};
  timespec limit{};
  if (timeout) limit = {time_t(timeout->count() / 1000), long(timeout->count() % 1000) * 1000000L};
  // The end signals always come through while waiting, also where the caller
  // holds them back meanwhile, so that one caught is never left unseen.
  sigset_t during;
  sigprocmask(SIG_SETMASK, nullptr, &during);
  for (int end : {SIGINT, SIGTERM, SIGHUP}) sigdelset(&during, end);
  const int ready = ppoll(fds, otherFd >= 0 ? 3 : 2, timeout ? &limit : nullptr, &during);
  if (ready == 0) events.timedOut = true;
  if (ready <= 0) return events;
  if (fds[1].revents & POLLIN) {
    char why[64];
    ssize_t n;
    while ((n = read(wake_->ReadEnd(), why, sizeof why)) > 0)
      for (ssize_t i = 0; i < n; ++i) {
        events.resized |= why[i] == kWakeResize;
        events.repaint |= why[i] == kWakeRepaint;
      }
  }
  events.typed = fds[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL);
  events.other = otherFd >= 0 && (fds[2].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL));
  return events;
}

std::string TerminalPictureScreen::ReadTyped() {
  pollfd in{keyFd_, POLLIN, 0};
  if (poll(&in, 1, 0) <= 0) return {};
  char bytes[4096];
  const ssize_t n = read(keyFd_, bytes, sizeof bytes);
  if (n > 0) return std::string(bytes, std::size_t(n));
  // The terminal has gone away: end as a hangup does.
  if (n == 0 || (errno != EINTR && errno != EAGAIN)) raise(SIGHUP);
  return {};
}

}  // namespace

std::unique_ptr<PictureScreen> PictureScreen::Open(std::string& error) {
  // Standard input may be something else (audio piped into the fax tool):
  // the keys then come from the controlling terminal.
  const bool keysOnInput = isatty(STDIN_FILENO);
  const int keyFd = keysOnInput ? STDIN_FILENO : open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
  if (!isatty(STDOUT_FILENO) || keyFd < 0) {
    if (!keysOnInput && keyFd >= 0) close(keyFd);
    error = "standard input and output must be a terminal";
    return nullptr;
  }
  auto failed = [&](std::string why) {
    if (!keysOnInput) close(keyFd);
    error = std::move(why);
    return nullptr;
  };
  if (TerminalSignals::InUse()) return failed("the terminal is already taken");
  auto wake = std::make_unique<Pipe>();
  if (!wake->Open()) return failed(std::string("cannot make a pipe: ") + std::strerror(errno));
  const char* term = std::getenv("TERM");
  const std::string named = "(TERM=" + std::string(term ? term : "") + ")";
  if (!LoadTerminfo(STDOUT_FILENO)) return failed("cannot drive the terminal " + named);
  if (TerminfoString("cup").empty()) {
    UnloadTerminfo();
    return failed("the terminal cannot place the cursor " + named);
  }
  return std::make_unique<TerminalPictureScreen>(std::move(wake), keyFd, !keysOnInput);
}

}  // namespace talvo::ui
