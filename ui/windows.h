// Stacked framed windows: OpenWindow saves what a window and its shadow will
// cover, CloseWindow puts the newest saved rectangle back ring by ring.
#pragma once

#include <cstdint>

#include "ui/frames.h"
#include "ui/palette.h"
#include "ui/toolkit.h"

namespace talvo::ui {

// Where a window's shadow falls, and whether the characters under it stay
// readable.
enum class Shadow : uint8_t {
  None = 0,
  Left = 1,
  Right = 2,
  LeftSeeThrough = 3,
  RightSeeThrough = 4,
};

// Delay units per step of the opening box: 0 opens at once, kStandardPace
// takes the routine's own pace (20).
inline constexpr int16_t kStandardPace = -1;

// A window: rows and columns 1-based, height and width with the frame.
struct WindowSpec {
  int16_t row = 1;
  int16_t col = 1;
  int16_t height = 3;
  int16_t width = 3;
  Attr attr = Attr::Screen;
  Frame frame = Frame::Single;
  Shadow shadow = Shadow::None;
  int16_t speed = 0;
};

// 0 when the window was opened; nonzero when it does not fit on the screen or
// into the save area (then nothing is drawn or recorded).
int16_t OpenWindow(Toolkit& t, const WindowSpec& window);

// The same with the routine's eight numbers, for what reaches it from outside
// the palette and the named frames (out-of-range styles included).
int16_t OpenWindow(Toolkit& t, int16_t row, int16_t column, int16_t height, int16_t width, int16_t attribute,
                   int16_t frameStyle, int16_t shadowKind, int16_t speed);

// 0 when a window was closed, 1 when none was open.
int16_t CloseWindow(Toolkit& t, int16_t speed);

// Blanks the rectangle (1-based, inclusive) as a box growing from its middle.
void ExplodeBox(Toolkit& t, int top, int left, int bottom, int right, uint8_t attribute, int speed);

// Waits n units of 1/44 timer tick.
void DelayUnits(Toolkit& t, uint32_t n);

// Number of windows in the save area's chain (for tests and assertions).
int OpenWindowCount(const Toolkit& t);

}  // namespace talvo::ui
