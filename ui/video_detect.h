// Which display adapters are present and which one is active.
#pragma once

#include <cstdint>

#include "ui/toolkit.h"

namespace talvo::ui {

// AdapterFlags bit values.
enum AdapterFlag : int16_t {
  kCgaMemory = 1,
  kMonoMemory = 2,
  kEgaColour = 4,
  kEgaMono = 8,
  kVgaColour = 16,
  kVgaMono = 32,
  kHercules = 64,
  kColourEquipment = 128,
};

// All five are results; memoryKB is left unchanged when there is no EGA/VGA.
void DetectVideo(Toolkit& t, int16_t& mode, int16_t& columns, int16_t& rows, int16_t& memoryKB, int16_t& flags);

}  // namespace talvo::ui
