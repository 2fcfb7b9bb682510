/*
 * Runs one shell command at a time as a child process in its own process group, and ends it again.
 * Start forks and records the child's pid and label; Running reaps the child without blocking and
 * sets pid_ back to -1; Stop signals the whole group. Start and Stop both ask Running first, so
 * pid_ is either -1 or a child not yet reaped, whose number the kernel cannot give to another
 * process.
 */
#include "onair/capture.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace talvo::onair {

namespace {

// Waits for the child to end, at most `limit`, without polling: a pidfd
// becomes readable when the process ends.
bool AwaitExit(pid_t pid, std::chrono::milliseconds limit) {
  const int fd = int(syscall(SYS_pidfd_open, pid, 0));
  if (fd >= 0) {
    pollfd p{fd, POLLIN, 0};
    while (poll(&p, 1, int(limit.count())) < 0 && errno == EINTR) {
    }
    close(fd);
  }
  int status = 0;
  return waitpid(pid, &status, WNOHANG) == pid;
}

}  // namespace

CaptureRunner::~CaptureRunner() {
  std::string ignored;
  Stop(ignored);
}

bool CaptureRunner::Running() {
  if (pid_ < 0) return false;
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) == pid_) {
    pid_ = -1;
    return false;
  }
  return true;
}

bool CaptureRunner::Start(const CaptureJob& job, std::string& message) {
  if (Running()) {
    message = "capture of " + job.label + " refused: the capture of " + label_ + " still runs";
    return false;
  }
  // Everything the child needs is made before the fork.
  std::vector<std::string> assignments;
  for (const auto& [name, value] : job.environment) assignments.push_back(name + "=" + value);
  const int log = open(job.logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (log < 0) {
    message = "capture of " + job.label + " not started: cannot open " + job.logFile + ": " + std::strerror(errno);
    return false;
  }
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0) {
    close(log);
    message = "capture of " + job.label + " not started: " + std::strerror(errno);
    return false;
  }
  if (pid == 0) {
    setpgid(0, 0);  // its own group, so that ending it ends what it started
    // Should talvo be ended by a signal, the capture is not left running.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // A parent that died before prctl took effect sends no signal, so the child looks whether it
    // still has the same parent; otherwise it would run on alone.
    if (getppid() != parent) _exit(127);
    // The signal mask and ignored signals outlast exec, so the command would otherwise start with
    // whatever talvo had blocked or ignored.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGTSTP, SIGWINCH, SIGCONT, SIGPIPE}) signal(s, SIG_DFL);
    const int null = open("/dev/null", O_RDONLY);
    dup2(null, STDIN_FILENO);
    dup2(log, STDOUT_FILENO);
    dup2(log, STDERR_FILENO);
    for (std::string& a : assignments) putenv(a.data());
    execl("/bin/sh", "sh", "-c", command_.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(log);
  // Set in parent and child alike, whichever runs first, so that kill(-pid_) finds the group even
  // right after Start.
  setpgid(pid, pid);
  pid_ = pid;
  label_ = job.label;
  message = "capture of " + job.label + " started";
  return true;
}

void CaptureRunner::Stop(std::string& message) {
  if (!Running()) {
    message = label_.empty() ? "" : "capture of " + label_ + " had ended";
    return;
  }
  kill(-pid_, SIGTERM);
  if (AwaitExit(pid_, grace_)) {
    message = "capture of " + label_ + " ended";
  } else {
    kill(-pid_, SIGKILL);
    AwaitExit(pid_, std::chrono::seconds(1));
    // Rounds to tenths of a second: 3000 ms gives 30 and prints "3", 2550 ms gives 26 and prints
    // "2.6".
    const long tenths = long((grace_.count() + 50) / 100);
    message = "capture of " + label_ + " killed: it did not end within " + std::to_string(tenths / 10) +
              (tenths % 10 ? "." + std::to_string(tenths % 10) : "") + " s of SIGTERM";
  }
  pid_ = -1;
}

}  // namespace talvo::onair
