/*
 * Opens and closes stacked text windows, with the toolkit's saveArea as the stack both sides
 * share. Opening checks the fit, appends a record of the cells about to be covered, and only then
 * draws the growing box, the frame and the shadow over them. Closing walks the links to the newest
 * record, copies its cells back and zeroes it, which makes the record before it the newest.
 * Windows therefore close in the reverse order of opening, and the bytes past the last record must
 * stay zero, because a zero link ends the walk.
 */
#include "ui/windows.h"

#include <algorithm>
#include <array>

#include "ui/text_output.h"

namespace talvo::ui {

namespace {

// Record layout in the SaveArea, little-endian.
constexpr int kLinkField = 0;
constexpr int kScreenOffsetField = 2;
constexpr int kColumnsField = 4;
constexpr int kRowsField = 5;
constexpr int kHeaderSize = 6;

constexpr uint8_t kSolidShadow = AttrByte(Attr::Shadow);
constexpr uint8_t kSeeThroughShadow = AttrByte(Attr::SeeThroughShadow);

uint16_t ReadWord(const Toolkit& t, int at) { return uint16_t(t.saveArea[at] | (t.saveArea[at + 1] << 8)); }

void WriteWord(Toolkit& t, int at, uint16_t value) {
  t.saveArea[at] = uint8_t(value & 0xFF);
  t.saveArea[at + 1] = uint8_t(value >> 8);
}

// Where the chain ends, and where its last record begins (-1 when empty).
struct ChainEnd {
  int end = 0;
  int lastRecord = -1;
};

// A link is the offset of the following record. With one 106-byte record at 0, the first link is
// 106 and the word there is 0, so end is 106 and lastRecord is 0.
ChainEnd WalkChain(const Toolkit& t) {
  ChainEnd chain;
  while (ReadWord(t, chain.end + kLinkField) != 0) {
    chain.lastRecord = chain.end;
    chain.end = ReadWord(t, chain.end + kLinkField);
  }
  return chain;
}

void PutFrame(Toolkit& t, int top0, int left0, int bottom0, int right0, int width, uint8_t attribute,
              const FrameGlyphs& f) {
  uint16_t at = CellAddress(t, top0, left0);
  PutCell(t, at, f.topLeft, attribute);
  for (int i = 0; i < width - 2; ++i) PutCell(t, at, f.horizontal, attribute);
  PutCell(t, at, f.topRight, attribute);
  for (int row0 = top0 + 1; row0 < bottom0; ++row0) {
    at = CellAddress(t, row0, left0);
    PutCell(t, at, f.vertical, attribute);
    at = CellAddress(t, row0, right0);
    PutCell(t, at, f.vertical, attribute);
  }
  at = CellAddress(t, bottom0, left0);
  PutCell(t, at, f.bottomLeft, attribute);
  for (int i = 0; i < width - 2; ++i) PutCell(t, at, f.horizontal, attribute);
  PutCell(t, at, f.bottomRight, attribute);
}

void ShadeCell(Toolkit& t, int row0, int column0, bool seeThrough) {
  uint16_t at = CellAddress(t, row0, column0);
  if (seeThrough) {
    ++at;  // the attribute byte only: the character stays visible
    PutAttribute(t, at, kSeeThroughShadow);
  } else {
    PutCell(t, at, ' ', kSolidShadow);
  }
}

// Kinds 1 and 3 fall to the left, 2 and 4 to the right; 3 and 4 see through.
void PutShadow(Toolkit& t, int top0, int left0, int bottom0, int right0, int kind) {
  bool left = kind == 1 || kind == 3;
  bool seeThrough = kind >= 3;
  int stripColumn = left ? left0 - 1 : right0 + 1;
  // For a window in 0-based rows 2 to 5 and columns 10 to 20, kind 2 shades column 21 in rows 3 to
  // 6, then row 6 in columns 11 to 21; the corner is written twice with the same value.
  for (int row0 = top0 + 1; row0 <= bottom0 + 1; ++row0) ShadeCell(t, row0, stripColumn, seeThrough);
  int first = left ? left0 - 1 : left0 + 1;
  int last = left ? right0 - 1 : right0 + 1;
  for (int column0 = first; column0 <= last; ++column0) ShadeCell(t, bottom0 + 1, column0, seeThrough);
}

// Copies one run of cells of a saved rectangle back to the screen.
void RestoreCells(Toolkit& t, int record, uint16_t screenOffset, int savedColumns, int stride, int row, int column,
                  int count, bool downwards) {
  for (int i = 0; i < count; ++i) {
    int r = downwards ? row + i : row;
    int c = downwards ? column : column + i;
    uint16_t from = uint16_t(record + kHeaderSize + (r * savedColumns + c) * 2);
    uint16_t to = uint16_t(screenOffset + r * stride + c * 2);
    CopyCell(t, kSaveAreaSegment, from, t.geometry.segment, to);
  }
}

}  // namespace

int16_t OpenWindow(Toolkit& t, int16_t row, int16_t column, int16_t height, int16_t width, int16_t attribute,
                   int16_t frameStyle, int16_t shadowKind, int16_t speed) {
  VideoInfo info = GetVideoInfo(t);
  const int stride = info.columns * 2;
  // Only the low byte of each number counts. Column 1 is moved to 2, which keeps a column free for
  // a left shadow.
  const int top0 = std::max<int>(uint8_t(row), 1) - 1;
  const int left0 = std::max<int>(uint8_t(column), 2) - 1;
  const int h = std::max<int>(uint8_t(height), 3);
  const int w = std::max<int>(uint8_t(width), 3);
  // The screen's bottom row and right column stay free for a shadow.
  if (top0 + h >= info.rows) return 1;
  const int bottom0 = top0 + h - 1;
  if (left0 + w >= info.columns) return 1;
  const int right0 = left0 + w - 1;

  int style = uint8_t(frameStyle) > 8 ? 1 : uint8_t(frameStyle);
  int shadow = uint8_t(shadowKind) > 4 ? 0 : uint8_t(shadowKind);
  if (speed < 0) speed = 20;
  DelayUnits(t, 1);

  // The shadow adds one column and one row: a window 10 wide and 5 high with a shadow saves 11 x 6
  // cells, so its record takes 6 + 132 = 138 bytes.
  const int savedColumns = w + (shadow ? 1 : 0);
  const int savedRows = h + (shadow ? 1 : 0);
  const int recordSize = kHeaderSize + 2 * savedColumns * savedRows;
  const int p = WalkChain(t).end;
  // A zero link must still fit behind the record. Record sizes are even, so the largest end let
  // through is 16382, which leaves exactly one word.
  if (p + recordSize >= int(kSaveAreaSize)) return 1;

  uint16_t screenOffset = CellAddress(t, top0, left0);
  // A left shadow widens the saved rectangle by one cell on that side, so it starts two bytes
  // earlier.
  if (shadow == 1 || shadow == 3) screenOffset = uint16_t(screenOffset - 2);
  WriteWord(t, p + kLinkField, uint16_t(p + recordSize));
  WriteWord(t, p + kScreenOffsetField, screenOffset);
  t.saveArea[p + kColumnsField] = uint8_t(savedColumns);
  t.saveArea[p + kRowsField] = uint8_t(savedRows);
  uint16_t to = uint16_t(p + kHeaderSize);
  for (int r = 0; r < savedRows; ++r) {
    uint16_t from = uint16_t(screenOffset + r * stride);
    for (int c = 0; c < savedColumns; ++c) CopyCell(t, t.geometry.segment, from, kSaveAreaSegment, to);
  }

  ExplodeBox(t, top0 + 1, left0 + 1, bottom0 + 1, right0 + 1, uint8_t(attribute), speed);
  if (style != 0) PutFrame(t, top0, left0, bottom0, right0, w, uint8_t(attribute), GlyphsOf(Frame(style)));
  if (shadow != 0) PutShadow(t, top0, left0, bottom0, right0, shadow);
  return 0;
}

int16_t OpenWindow(Toolkit& t, const WindowSpec& w) {
  return OpenWindow(t, w.row, w.col, w.height, w.width, AttrByte(w.attr), int16_t(w.frame), int16_t(w.shadow), w.speed);
}

void ExplodeBox(Toolkit& t, int top, int left, int bottom, int right, uint8_t attribute, int speed) {
  VideoInfo info = GetVideoInfo(t);
  const int top0 = top - 1, left0 = left - 1;
  const int bottom0 = std::min(bottom - 1, info.rows - 1);
  const int right0 = std::min(right - 1, info.columns - 1);
  // A box that comes down to a single row or column after clipping to the screen is not drawn.
  if (top0 >= bottom0 || left0 >= right0) return;
  int ct = (top0 + bottom0) / 2, cb = ct;
  int cl = (left0 + right0) / 2, cr = cl;
  if (speed < 1) speed = 1;
  // Per step one row more at top and bottom, up to three columns at each side.
  do {
    // Each edge stops at its own goal: rows 0 to 9 start from 4, so the top arrives after 4 steps
    // and the bottom after 5.
    if (top0 < ct) --ct;
    if (bottom0 > cb) ++cb;
    for (int i = 0; i < 3 && left0 < cl; ++i) --cl;
    for (int i = 0; i < 3 && right0 > cr; ++i) ++cr;
    t.console.Video().ClearRect(ct, cl, cb, cr, attribute);
    DelayUnits(t, uint32_t(speed));
  } while (ct != top0 || cb != bottom0 || cl != left0 || cr != right0);
}

int16_t CloseWindow(Toolkit& t, int16_t speed) {
  VideoInfo info = GetVideoInfo(t);
  // The record holds no screen width, so the column count must be the one the window was opened
  // with.
  const int stride = info.columns * 2;
  const int record = WalkChain(t).lastRecord;
  if (record < 0) return 1;
  if (speed < 0) speed = 20;

  const uint16_t screenOffset = ReadWord(t, record + kScreenOffsetField);
  const int savedColumns = t.saveArea[record + kColumnsField];
  const int savedRows = t.saveArea[record + kRowsField];
  auto restoreRow = [&](int r, int c, int n) { RestoreCells(t, record, screenOffset, savedColumns, stride, r, c, n, false); };
  auto restoreColumn = [&](int r, int c, int n) { RestoreCells(t, record, screenOffset, savedColumns, stride, r, c, n, true); };

  // Ring by ring from the outside in: top and bottom row, then left and right column.
  int top = 0, bottom = savedRows - 1, left = 0, w = savedColumns, h = savedRows;
  // w and h count what is left, so a middle row or column is copied once. With 5 columns and 4
  // rows, the first pass restores rows 0 and 3, then columns 0 and 4 in rows 1 and 2; the second
  // restores the 3 remaining cells of rows 1 and 2 and stops at h = 0.
  for (;;) {
    restoreRow(top, left, w);
    if (--h == 0) break;
    restoreRow(bottom, left, w);
    if (--h == 0) break;
    ++top;
    --bottom;
    restoreColumn(top, left, bottom - top + 1);
    if (--w == 0) break;
    restoreColumn(top, left + w, bottom - top + 1);
    if (--w == 0) break;
    ++left;
    DelayUnits(t, uint32_t(speed));
  }

  // The whole record is zeroed, not just its link: the next OpenWindow relies on finding a zero
  // word behind a record of whatever size it writes.
  std::fill_n(t.saveArea.begin() + record, kHeaderSize + 2 * savedColumns * savedRows, 0);
  return 0;
}

void DelayUnits(Toolkit& t, uint32_t n) {
  if (n == 0) return;
  // 44 units make one timer tick, so the standard pace of 20 waits a little under half a tick.
  t.console.Sleep(n * kTickLength / 44);
}

int OpenWindowCount(const Toolkit& t) {
  int count = 0;
  for (int p = 0; ReadWord(t, p + kLinkField) != 0; p = ReadWord(t, p + kLinkField)) ++count;
  return count;
}

}  // namespace talvo::ui
