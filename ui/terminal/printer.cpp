#include "ui/terminal/printer.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>

#include "ui/cp437.h"

extern char** environ;

namespace talvo::ui {

namespace {

std::string Reason(int error) { return std::strerror(error); }

// An open file descriptor, closed when it goes.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() { Close(); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return fd_; }
  bool Valid() const { return fd_ >= 0; }
  // 0, or the errno of a failed close.
  int Close() {
    int error = 0;
    if (fd_ >= 0 && close(fd_) != 0) error = errno;
    fd_ = -1;
    return error;
  }

 private:
  int fd_;
};

// The time an outside party may take without taking a byte or answering.
// Every byte it takes, and every wait that ends in time, starts it afresh.
class NoProgressLimit {
 public:
  explicit NoProgressLimit(std::chrono::milliseconds limit) : limit_(limit) { Progress(); }
  void Progress() { last_ = Clock::now(); }
  // Waits until fd reports one of `events` (or an error or hang-up), as poll
  // does; false when the limit passed first.
  bool Wait(int fd, short events) {
    for (;;) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(last_ + limit_ - Clock::now());
      if (left.count() <= 0) return false;
      pollfd watched{fd, events, 0};
      const int n = poll(&watched, 1, int(std::min<long long>(left.count(), 1000 * 60 * 60)));
      if (n > 0) return true;
      if (n < 0 && errno != EINTR) return true;  // the next call on fd says what is wrong
    }
  }

 private:
  using Clock = std::chrono::steady_clock;
  std::chrono::milliseconds limit_;
  Clock::time_point last_;
};

// The errno a time-out is reported as.
constexpr int kTimedOut = ETIMEDOUT;

// 0 when every byte was written to the non-blocking fd, else the errno
// (kTimedOut: the limit passed with no byte taken).
int WriteAll(int fd, std::string_view bytes, NoProgressLimit& limit) {
  for (std::size_t done = 0; done < bytes.size();) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!limit.Wait(fd, POLLOUT)) return kTimedOut;
      continue;
    }
    if (n < 0) return errno;
    if (n == 0) return EIO;
    done += std::size_t(n);
    limit.Progress();
  }
  return 0;
}

// Opens path for writing without blocking.  A FIFO that nobody reads yet is
// waited for, within the limit, until a reader opens it (inotify tells of
// every open, so nothing is polled on a timer); -1 with errno as open sets
// it, kTimedOut when no reader came.
int OpenWithoutBlocking(const std::string& path, int flags, NoProgressLimit& limit) {
  const int fd = open(path.c_str(), flags | O_NONBLOCK, 0666);
  if (fd >= 0 || errno != ENXIO) return fd;
  struct stat status {};
  if (stat(path.c_str(), &status) != 0 || !S_ISFIFO(status.st_mode)) return errno = ENXIO, -1;
  Descriptor opens(inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
  if (!opens.Valid() || inotify_add_watch(opens.Get(), path.c_str(), IN_OPEN) < 0) return errno = ENXIO, -1;
  for (;;) {
    // Tried again after the watch is in place, so a reader that came meanwhile counts.
    const int again = open(path.c_str(), flags | O_NONBLOCK, 0666);
    if (again >= 0 || errno != ENXIO) return again;
    if (!limit.Wait(opens.Get(), POLLIN)) return errno = kTimedOut, -1;
    char events[4096];
    while (read(opens.Get(), events, sizeof events) > 0) {
    }
  }
}

std::string Seconds(std::chrono::milliseconds limit) {
  const long long ms = limit.count();
  std::string text = std::to_string(ms / 1000);
  if (ms % 1000 != 0) {
    std::string fraction = std::to_string(1000 + ms % 1000).substr(1);
    fraction.erase(fraction.find_last_not_of('0') + 1);
    text += "." + fraction;
  }
  return text + " s";
}

std::string ReadBack(int fd) {
  std::string text;
  char buffer[4096];
  for (off_t at = 0;;) {
    ssize_t n = pread(fd, buffer, sizeof buffer, at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return text;
    text.append(buffer, std::size_t(n));
    at += n;
  }
}

std::string FirstLine(const std::string& text) {
  std::size_t start = text.find_first_not_of(" \t\r\n");
  if (start == std::string::npos) return {};
  return text.substr(start, text.find_first_of("\r\n", start) - start);
}

// SIGPIPE ignored for as long as it lives: a command that stops reading
// must not end the program.
class PipeSignalIgnored {
 public:
  PipeSignalIgnored() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &previous_);
  }
  ~PipeSignalIgnored() { sigaction(SIGPIPE, &previous_, nullptr); }

 private:
  struct sigaction previous_ {};
};

struct ShellRun {
  std::string startError;  // set when the shell could not be started
  int status = 0;          // as waitpid gives it
  int inputError = 0;      // errno of writing the input (EPIPE: not all of it read; kTimedOut: none taken in time)
  bool endedLate = false;  // it did not end within the limit after its input and was ended
  std::string output, errors;
};

