#include "onair/process_group.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace talvo::onair {

namespace {

// Where the watchdog keeps the descriptors it needs, clear of the ones the
// command is given.
constexpr int kInput = 200, kOutput = 201, kErrors = 202, kControl = 203, kReport = 204;
constexpr int kMovedAbove = 300;
// After SIGKILL, no member should take longer than this to go.
constexpr long kAfterKillMs = 2000;

// The watchdog's report: the shell's pid at the start, then how it ended.
struct Report {
  int32_t status = -1;
  int32_t byItself = 0;
  int32_t killed = 0;
};

void CloseFrom(unsigned first, unsigned last) {
  if (syscall(SYS_close_range, first, last, 0) == 0) return;
  for (unsigned fd = first; fd <= last && fd < 65536; ++fd) close(int(fd));
}

long NowMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return long(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

bool WriteAll(int fd, const void* data, std::size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size) {
    const ssize_t n = write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= std::size_t(n);
  }
  return true;
}

bool ReadAll(int fd, void* data, std::size_t size) {
  char* p = static_cast<char*>(data);
  while (size) {
    const ssize_t n = read(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= std::size_t(n);
  }
  return true;
}

// The signals whose handlers or dispositions the program may have changed.
constexpr int kReset[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGTTIN, SIGTTOU,
                          SIGWINCH, SIGCONT, SIGPIPE, SIGCHLD, SIGUSR1, SIGUSR2, SIGALRM};

// Signals stay blocked until the dispositions are the default ones, so that
// an end asked at once is not lost to one of ours.
[[noreturn]] void RunShell(const char* command, char** envp) {
  for (int s : kReset) signal(s, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  setpgid(0, 0);
  prctl(PR_SET_PDEATHSIG, SIGKILL);  // the watchdog gone (killed itself), so is the shell
  dup2(kInput, STDIN_FILENO);
  dup2(kOutput, STDOUT_FILENO);
  dup2(kErrors, STDERR_FILENO);
  CloseFrom(3, ~0U);
  const char* argv[] = {"sh", "-c", command, nullptr};
  execve("/bin/sh", const_cast<char**>(argv), envp);
  _exit(127);
}

// The watchdog: the parent of the shell and the subreaper of all it starts,
// outside the command's group so that the group's signals miss it.  Every
// signal stays blocked in it (as the fork left it): the program's handlers
// never run here, and it ends only when it has ended the group.  Only
// async-signal-safe calls: the program may have had other threads.
[[noreturn]] void RunWatchdog(const char* command, char** envp, long graceMs) {
  signal(SIGCHLD, SIG_DFL);  // not ignored, or the children could not be waited for
  setpgid(0, 0);
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  sigset_t child;
  sigemptyset(&child);
  sigaddset(&child, SIGCHLD);
  const int children = signalfd(-1, &child, SFD_CLOEXEC | SFD_NONBLOCK);
  const pid_t shell = fork();
  if (shell == 0) RunShell(command, envp);
  int32_t pid = shell;
  WriteAll(kReport, &pid, sizeof pid);
  if (shell < 0) _exit(1);
  setpgid(shell, shell);
  close(kInput);
  close(kOutput);
  close(kErrors);

  Report report;
  bool shellDone = false, asked = false, ending = false;
  long deadline = -1;
  const auto reap = [&] {
    int status = 0;
    for (pid_t p; (p = waitpid(-1, &status, WNOHANG)) > 0;)
      if (p == shell) {
        shellDone = true;
        report.status = status;
        if (!asked) report.byItself = 1;
      }
  };
  const auto groupGone = [&] { return kill(-shell, 0) != 0 && errno == ESRCH; };
  for (;;) {
    reap();
    if (shellDone && groupGone()) break;
    if (!ending && (asked || shellDone)) {
      ending = true;
      kill(-shell, SIGTERM);
      kill(-shell, SIGCONT);  // a stopped member would never see the SIGTERM
      deadline = NowMs() + graceMs;
    }
    if (ending && NowMs() >= deadline) {
      if (report.killed) break;  // what is left lies beyond our reach (a stuck device)
      if (kill(-shell, SIGKILL) != 0 && errno == ESRCH) {
        if (shellDone) break;
      } else {
        report.killed = 1;
      }
      deadline = NowMs() + kAfterKillMs;
    }
    pollfd wait[2] = {{children, POLLIN, 0}, {asked ? -1 : kControl, POLLIN, 0}};
    const int n = poll(wait, 2, ending ? int(deadline - NowMs() > 0 ? deadline - NowMs() : 0) : -1);
    if (n < 0 && errno != EINTR) break;
    if (wait[0].revents) {
      signalfd_siginfo info;
      while (read(children, &info, sizeof info) > 0) {
      }
    }
    if (wait[1].revents) {
      char byte;
      if (read(kControl, &byte, 1) <= 0) asked = true;  // asked, or the program died
    }
  }
  WriteAll(kReport, &report, sizeof report);
  _exit(0);
}

}  // namespace

std::string GroupEnd::Text() const {
  if (status < 0) return "ended";
  if (WIFEXITED(status)) return "exit " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
  return "ended";
}

ProcessGroup::~ProcessGroup() {
  if (watchdog_ > 0) End();
}

bool ProcessGroup::Start(const GroupCommand& command, std::string& error) {
  if (Running()) {
    error = "a command still runs";
    return false;
  }
  ended_ = {};
  // Everything the children need is made before the fork.
  std::vector<std::string> assignments;
  for (const auto& [name, value] : command.environment) assignments.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (char** e = environ; *e; ++e) {
    const char* eq = std::strchr(*e, '=');
    const std::size_t length = eq ? std::size_t(eq - *e) + 1 : std::strlen(*e);
    bool replaced = false;
    for (const std::string& a : assignments) replaced = replaced || a.compare(0, length, *e, length) == 0;
    if (!replaced) envp.push_back(*e);
  }
  for (std::string& a : assignments) envp.push_back(a.data());
  envp.push_back(nullptr);

  const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
  int control[2], report[2];
  if (null < 0 || pipe2(control, O_CLOEXEC) != 0) {
    error = std::string("cannot start it: ") + std::strerror(errno);
    if (null >= 0) close(null);
    return false;
  }
  if (pipe2(report, O_CLOEXEC) != 0) {
    error = std::string("cannot start it: ") + std::strerror(errno);
    close(null), close(control[0]), close(control[1]);
    return false;
  }
  const int in = command.input >= 0 ? command.input : null, out = command.output >= 0 ? command.output : null,
            err = command.errors >= 0 ? command.errors : null;
  // No handler of ours may run in the watchdog before it has set its own.
  sigset_t all, previous;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &previous);
  const pid_t pid = fork();
  if (pid == 0) {
    const int from[] = {in, out, err, control[0], report[1]};
    const int to[] = {kInput, kOutput, kErrors, kControl, kReport};
    // Up first, then into place: no source is overwritten before it is copied.
    int moved[5];
    for (int i = 0; i < 5; ++i)
      if ((moved[i] = fcntl(from[i], F_DUPFD, kMovedAbove)) < 0) _exit(1);
    for (int i = 0; i < 5; ++i) dup2(moved[i], to[i]);
    CloseFrom(3, kInput - 1);
    CloseFrom(kReport + 1, ~0U);
    RunWatchdog(command.command.c_str(), envp.data(), long(grace_.count()));
  }
  const int forkErrno = errno;
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  close(null);
  close(control[0]);
  close(report[1]);
  if (pid < 0) {
    close(control[1]);
    close(report[0]);
    error = std::string("cannot start it: ") + std::strerror(forkErrno);
    return false;
  }
  int32_t shell = -1;
  if (!ReadAll(report[0], &shell, sizeof shell) || shell < 0) {
    close(control[1]);
    close(report[0]);
    waitpid(pid, nullptr, 0);
    error = "cannot start it: no process for the shell";
    return false;
  }
  watchdog_ = pid;
  shell_ = shell;
  control_ = control[1];
  result_ = report[0];
  watchdogFd_ = int(syscall(SYS_pidfd_open, pid, 0));
  return true;
}

void ProcessGroup::Collect() {
  Report report;
  if (ReadAll(result_, &report, sizeof report)) {
    ended_.status = report.status;
    ended_.byItself = report.byItself;
    ended_.killed = report.killed;
  }
  if (control_ >= 0) close(control_);
  close(result_);
  if (watchdogFd_ >= 0) close(watchdogFd_);
  control_ = result_ = watchdogFd_ = -1;
  watchdog_ = shell_ = -1;
}

bool ProcessGroup::Running() {
  if (watchdog_ < 0) return false;
  if (waitpid(watchdog_, nullptr, WNOHANG) != watchdog_) return true;
  Collect();
  return false;
}

GroupEnd ProcessGroup::End() {
  if (watchdog_ < 0) return ended_;
  close(control_);
  control_ = -1;
  // The watchdog ends the group within the grace time and the time after
  // SIGKILL; it is waited for no longer than that.
  if (watchdogFd_ >= 0) {
    pollfd p{watchdogFd_, POLLIN, 0};
    const long limit = long(grace_.count()) + kAfterKillMs + 1000;
    const long until = NowMs() + limit;
    for (long left = limit; left > 0; left = until - NowMs())
      if (poll(&p, 1, int(left)) >= 0 || errno != EINTR) break;
  }
  if (waitpid(watchdog_, nullptr, WNOHANG) != watchdog_) {
    // A watchdog that does not end is ended with what it keeps.
    kill(-shell_, SIGKILL);
    kill(watchdog_, SIGKILL);
    waitpid(watchdog_, nullptr, 0);
  }
  Collect();
  return ended_;
}

}  // namespace talvo::onair
