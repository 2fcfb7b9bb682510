// The whole terminal for a program that draws its own picture there (the map
// viewer): keys read raw, the alternate screen with the cursor hidden, the
// sequences from terminfo, and the console's signal path, so the terminal is
// given back on Ctrl-C, SIGTERM and SIGHUP as on every return, given back
// while Ctrl-Z stops the program and taken again when it is continued.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace talvo::ui {

struct ScreenSize {
  int columns = 80, rows = 24;
  int widthPixels = 0, heightPixels = 0;  // 0 where the terminal does not say
};

// What ended a wait; more than one may have happened.
struct ScreenEvents {
  bool typed = false;    // bytes to read with ReadTyped
  bool resized = false;  // the size changed: draw again
  bool repaint = false;  // continued after a stop: the screen is blank, draw again
  bool other = false;    // the extra file descriptor is readable (or closed)
  bool timedOut = false;
};

class PictureScreen {
 public:
  // Takes the terminal; nullptr, with the reason in `error`, when standard
  // output is not a terminal, or neither standard input nor the controlling
  // terminal is one to read keys from, or terminfo cannot drive it.
  static std::unique_ptr<PictureScreen> Open(std::string& error);
  virtual ~PictureScreen() = default;  // gives the terminal back

  virtual ScreenSize Size() const = 0;
  // The terminal's colours (terminfo's "colors"), 0 without any.
  virtual int Colours() const = 0;
  // Black ink on white paper over the whole screen (bright white where the
  // terminal has 16 colours), the cursor at the top left.
  virtual std::string Paper() const = 0;
  virtual std::string MoveTo(int row, int column) const = 0;

  virtual void Write(std::string_view bytes) = 0;
  // Sleeps until something of ScreenEvents happens: a key typed, a resize,
  // a resume, `otherFd` (when not -1) readable, or `timeout` over (when given),
  // or a signal is caught (SIGINT, SIGTERM and SIGHUP are let in meanwhile
  // even when the caller blocks them).
  virtual ScreenEvents Wait(std::optional<std::chrono::milliseconds> timeout = std::nullopt, int otherFd = -1) = 0;
  // The bytes typed so far, "" when none are waiting.
  virtual std::string ReadTyped() = 0;
  // Where the keys are read from, for a wait elsewhere (a sound server's) to
  // end when one is typed.
  virtual int KeyFd() const = 0;
};

}  // namespace talvo::ui