// Ends the command's whole process group: SIGTERM, and SIGKILL for what is
// left a second later.  Gives the status of its shell.
int EndCommand(pid_t pid, int pidfd) {
  kill(-pid, SIGTERM);
  NoProgressLimit grace(std::chrono::seconds(1));
  int status = 0;
  if (pidfd < 0 || !grace.Wait(pidfd, POLLIN)) kill(-pid, SIGKILL);
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  kill(-pid, SIGKILL);  // anything it left behind
  return status;
}

// `/bin/sh -c command` with `input` on its standard input and its standard
// output and error kept apart from the terminal, which the program still owns.
// The command runs in a process group of its own, so that it can be ended
// whole when it takes no input or does not end within the limit.
ShellRun RunShell(const std::string& command, std::string_view input, std::chrono::milliseconds timeLimit) {
  ShellRun run;
  int pipeEnds[2];
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
    run.startError = "cannot make a pipe: " + Reason(errno);
    return run;
  }
  Descriptor readEnd(pipeEnds[0]), writeEnd(pipeEnds[1]);
  Descriptor output(memfd_create("talvo-printer-output", MFD_CLOEXEC));
  Descriptor errors(memfd_create("talvo-printer-errors", MFD_CLOEXEC));
  if (!output.Valid() || !errors.Valid()) {
    run.startError = "cannot make a file for the command's output: " + Reason(errno);
    return run;
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, readEnd.Get(), STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, output.Get(), STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, errors.Get(), STDERR_FILENO);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  for (int signal : {SIGPIPE, SIGINT, SIGQUIT, SIGTSTP}) sigaddset(&defaults, signal);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);

  std::string shell = "sh", dashC = "-c", line = command;
  char* argv[] = {shell.data(), dashC.data(), line.data(), nullptr};
  pid_t pid = -1;
  const int spawnError = posix_spawn(&pid, "/bin/sh", &actions, &attributes, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (spawnError != 0) {
    run.startError = "cannot start /bin/sh: " + Reason(spawnError);
    return run;
  }

  readEnd.Close();
  // Readable once the shell has ended (the header's declaration lacks C linkage in C++).
  Descriptor exited(int(syscall(SYS_pidfd_open, pid, 0)));
  NoProgressLimit limit(timeLimit);
  {
    PipeSignalIgnored ignored;
    fcntl(writeEnd.Get(), F_SETFL, fcntl(writeEnd.Get(), F_GETFL) | O_NONBLOCK);
    run.inputError = WriteAll(writeEnd.Get(), input, limit);
    writeEnd.Close();
  }
  if (run.inputError == kTimedOut) {
    run.status = EndCommand(pid, exited.Get());
  } else if (exited.Valid()) {
    limit.Progress();
    if (limit.Wait(exited.Get(), POLLIN)) {
      while (waitpid(pid, &run.status, 0) < 0 && errno == EINTR) {
      }
    } else {
      run.endedLate = true;
      run.status = EndCommand(pid, exited.Get());
    }
  } else {
    // Without a process descriptor to wait on (an old kernel) the wait has no limit.
    while (waitpid(pid, &run.status, 0) < 0)
      if (errno != EINTR) {
        run.startError = "cannot wait for the command: " + Reason(errno);
        return run;
      }
  }
  run.output = ReadBack(output.Get());
  run.errors = ReadBack(errors.Get());
  return run;
}

// Empty when the command took the whole printout and succeeded; else what
// went wrong, with the first line the command wrote to its standard error.
std::string RunPrinterCommand(const std::string& command, std::string_view bytes, std::chrono::milliseconds limit) {
  const ShellRun run = RunShell(command, bytes, limit);
  if (!run.startError.empty()) return run.startError;
  std::string failure;
  const std::string name = "the printer command \"" + command + "\"";
  if (run.inputError == kTimedOut)
    failure = name + " took no bytes for " + Seconds(limit) + " and was ended";
  else if (run.endedLate)
    failure = name + " did not end within " + Seconds(limit) + " after the printout and was ended";
  else if (WIFSIGNALED(run.status))
    failure = name + " was ended by signal " + std::to_string(WTERMSIG(run.status)) + " (" +
              strsignal(WTERMSIG(run.status)) + ")";
  else if (WIFEXITED(run.status) && WEXITSTATUS(run.status) != 0)
    failure = name + " failed with exit status " + std::to_string(WEXITSTATUS(run.status));
  else if (run.inputError == EPIPE)
    failure = name + " stopped reading before the end of the printout";
  else if (run.inputError != 0)
    failure = "cannot write to " + name + ": " + Reason(run.inputError);
  if (failure.empty()) return {};
  const std::string said = FirstLine(run.errors);
  return said.empty() ? failure : failure + ": " + said;
}

