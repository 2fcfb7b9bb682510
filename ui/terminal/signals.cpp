/*
 * Runs the terminal's signal handling from one process-wide record that the setters fill and the
 * handlers read. An end signal gives the terminal back, saves a printout in hand and raises itself
 * again under the default action. A suspend gives the terminal back, stops, and on resume
 * reinstalls its handler, takes the terminal again and writes a wake byte. SetTerminal and
 * SetSequences must come before SetOwned(true), since GiveBack and TakeBack use what they store.
 */
#include "ui/terminal/signals.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace talvo::ui {

namespace {

// A signal's index here is also its index in process.previous, so the destructor puts each old
// action back on the right signal.
constexpr std::array kHandledSignals = {SIGINT, SIGTERM, SIGHUP, SIGTSTP, SIGCONT, SIGWINCH};

struct Bytes {
  char text[512];
  std::size_t length = 0;
  // Keeps at most the first 512 bytes and adds no terminator, so text is only meaningful together
  // with length.
  void Set(std::string_view s) {
    length = s.size() < sizeof text ? s.size() : sizeof text;
    std::memcpy(text, s.data(), length);
  }
};

// Everything the handlers touch.  The only mutable state outside a program's
// context: a signal handler can reach nothing else.
struct ProcessTerminal {
  volatile sig_atomic_t installed = 0;
  volatile sig_atomic_t owned = 0;
  volatile sig_atomic_t cursorHidden = 0;
  int fd = -1;
  int wakeFd = -1;
  HeldStderr* heldStderr = nullptr;
  termios shellModes{};
  termios programModes{};
  Bytes leave, enter, hideCursor, showCursor;
  const char* printout = nullptr;  // the printout in hand, if any
  std::size_t printoutLength = 0;
  char printoutPath[4096] = {};
  volatile pid_t child = 0;  // the command running in the program's stead
  struct sigaction previous[kHandledSignals.size()];
};
ProcessTerminal process;

// Continues after a short write: with 10000 bytes and 4096 taken, the next call starts at 4096.
// Errors other than EINTR give up at once, EAGAIN included, so a handler does not spin on a full
// descriptor.
bool WriteAll(int fd, const char* text, std::size_t length) {
  for (std::size_t done = 0; done < length;) {
    ssize_t n = write(fd, text + done, length - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += std::size_t(n);
  }
  return true;
}

void WriteAll(int fd, const Bytes& bytes) { WriteAll(fd, bytes.text, bytes.length); }

void Say(const char* text) { WriteAll(STDERR_FILENO, text, std::strlen(text)); }

// Appends the printout in hand to its file, and says so on standard error
// (given back by now); only async-signal-safe calls.
void SavePrintoutInHand() {
  if (!process.printout) return;
  // O_NONBLOCK makes opening a FIFO without a reader fail instead of hanging the ending process.
  const int fd = open(process.printoutPath, O_WRONLY | O_CREAT | O_APPEND | O_NOCTTY | O_CLOEXEC | O_NONBLOCK, 0666);
  const bool saved = fd >= 0 && WriteAll(fd, process.printout, process.printoutLength);
  if (fd >= 0) close(fd);
  Say(saved ? "talvo: ended while printing; the printout was saved in " : "talvo: ended while printing; the printout could not be saved in ");
  Say(process.printoutPath);
  Say("\n");
  process.printout = nullptr;
}

void Wake(char why) {
  if (process.wakeFd >= 0) (void)!write(process.wakeFd, &why, 1);
}

// The order matters: TCSADRAIN lets the leave sequence go out before the modes change, and held
// errors are released last, so they appear after full-screen mode is left.
void GiveBack() {
  WriteAll(process.fd, process.leave);
  tcsetattr(process.fd, TCSADRAIN, &process.shellModes);
  if (process.heldStderr) process.heldStderr->Release();
}

void TakeBack() {
  if (process.heldStderr) process.heldStderr->Hold();
  tcsetattr(process.fd, TCSADRAIN, &process.programModes);
  WriteAll(process.fd, process.enter);
  WriteAll(process.fd, process.cursorHidden ? process.hideCursor : process.showCursor);
}

void SetDefault(int sig) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(sig, &action, nullptr);
}

// A signal is blocked while its own handler runs, so without this the raise that follows would
// stay pending until the handler returned.
void Unblock(int sig) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

void OnEndSignal(int sig) {
  if (process.owned) GiveBack();
  process.owned = 0;
  SavePrintoutInHand();
  SetDefault(sig);
  Unblock(sig);
  raise(sig);
}

void Install(int sig, void (*handler)(int), struct sigaction* previous);

// Until the command has stopped or ended, two seconds at most: the Ctrl-Z
// reached it too, and it may still be giving the terminal back.  SIGCHLD
// tells of the stop; the child is only looked at, left to its waiter.
void AwaitChildStop(pid_t child) {
  sigset_t childSignal, previous;
  sigemptyset(&childSignal);
  sigaddset(&childSignal, SIGCHLD);
  // Blocked before the first look at the child, so a SIGCHLD that arrives between waitid and
  // sigtimedwait stays pending and ends the wait early.
  sigprocmask(SIG_BLOCK, &childSignal, &previous);
  timespec deadline{};
  clock_gettime(CLOCK_MONOTONIC, &deadline);
  deadline.tv_sec += 2;
  for (;;) {
    siginfo_t info{};
    // With WNOHANG and nothing to report, si_pid stays 0 and the loop goes on; a failure, such as
    // a child already reaped, ends it.
    if (waitid(P_PID, id_t(child), &info, WSTOPPED | WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid == child) break;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // The nanosecond difference may be negative: from 10 s 300 ns to 12 s 100 ns leaves 2000000000
    // - 200 = 1999999800, split below into 1 s and 999999800 ns.
    long long left = (deadline.tv_sec - now.tv_sec) * 1000000000LL + (deadline.tv_nsec - now.tv_nsec);
    if (left <= 0) break;
    const timespec wait{time_t(left / 1000000000LL), long(left % 1000000000LL)};
    sigtimedwait(&childSignal, nullptr, &wait);
  }
  sigprocmask(SIG_SETMASK, &previous, nullptr);
}

void ContinueChild() {
  // The test for a positive pid matters: kill with 0 would signal the program's own process group.
  if (const pid_t child = process.child; child > 0) kill(child, SIGCONT);
}

void OnSuspend(int sig) {
  const int savedErrno = errno;
  const bool owned = process.owned;
  if (const pid_t child = process.child; child > 0) AwaitChildStop(child);
  if (owned) GiveBack();
  SetDefault(sig);
  Unblock(sig);
  raise(sig);  // stops here until SIGCONT
  // No previous action is asked for here, as that would be SIG_DFL; process.previous must keep the
  // action from before construction for the destructor.
  Install(sig, OnSuspend, nullptr);
  ContinueChild();  // whatever stopped it after the continue reached it
  if (owned) TakeBack();
  Wake(kWakeRepaint);
  errno = savedErrno;
}

void OnContinue(int) {
  const int savedErrno = errno;
  ContinueChild();
  Wake(kWakeRepaint);
  errno = savedErrno;
}

void OnResize(int) {
  const int savedErrno = errno;
  Wake(kWakeResize);
  errno = savedErrno;
}

void Install(int sig, void (*handler)(int), struct sigaction* previous) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  // Handlers mask each other's signals, so none sees the terminal half given back. A SIGCONT still
  // resumes a stopped process, but OnContinue waits until OnSuspend returns.
  for (int other : kHandledSignals) sigaddset(&action.sa_mask, other);
  sigaction(sig, &action, previous);
}

void (*HandlerOf(int sig))(int) {
  switch (sig) {
    case SIGTSTP: return OnSuspend;
    case SIGCONT: return OnContinue;
    case SIGWINCH: return OnResize;
    default: return OnEndSignal;
  }
}

}  // namespace

