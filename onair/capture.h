// TALVO_CAPTURE: a command run through /bin/sh for one broadcast, from its
// start to its end, with the broadcast in its environment.  One at a time.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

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
      : command_(std::move(command)), grace_(grace) {}
  ~CaptureRunner();
  CaptureRunner(const CaptureRunner&) = delete;
  CaptureRunner& operator=(const CaptureRunner&) = delete;

  // False with the reason when one still runs or the command cannot start.
  bool Start(const CaptureJob& job, std::string& message);
  // Ends the running capture (its whole process group): SIGTERM, then
  // SIGKILL after the grace time.  The message says how it ended.
  void Stop(std::string& message);
  // Whether the capture still runs; one that ended by itself is reaped here.
  bool Running();
  const std::string& Label() const { return label_; }
  pid_t Pid() const { return pid_; }

 private:
  std::string command_;
  std::chrono::milliseconds grace_;
  pid_t pid_ = -1;
  std::string label_;
};

}  // namespace talvo::onair
