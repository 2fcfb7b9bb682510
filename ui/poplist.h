// The pop-up selection list and the frame routine it draws with.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ui/palette.h"
#include "ui/toolkit.h"

namespace talvo::ui {

// Three tones: 1000 Hz 1 tick, 1500 Hz 2 ticks, 500 Hz 1 tick.
void ErrorTune(Toolkit& t);

// entries[1..count] are shown (entries[0] is unused).  title and pageSize may
// be rewritten for the caller, shadow is cleared when a shadow was drawn, and
// choice receives the entry chosen with Enter, or 0 after Esc.
void POPLIST(Toolkit& t, std::string& title, int16_t& pageSize, int16_t count, const std::vector<std::string>& entries,
             int16_t entryFg, int16_t entryBg, int16_t titleFg, int16_t titleBg, const std::string& position,
             int16_t& shadow, int16_t& choice);

// Where a menu stands: centred on the screen or on the middle of a quarter.
enum class MenuPlace : uint8_t {
  Centre = 0,
  UpperLeft = 1,
  UpperRight = 2,
  LowerRight = 3,
  LowerLeft = 4,
};

struct MenuSpec {
  std::string_view title;             // centred over the entries when shorter
  std::span<const std::string> entries;  // the first is entry 1
  int16_t pageSize = 0;               // entries shown at once; 0 or more than there are: all
  MenuPlace place = MenuPlace::Centre;
  Attr entryAttr = Attr::Menu;        // the highlight swaps its colours
  Attr titleAttr = Attr::MenuTitle;
  bool shadow = false;
};

// POPLIST with the menu's facts in one place: the entry chosen with Enter
// (1 for the first), or 0 after Esc.
int16_t ShowMenu(Toolkit& t, const MenuSpec& menu);

// Frames top..bottom x left..right (the inside, 1-based) and blanks the inside.
void MAKEWIND(Toolkit& t, int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t frameStyle, int16_t fg,
              int16_t bg, int16_t& grow, int16_t& shadow, const std::string& boxTitle);

}  // namespace talvo::ui
