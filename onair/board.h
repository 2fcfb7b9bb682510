// talvo now --watch: the broadcasts on the air and the next ones as a
// full-screen board on the program's console, refreshed at each minute.
#pragma once

#include <functional>
#include <string>

#include "context/program.h"
#include "onair/capture.h"
#include "onair/now_command.h"
#include "rig/rigctld.h"

namespace talvo::onair {

struct BoardServices {
  Clock clock;  // UTC; tests step it
  // Tunes the radio; the board shows what it says.
  std::function<rig::TuneResult(int64_t hz, const std::string& mode)> tune;
  std::string radio;  // the radio line until radioStatus has answered
  // Asks the radio connection how it is, once the board is first drawn.
  std::function<std::string()> radioStatus;
  CaptureRunner* capture = nullptr;  // none: TALVO_CAPTURE is not set
  bool tuneCaptures = false;  // TALVO_RIG is set: a capture tunes the radio first
};

// Runs the board until q or Esc; gives the exit status.
int RunBoard(Program& p, const schedule::Schedule& s, const NowOptions& options, BoardServices& services);

// The board with TALVO_RIG and TALVO_CAPTURE from the environment, its clock
// started at --at when given.
int RunBoardFromEnvironment(Program& p, const schedule::Schedule& s, const NowOptions& options, const Clock& clock);

}  // namespace talvo::onair
