/*
 * Runs one capture command at a time in a process group and words its outcome for the screen. A
 * start opens the log, hands it to the group and remembers the label and log path; the end is then
 * reported from the group's exit state and, when the command ended by itself, the last line of
 * that log. One flag, shared by stopping and polling, keeps an end from being announced twice.
 */
#include "onair/capture.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

namespace talvo::onair {

namespace {

// The last line the command wrote to its log, control characters shown as
// "?", at most a screen line.
std::string LastLogLine(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  in.seekg(0, std::ios::end);
  // A file that could not be opened gives -1 here, so a missing log and an empty one both yield no
  // text.
  const std::streamoff size = in.tellg();
  if (size <= 0) return "";
  // Reading at most the last 4096 bytes keeps this quick however long the log has grown.
  const std::streamoff from = size > 4096 ? size - 4096 : 0;
  in.seekg(from);
  std::string tail(std::size_t(size - from), '\0');
  in.read(tail.data(), std::streamsize(tail.size()));
  while (!tail.empty() && (tail.back() == '\n' || tail.back() == '\r')) tail.pop_back();
  std::string line = tail.substr(tail.find_last_of('\n') == std::string::npos ? 0 : tail.find_last_of('\n') + 1);
  for (char& c : line)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  return line.substr(0, 160);
}

}  // namespace

CaptureRunner::~CaptureRunner() {
  std::string ignored;
  Stop(ignored);
}

bool CaptureRunner::Running() { return group_.Running(); }

std::optional<std::string> CaptureRunner::TakeEndNotice() {
  // The flag starts out true, so a runner that has started nothing has no notice to give.
  if (noticed_ || group_.Running() || !group_.Ended().byItself) return std::nullopt;
  noticed_ = true;
  std::string said = LastLogLine(logFile_);
  // The shell's own "sh: 1: " says nothing the line needs.
  if (said.starts_with("sh: ")) {
    // Position 4 is just past "sh: ". In "sh: 1: arecrod: not found" the digits run up to the
    // colon at 5, so seven characters go and "arecrod: not found" stays; other text after "sh: "
    // is kept whole.
    const auto colon = said.find(": ", 4);
    if (colon != std::string::npos && said.find_first_not_of("0123456789", 4) == colon) said.erase(0, colon + 2);
  }
  const GroupEnd& end = group_.Ended();
  return "capture of " + label_ + (end.Failed() ? " failed" : " ended by itself") + (said.empty() ? "" : ": " + said) +
         " (" + end.Text() + ")";
}

bool CaptureRunner::Start(const CaptureJob& job, std::string& message) {
  if (Running()) {
    message = "capture of " + job.label + " refused: the capture of " + label_ + " still runs";
    return false;
  }
  const int log = open(job.logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (log < 0) {
    message = "capture of " + job.label + " not started: cannot open " + job.logFile + ": " + std::strerror(errno);
    return false;
  }
  std::string error;
  const bool started = group_.Start({command_, job.environment, -1, log, log}, error);
  // The group has been given the log by now, so this copy is closed whether or not the start
  // worked.
  close(log);
  if (!started) {
    message = "capture of " + job.label + " not started: " + error;
    return false;
  }
  // Set after a successful start, so a failed one leaves the previous capture's label and log in
  // place.
  label_ = job.label;
  logFile_ = job.logFile;
  noticed_ = false;
  message = "capture of " + job.label + " started";
  return true;
}

void CaptureRunner::Stop(std::string& message) {
  if (!Running()) {
    if (const auto notice = TakeEndNotice()) message = *notice;
    else message = label_.empty() ? "" : "capture of " + label_ + " had ended";
    return;
  }
  const GroupEnd end = group_.End();
  // The message below tells of this end, so no later notice should repeat it.
  noticed_ = true;
  if (!end.killed) {
    message = "capture of " + label_ + " ended";
    return;
  }
  // Rounds the grace time to tenths of a second: 3000 ms gives 30 and prints "3", 2500 ms gives 25
  // and prints "2.5".
  const long tenths = long((group_.Grace().count() + 50) / 100);
  message = "capture of " + label_ + " killed: it did not end within " + std::to_string(tenths / 10) +
            (tenths % 10 ? "." + std::to_string(tenths % 10) : "") + " s of SIGTERM";
}

}  // namespace talvo::onair
