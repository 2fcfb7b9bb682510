// A shell command in a process group of its own, kept by a watchdog process
// so that the group never outlives us: ended (SIGTERM, SIGKILL after the
// grace time) when asked, when the shell itself ends while members of its
// group live on, and when this process dies by any signal, SIGKILL included.
// It has ended only when no member of the group is left.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace talvo::onair {

struct GroupCommand {
  std::string command;  // run through /bin/sh -c
  std::vector<std::pair<std::string, std::string>> environment;  // added to the program's
  int input = -1, output = -1, errors = -1;  // the command's 0, 1, 2; -1: /dev/null
};

// How a group ended.
struct GroupEnd {
  bool byItself = false;  // the shell ended before it was asked to
  bool killed = false;    // SIGKILL was needed
  bool Failed() const { return status != 0; }
  int status = -1;        // the shell's wait status, -1 when unknown
  std::string Text() const;  // "exit 127", "signal 9"
};

class ProcessGroup {
 public:
  explicit ProcessGroup(std::chrono::milliseconds grace = std::chrono::seconds(3)) : grace_(grace) {}
  ~ProcessGroup();
  ProcessGroup(const ProcessGroup&) = delete;
  ProcessGroup& operator=(const ProcessGroup&) = delete;

  // False with the reason when one runs already or it cannot start.  The
  // descriptors given are the command's; the caller still closes its own.
  bool Start(const GroupCommand& command, std::string& error);
  // Whether the group still has a member; the end is collected here.
  bool Running();
  // Ends the group and waits until no member is left.
  GroupEnd End();
  // How the last group ended (valid once Running() gave false).
  const GroupEnd& Ended() const { return ended_; }
  // The shell's process id, which is the group's; -1 when none runs.
  pid_t Pid() const { return shell_; }
  // Readable once the whole group is gone (for poll); -1 when none runs.
  int EndFd() const { return watchdogFd_; }
  std::chrono::milliseconds Grace() const { return grace_; }

 private:
  void Collect();

  std::chrono::milliseconds grace_;
  pid_t watchdog_ = -1, shell_ = -1;
  int watchdogFd_ = -1;  // pidfd of the watchdog
  int control_ = -1;     // closed: end the group
  int result_ = -1;      // the watchdog's report
  GroupEnd ended_;
};

}  // namespace talvo::onair
