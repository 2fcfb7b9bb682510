// Direct text output: fixed texts written straight into the screen buffer at a
// row and column in one attribute, without moving the cursor.
#pragma once

#include <cstdint>
#include <string_view>

#include "ui/palette.h"
#include "ui/toolkit.h"

namespace talvo::ui {

struct VideoInfo {
  uint8_t mode;
  uint8_t columns;
  uint8_t rows;
  uint8_t page;
};

// Refreshes the toolkit's ScreenGeometry from the video BIOS.
VideoInfo GetVideoInfo(Toolkit& t);

// Byte offset of a cell (0-based row and column) in the screen buffer, page
// start included.
uint16_t CellAddress(Toolkit& t, int row0, int column0);

// The segment CopyCell takes for the toolkit's SaveArea (it is not video
// memory, so it gets a segment no adapter uses).
inline constexpr uint16_t kSaveAreaSegment = 0x0000;

// The cell primitives; each waits for a horizontal retrace first when the
// geometry says RetraceWait.  They advance the offsets they are given.
void CopyCell(Toolkit& t, uint16_t fromSegment, uint16_t& fromOffset, uint16_t toSegment, uint16_t& toOffset);
void PutCell(Toolkit& t, uint16_t& offset, uint8_t character, uint8_t attribute);
void PutAttribute(Toolkit& t, uint16_t& offset, uint8_t attribute);

// Writes text at (row, column) in attribute; clamps, wraps and drops as the
// screen's edges demand.  Gives 0.
int16_t PutText(Toolkit& t, int16_t row, int16_t column, std::string_view text, int16_t attribute);
inline int16_t PutText(Toolkit& t, int16_t row, int16_t column, std::string_view text, Attr role) {
  return PutText(t, row, column, text, int16_t(AttrByte(role)));
}

// The pop-up list's writer: no page offset, no clipping, retrace-paced on
// colour adapters.
void DirectWrite(Toolkit& t, std::string_view text, int16_t row, int16_t column, int16_t attribute);

}  // namespace talvo::ui