TerminalSignals::TerminalSignals(int wakeFd, HeldStderr& heldStderr) {
  Blocked blocked;
  process.wakeFd = wakeFd;
  process.heldStderr = &heldStderr;
  process.owned = 0;
  for (std::size_t i = 0; i < kHandledSignals.size(); ++i)
    Install(kHandledSignals[i], HandlerOf(kHandledSignals[i]), &process.previous[i]);
  process.installed = 1;
}

TerminalSignals::~TerminalSignals() {
  Blocked blocked;
  for (std::size_t i = 0; i < kHandledSignals.size(); ++i)
    sigaction(kHandledSignals[i], &process.previous[i], nullptr);
  process.owned = 0;
  process.installed = 0;
  process.wakeFd = -1;
  process.heldStderr = nullptr;
}

bool TerminalSignals::InUse() { return process.installed; }

void TerminalSignals::SetTerminal(int fd, const termios& shellModes, const termios& programModes) {
  Blocked blocked;
  process.fd = fd;
  process.shellModes = shellModes;
  process.programModes = programModes;
}

void TerminalSignals::SetSequences(std::string_view leave, std::string_view enter, std::string_view hideCursor,
                                   std::string_view showCursor) {
  Blocked blocked;
  process.leave.Set(leave);
  process.enter.Set(enter);
  process.hideCursor.Set(hideCursor);
  process.showCursor.Set(showCursor);
}

void TerminalSignals::SetPrintoutInHand(std::string_view bytes, std::string_view path) {
  Blocked blocked;
  // The path needs room for its terminator, so 4095 bytes is the longest accepted; a longer one
  // leaves no printout in hand. The path is copied, the bytes are only pointed to.
  const bool fits = !bytes.empty() && path.size() < sizeof process.printoutPath;
  process.printout = fits ? bytes.data() : nullptr;
  process.printoutLength = fits ? bytes.size() : 0;
  if (fits) {
    std::memcpy(process.printoutPath, path.data(), path.size());
    process.printoutPath[path.size()] = '\0';
  }
}

void TerminalSignals::SetCommandChild(pid_t child) { process.child = child; }

void TerminalSignals::SetOwned(bool owned) { process.owned = owned; }

void TerminalSignals::SetCursorHidden(bool hidden) { process.cursorHidden = hidden; }

TerminalSignals::Blocked::Blocked() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : kHandledSignals) sigaddset(&set, sig);
  sigprocmask(SIG_BLOCK, &set, &previous_);
}

// Restores the saved mask instead of unblocking, so an inner Blocked leaves the signals blocked
// for an outer one.
TerminalSignals::Blocked::~Blocked() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }

}  // namespace talvo::ui
