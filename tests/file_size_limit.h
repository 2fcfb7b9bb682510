// A command run as on a disk that is full after `bytes`: the file size limit
// makes every write past it fail (EFBIG), as ENOSPC would, for the command
// and its children.
#pragma once

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace talvo::testing {

// The command's exit status through /bin/sh; -1 when it did not exit.
inline int RunWithFileSizeLimit(const std::string& command, rlim_t bytes) {
  const pid_t child = fork();
  if (child == 0) {
    // Ignored, the signal leaves the write to fail with EFBIG instead of
    // ending the process; exec keeps it ignored.
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{bytes, bytes};
    setrlimit(RLIMIT_FSIZE, &limit);
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace talvo::testing
