/*
 * Puts characters and attributes into the PC screen buffer by computing byte offsets, two bytes to
 * a cell. GetVideoInfo refreshes the shared geometry, which CellAddress and the cell primitives
 * then rely on, so it has to run before them; PutText does this itself. The primitives read and
 * write through one pair of helpers that send the save area's segment to the toolkit's array and
 * other segments to video memory. DirectWrite goes its own way and asks the adapter for its layout
 * on each call.
 */
#include "ui/text_output.h"

#include <algorithm>

namespace talvo::ui {

namespace {

PcVideo& Video(Toolkit& t) { return t.console.Video(); }

// Waits for the start of a horizontal retrace, the one moment a CGA can be
// written without snow.
void WaitForRetrace(PcVideo& video, uint16_t statusPort) {
  // A retrace already under way is left to run out first, so that the write gets a whole one.
  while (video.In(statusPort) & 1) {
  }
  while (!(video.In(statusPort) & 1)) {
  }
}

void WaitIfSynchronised(Toolkit& t) {
  if (t.geometry.retraceWait) WaitForRetrace(Video(t), t.geometry.statusPort);
}

uint8_t ReadByte(Toolkit& t, uint16_t segment, uint16_t offset) {
  if (segment == kSaveAreaSegment) return t.saveArea[offset % kSaveAreaSize];
  return Video(t).Peek(segment, offset);
}

void WriteByte(Toolkit& t, uint16_t segment, uint16_t offset, uint8_t value) {
  if (segment == kSaveAreaSegment)
    t.saveArea[offset % kSaveAreaSize] = value;
  else
    Video(t).Poke(segment, offset, value);
}

}  // namespace

VideoInfo GetVideoInfo(Toolkit& t) {
  PcVideo& video = Video(t);
  ScreenGeometry& g = t.geometry;
  ModeInfo current = video.CurrentMode();
  // Mode 7 refreshes nothing: the record keeps what it held, at first the monochrome preset.
  if (current.mode != 7) {
    g.segment = 0xB800;
    g.statusPort = 0x3DA;
    g.mode = current.mode;
    g.columns = current.columns;
    g.rows = uint8_t(video.FontRowsMinusOne(24) + 1);
    g.page = current.page;
    // Only an adapter without EGA/VGA BIOS leaves the preset: a CGA, which snows.
    if (video.EgaInformation(0x10).memoryCode == 0x10) g.retraceWait = 1;
  }
  return {g.mode, g.columns, g.rows, g.page};
}

uint16_t CellAddress(Toolkit& t, int row0, int column0) {
  return uint16_t(row0 * t.geometry.columns * 2 + column0 * 2 + Video(t).PageOffset());
}

void CopyCell(Toolkit& t, uint16_t fromSegment, uint16_t& fromOffset, uint16_t toSegment, uint16_t& toOffset) {
  WaitIfSynchronised(t);
  for (int i = 0; i < 2; ++i)
    WriteByte(t, toSegment, uint16_t(toOffset + i), ReadByte(t, fromSegment, uint16_t(fromOffset + i)));
  fromOffset = uint16_t(fromOffset + 2);
  toOffset = uint16_t(toOffset + 2);
}

void PutCell(Toolkit& t, uint16_t& offset, uint8_t character, uint8_t attribute) {
  WaitIfSynchronised(t);
  WriteByte(t, t.geometry.segment, offset, character);
  WriteByte(t, t.geometry.segment, uint16_t(offset + 1), attribute);
  offset = uint16_t(offset + 2);
}

void PutAttribute(Toolkit& t, uint16_t& offset, uint8_t attribute) {
  WaitIfSynchronised(t);
  WriteByte(t, t.geometry.segment, offset, attribute);
  offset = uint16_t(offset + 1);
}

int16_t PutText(Toolkit& t, int16_t row, int16_t column, std::string_view text, int16_t attribute) {
  VideoInfo info = GetVideoInfo(t);
  int row0 = std::clamp<int>(row, 1, info.rows) - 1;
  int column0 = std::clamp<int>(column, 1, info.columns) - 1;
  if (text.empty()) return 0;
  uint16_t offset = CellAddress(t, row0, column0);
  // Cells from here to the bottom right corner; text runs on into the next row, and what exceeds
  // this count is dropped. On 80 x 25, row 25 and column 79 give (25 - 24) * 80 - 78 = 2.
  int cellsLeft = (info.rows - row0) * info.columns - column0;
  for (char ch : text) {
    if (cellsLeft-- == 0) break;
    PutCell(t, offset, uint8_t(ch), uint8_t(attribute));
  }
  return 0;
}

void DirectWrite(Toolkit& t, std::string_view text, int16_t row, int16_t column, int16_t attribute) {
  if (text.empty()) return;
  PcVideo& video = Video(t);
  // Row 2, column 3 on 80 columns gives (80 + 2) * 2 = 164.
  uint16_t offset = uint16_t(((row - 1) * video.ColumnCount() + (column - 1)) * 2);
  bool monoEquipment = (video.EquipmentWord() & 0x30) == 0x30;
  uint16_t segment = monoEquipment ? 0xB000 : 0xB800;
  // The status port lies 6 above the CRTC's: 0x3D4 + 6 = 0x3DA.
  uint16_t statusPort = uint16_t(video.CrtcPort() + 6);
  for (char ch : text) {
    if (!monoEquipment) WaitForRetrace(video, statusPort);
    video.Poke(segment, offset++, uint8_t(ch));
    if (!monoEquipment) WaitForRetrace(video, statusPort);
    video.Poke(segment, offset++, uint8_t(attribute));
  }
}

}  // namespace talvo::ui
