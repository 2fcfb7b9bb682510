// TALVO_CAPTURE: a command run through /bin/sh for one broadcast, from its
// start to its end, with the broadcast in its environment.  One at a time,
// each in a process group of its own that never outlives the program.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "onair/process_group.h"

namespace talvo::onair {

struct CaptureJob {
  std::string label;  // for messages: "10:30Z Cape Naval SFC ANAL"
  std::vector<std::pair<std::string, std::string>> environment;  // added to the program's
  std::string logFile;  // the command's output and errors go here
};

class CaptureRunner {
 public:
  // A capture that does not end within `grace` of SIGTERM gets SIGKILL.
  explicit CaptureRunner(std::string command, std::chrono::milliseconds grace = std::chrono::seconds(3))
      : command_(std::move(command)), group_(grace) {}
  ~CaptureRunner();
  CaptureRunner(const CaptureRunner&) = delete;
  CaptureRunner& operator=(const CaptureRunner&) = delete;

  // False with the reason when one still runs or the command cannot start.
  bool Start(const CaptureJob& job, std::string& message);
  // Ends the running capture and waits until its whole process group is
  // gone: SIGTERM, then SIGKILL after the grace time.  The message says how
  // it ended.
  void Stop(std::string& message);
  // Whether the capture still runs; one that ended by itself is collected here.
  bool Running();
  // Once, after a capture ended by itself: what it said, for the screen
  // ("capture of 10:30Z Cape Naval SFC ANAL failed: arecrod: not found (exit 127)").
  std::optional<std::string> TakeEndNotice();
  const std::string& Label() const { return label_; }
  pid_t Pid() const { return group_.Pid(); }

 private:
  std::string command_;
  ProcessGroup group_;
  std::string label_, logFile_;
  bool noticed_ = true;
};

}  // namespace talvo::onair
