// Keyboard and timing helpers shared by the screens.
#pragma once

#include <cstdint>

#include "ui/toolkit.h"

namespace talvo::ui {

// Key codes: a one-character key's character code, an extended key's scan code.
enum KeyCode : int16_t {
  kKeyEnter = 13,
  kKeyEsc = 27,
  kKeySpace = 32,
  kKeyF1 = 59,
  kKeyF2 = 60,
  kKeyF3 = 61,
  kKeyF4 = 62,
  kKeyF10 = 68,
  kKeyHome = 71,
  kKeyUp = 72,
  kKeyPgUp = 73,
  kKeyLeft = 75,
  kKeyRight = 77,
  kKeyEnd = 79,
  kKeyDown = 80,
  kKeyPgDn = 81,
};

// Polls until a key comes, sleeping in the console between polls.
std::string ReadKey(Toolkit& t);

// Waits for an accepted key (Esc, Space, F1-F4, F10, Home, Up, PgUp, End,
// Down, PgDn, or a character with one of those codes) and leaves its code in
// LastKey; refuses others with a flush and a beep.  The cursor is hidden.
void WaitKey(Toolkit& t);

// Throws away every key typed ahead.
void FlushKeys(Toolkit& t);

// Holds the program n seconds (n x 18 + n div 5 ticks) without reading keys.
void PauseSeconds(Toolkit& t, uint16_t n);

}  // namespace talvo::ui
