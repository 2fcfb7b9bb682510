// The state the text-screen toolkit keeps for the whole run: the console, the
// toolkit's record of the screen, the window save area, the pause countdown and
// LastKey.  The window animations need no calibration: they run on the
// console's clock.  The program's context derives from this, so every toolkit
// routine takes the program itself.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include "ui/console.h"

namespace talvo::ui {

// Starts out describing a monochrome adapter; GetVideoInfo replaces it.
struct ScreenGeometry {
  uint16_t segment = 0xB000;
  uint16_t statusPort = 0x3BA;
  uint8_t mode = 7;
  uint8_t columns = 80;
  uint8_t rows = 25;
  uint8_t page = 0;
  uint8_t retraceWait = 0;  // once set, it stays set for the run
};

inline constexpr std::size_t kSaveAreaSize = 16384;

struct Toolkit {
  explicit Toolkit(std::unique_ptr<Console> console) : owned(std::move(console)), console(*owned) {}
  Toolkit(const Toolkit&) = delete;
  Toolkit& operator=(const Toolkit&) = delete;

  template <class Backend>
  Backend& ConsoleAs() { return static_cast<Backend&>(console); }

  std::unique_ptr<Console> owned;
  Console& console;
  ScreenGeometry geometry;
  std::array<uint8_t, kSaveAreaSize> saveArea{};  // chain of window records, zero past its end
  std::atomic<uint32_t> pauseCount{0};  // ticks PauseSeconds still waits
  int16_t LastKey = 0;
};

}  // namespace talvo::ui
