// The console: the platform services every screen is written against.  Two
// backends implement it, the terminal (ui/terminal/console.h) and memory
// (ui/memory_console.h); the program never knows which one it runs on.
//
// Rows and columns are 1-based.  Texts are code page 437 bytes.  A key is the
// empty text (none), one character, or NUL + scan code for an extended key.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/palette.h"
#include "ui/pc_video.h"

namespace talvo::ui {

// The PC timer: 1,193,182 / 65,536 ticks per second, about 18.2.
inline constexpr double kTicksPerSecond = 1193182.0 / 65536.0;
inline constexpr std::chrono::nanoseconds kTickLength{54925494};

// How the handing over of a printout went.  A printout that could not reach
// its printer is saved elsewhere if at all possible, never dropped silently.
struct PrintoutResult {
  std::string failure;      // what failed; empty when the printer got it
  std::string savedTo;      // where it was saved instead, if it was
  std::string saveFailure;  // why it could not be saved, if it could not
  bool Delivered() const { return failure.empty(); }
  bool operator==(const PrintoutResult&) const = default;
};

class Console {
 public:
  explicit Console(MachineProfile profile) : video_(profile) {}
  virtual ~Console() = default;
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // The emulated video hardware; its active page is the screen.
  PcVideo& Video() { return video_; }
  const PcVideo& Video() const { return video_; }

  // Cursor and colours.  Text output at the cursor starts at the cursor; a
  // hidden cursor stays hidden until shown.
  void SetCursor(std::optional<int> row, std::optional<int> column, std::optional<bool> visible = {});
  int CursorRow() const { return cursorRow_; }
  int CursorColumn() const { return cursorColumn_; }
  bool CursorVisible() const { return cursorVisible_; }
  // Attribute for WriteAtCursor and ClearScreen: (bg AND 7) x 16 + (fg AND 15),
  // + 128 when fg >= 16.
  void SetColours(int foreground, int background);
  void SetColours(Colour foreground, Colour background) { SetColours(int(foreground), int(background)); }
  uint8_t CurrentAttribute() const { return colour_; }
  void ClearScreen();
  void WriteAtCursor(std::string_view text, bool endOfLine);

  // Keyboard.  PollKey never waits and consumes the key it gives.
  virtual std::string PollKey() = 0;
  virtual bool KeyPending() = 0;
  // A loop that polls for a key calls this between polls: it sleeps until a
  // key may be there, however long that takes (the clock is not needed to
  // wait for a key), never spinning.
  virtual void AwaitInput() = 0;
  // A loop that waits for ticks calls this: it sleeps until `count` more
  // ticks have passed, in one sleep; the hooks run once for each of them.
  virtual void AwaitTicks(uint32_t count) = 0;
  // Returns after that time or at the first key press (the key stays pending).
  virtual void WaitOrKey(int seconds) = 0;
  // The same, and returns too when the terminal changes size.
  virtual void WaitOrKeyOrResize(int seconds) { WaitOrKey(seconds); }
  // The terminal's size, rows and columns; the screen is shown at its top left.
  virtual std::pair<int, int> TerminalSize() { return {Video().Rows(), Video().Columns()}; }
  // A pause of the given length; tick hooks run as its time passes.
  virtual void Sleep(std::chrono::nanoseconds length) = 0;

  // Sound.  Successive tones sound one after another.
  virtual void Beep() = 0;
  virtual void Tone(int frequencyHz, int durationTicks) = 0;

  // The line printer.  The line end is CR LF; character 12 is a form feed.
  // The backend collects what is written and hands the printout over at its
  // end, all at once.
  virtual void PrinterWrite(std::string_view text, bool endOfLine) = 0;
  virtual PrintoutResult EndPrintout() = 0;

  // A whole file's bytes; nullopt, with the reason in *error, when it
  // cannot be read.
  virtual std::optional<std::string> LoadFile(const std::string& name, std::string* error) = 0;

  // Runs a command through the command interpreter and continues after it;
  // "" when it ran, else why it could not be run (its program not found).
  virtual std::string RunCommand(const std::string& commandLine) = 0;

  // Ends the run with the message (it names what failed).
  [[noreturn]] virtual void FatalError(const std::string& message) = 0;

  // The timer.
  virtual uint32_t Ticks() = 0;
  // A hook runs once for each tick as time passes, before the program sees
  // the new count: a console that sleeps through several ticks runs it for
  // each when it wakes.
  int InstallTickHook(std::function<void()> hook);
  void RemoveTickHook(int id);

 protected:
  // Backends call this as their clock advances: hooks run once per tick passed.
  void RunTickHooks(uint32_t ticksPassed);

 private:
  PcVideo video_;
  int cursorRow_ = 1;
  int cursorColumn_ = 1;
  bool cursorVisible_ = true;
  uint8_t colour_ = CellAttribute(Colour::LightGrey, Colour::Black);
  // By id, which only grows, so installing appends.  Each hook is held by
  // pointer so that one installing or removing another while it runs does
  // not move it; a vector rather than a map keeps the C++ library's tree code
  // out of the interactive program's pages.
  std::vector<std::pair<int, std::unique_ptr<std::function<void()>>>> hooks_;
  int nextHookId_ = 1;
};

}  // namespace talvo::ui
