// The signal path of the terminal backend.  SIGINT, SIGTERM and SIGHUP give
// the terminal back and end the process with the signal (exit status 128 + n);
// a printout in hand is saved first (see SetPrintoutInHand);
// SIGTSTP gives it back, stops, and takes it again on resume; SIGWINCH and
// SIGCONT wake the program through its wake pipe ('W' size changed, 'R' repaint).
//
// A signal handler can reach nothing but process-wide state, so what it needs
// is kept in one record inside signals.cpp, written only while these
// signals are blocked and read only with async-signal-safe calls.  Hence one
// TerminalSignals at a time.
#pragma once

#include <termios.h>

#include <string_view>

#include "ui/terminal/stderr.h"

namespace talvo::ui {

inline constexpr char kWakeResize = 'W';
inline constexpr char kWakeRepaint = 'R';

class TerminalSignals {
 public:
  // Installs the handlers.
  TerminalSignals(int wakeFd, HeldStderr& heldStderr);
  // Puts the previous handlers back.
  ~TerminalSignals();
  TerminalSignals(const TerminalSignals&) = delete;
  TerminalSignals& operator=(const TerminalSignals&) = delete;

  static bool InUse();

  // How to give the terminal back and take it again: its modes for the shell
  // and for the program, and the bytes that leave and enter full-screen mode.
  void SetTerminal(int fd, const termios& shellModes, const termios& programModes);
  void SetSequences(std::string_view leave, std::string_view enter, std::string_view hideCursor,
                    std::string_view showCursor);
  // Whether the program owns the screen now, so the signal path must give it back.
  void SetOwned(bool owned);
  void SetCursorHidden(bool hidden);

  // A printout being handed over, which an end signal saves in the file at
  // `path` before the process ends; empty bytes: none.  The bytes must live
  // until this is called again.
  void SetPrintoutInHand(std::string_view bytes, std::string_view path);

  // The command running in the program's stead (0: none).  Ctrl-Z stops
  // the program only once the command has stopped too (two seconds at most),
  // so that the shell, seeing the program stopped, continues both; whenever
  // the program is continued, so is the command.
  void SetCommandChild(pid_t child);

  // The handled signals stay blocked while one of these lives.
  class Blocked {
   public:
    Blocked();
    ~Blocked();
    Blocked(const Blocked&) = delete;
    Blocked& operator=(const Blocked&) = delete;

   private:
    sigset_t previous_;
  };
};

}  // namespace talvo::ui
