#include "ui/terminal/printer.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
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

// 0 when every byte was written, else the errno.
int WriteAll(int fd, std::string_view bytes) {
  for (std::size_t done = 0; done < bytes.size();) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return EIO;
    done += std::size_t(n);
  }
  return 0;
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
  int inputError = 0;      // errno of writing the input (EPIPE: not all of it read)
  std::string output, errors;
};

// `/bin/sh -c command` with `input` on its standard input and its standard
// output and error kept apart from the terminal, which the program still owns.
ShellRun RunShell(const std::string& command, std::string_view input) {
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
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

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
  {
    PipeSignalIgnored ignored;
    run.inputError = WriteAll(writeEnd.Get(), input);
    writeEnd.Close();
  }
  while (waitpid(pid, &run.status, 0) < 0)
    if (errno != EINTR) {
      run.startError = "cannot wait for the command: " + Reason(errno);
      return run;
    }
  run.output = ReadBack(output.Get());
  run.errors = ReadBack(errors.Get());
  return run;
}

// Empty when the command took the whole printout and succeeded; else what
// went wrong, with the first line the command wrote to its standard error.
std::string RunPrinterCommand(const std::string& command, std::string_view bytes) {
  const ShellRun run = RunShell(command, bytes);
  if (!run.startError.empty()) return run.startError;
  std::string failure;
  const std::string name = "the printer command \"" + command + "\"";
  if (WIFSIGNALED(run.status))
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
std::string WriteToPath(const std::string& path, std::string_view bytes, bool device, const std::string& what) {
  const int flags = device ? O_WRONLY | O_NOCTTY | O_CLOEXEC : O_WRONLY | O_CREAT | O_APPEND | O_NOCTTY | O_CLOEXEC;
  Descriptor fd(open(path.c_str(), flags, 0666));
  if (!fd.Valid()) return "cannot open " + what + ": " + Reason(errno);
  int error = WriteAll(fd.Get(), bytes);
  if (const int closeError = fd.Close(); error == 0) error = closeError;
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

bool SystemHasDefaultPrinter(const std::string& lpstatCommand) {
  const ShellRun run = RunShell(lpstatCommand, {});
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

PrintoutResult DeliverPrintout(const PrinterDestination& destination, std::string_view printout,
                               const std::string& fallbackFile) {
  using Kind = PrinterDestination::Kind;
  const std::string bytes = PrintoutBytesFor(destination.kind, printout);
  PrintoutResult result;
  switch (destination.kind) {
    case Kind::Command:
      result.failure = RunPrinterCommand(destination.target, bytes);
      break;
    case Kind::Device:
      result.failure = WriteToPath(destination.target, bytes, true, "the printer device " + destination.target);
      break;
    case Kind::File:
      result.failure = WriteToPath(destination.target, bytes, false, "the printer file " + destination.target);
      break;
  }
  if (result.Delivered()) return result;

  const std::string fallback = AbsolutePath(fallbackFile);
  // Writing the same file again would fail the same way.
  if (destination.kind == Kind::File && SameFile(destination.target, fallbackFile)) {
    result.saveFailure = fallback + ", where a printout is saved when printing fails, is the file that failed";
    return result;
  }
  result.saveFailure = WriteToPath(fallbackFile, PrintoutBytesFor(Kind::File, printout), false, fallback);
  if (result.saveFailure.empty()) result.savedTo = fallback;
  return result;
}

}  // namespace talvo::ui