// Empty when every byte was written; else what failed, naming the file as
// `what` (a device is written to, a file appended to).
// A FIFO without a reader or a device that takes nothing (an offline
// printer) fails once the limit has passed without a byte taken.
std::string WriteToPath(const std::string& path, std::string_view bytes, bool device, const std::string& what,
                        std::chrono::milliseconds timeLimit) {
  const int flags = device ? O_WRONLY | O_NOCTTY | O_CLOEXEC : O_WRONLY | O_CREAT | O_APPEND | O_NOCTTY | O_CLOEXEC;
  NoProgressLimit limit(timeLimit);
  Descriptor fd(OpenWithoutBlocking(path, flags, limit));
  if (!fd.Valid() && errno == kTimedOut) return "cannot open " + what + ": nobody opened it for reading within " + Seconds(timeLimit);
  if (!fd.Valid()) return "cannot open " + what + ": " + Reason(errno);
  int error = WriteAll(fd.Get(), bytes, limit);
  if (const int closeError = fd.Close(); error == 0) error = closeError;
  if (error == kTimedOut) return "cannot write to " + what + ": it took no bytes for " + Seconds(timeLimit);
  if (error != 0) return "cannot write to " + what + ": " + Reason(error);
  return {};
}

bool SameFile(const std::string& a, const std::string& b) {
  std::error_code ignored;
  return std::filesystem::absolute(a, ignored).lexically_normal() ==
         std::filesystem::absolute(b, ignored).lexically_normal();
}

std::string AbsolutePath(const std::string& path) {
  std::error_code ignored;
  std::filesystem::path absolute = std::filesystem::absolute(path, ignored);
  return absolute.empty() ? path : absolute.lexically_normal().string();
}

}  // namespace

PrinterDestination ChooseDestination(const char* setting, const std::function<bool()>& hasDefaultPrinter) {
  const std::string value = setting ? setting : "";
  if (value.empty())
    return hasDefaultPrinter() ? PrinterDestination{PrinterDestination::Kind::Command, "lp"}
                               : PrinterDestination{PrinterDestination::Kind::File, kPrinterFallbackFile};
  if (value.front() == '|') return {PrinterDestination::Kind::Command, value.substr(1)};
  struct stat status {};
  if (stat(value.c_str(), &status) == 0 && S_ISCHR(status.st_mode)) return {PrinterDestination::Kind::Device, value};
  return {PrinterDestination::Kind::File, value};
}

std::optional<std::chrono::milliseconds> PrinterTimeLimit(const char* setting) {
  const std::string value = setting ? setting : "";
  if (value.empty()) return kDefaultPrinterTimeLimit;
  char* end = nullptr;
  errno = 0;
  const double seconds = std::strtod(value.c_str(), &end);
  if (errno != 0 || end == value.c_str() || *end != '\0' || !(seconds >= 0.1) || seconds > 3600) return std::nullopt;
  return std::chrono::milliseconds(int64_t(seconds * 1000 + 0.5));  // positive: a half rounds up
}

bool SystemHasDefaultPrinter(const std::string& lpstatCommand) {
  const ShellRun run = RunShell(lpstatCommand, {}, kDefaultPrinterTimeLimit);
  if (!run.startError.empty() || !WIFEXITED(run.status) || WEXITSTATUS(run.status) != 0) return false;
  return run.output.find("system default destination:") != std::string::npos;
}

std::string PrintoutBytesFor(PrinterDestination::Kind kind, std::string_view printout) {
  if (kind == PrinterDestination::Kind::Device) return std::string(printout);
  std::string utf8;
  utf8.reserve(printout.size());
  for (char c : printout) {
    if (c == '\r' || c == '\n' || c == '\f')
      utf8 += c;
    else
      utf8 += cp437::GlyphUtf8(static_cast<unsigned char>(c));
  }
  return utf8;
}

PrintoutResult SavePrintoutInstead(std::string failure, std::string_view printout, const std::string& fallbackFile) {
  PrintoutResult result;
  result.failure = std::move(failure);
  const std::string fallback = AbsolutePath(fallbackFile);
  result.saveFailure = WriteToPath(fallbackFile, PrintoutBytesFor(PrinterDestination::Kind::File, printout), false,
                                   fallback, kDefaultPrinterTimeLimit);
  if (result.saveFailure.empty()) result.savedTo = fallback;
  return result;
}

PrintoutResult DeliverPrintout(const PrinterDestination& destination, std::string_view printout,
                               const std::string& fallbackFile, std::chrono::milliseconds timeLimit) {
  using Kind = PrinterDestination::Kind;
  const std::string bytes = PrintoutBytesFor(destination.kind, printout);
  std::string failure;
  switch (destination.kind) {
    case Kind::Command:
      failure = RunPrinterCommand(destination.target, bytes, timeLimit);
      break;
    case Kind::Device:
      failure = WriteToPath(destination.target, bytes, true, "the printer device " + destination.target, timeLimit);
      break;
    case Kind::File:
      failure = WriteToPath(destination.target, bytes, false, "the printer file " + destination.target, timeLimit);
      break;
  }
  if (failure.empty()) return {};

  // Writing the same file again would fail the same way.
  if (destination.kind == Kind::File && SameFile(destination.target, fallbackFile)) {
    PrintoutResult result;
    result.failure = failure;
    result.saveFailure =
        AbsolutePath(fallbackFile) + ", where a printout is saved when printing fails, is the file that failed";
    return result;
  }
  return SavePrintoutInstead(failure, printout, fallbackFile);
}

}  // namespace talvo::ui
