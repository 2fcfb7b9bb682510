/*
 * Turns a frame of character cells into terminal output, sending just what differs from the frame
 * before. Write walks the cells row by row, and for each changed one MoveTo picks a short way
 * there and Put appends the style switch and the glyph. The members mirror what the terminal will
 * hold once the output has been sent: its cells, its cursor and the style in force. Nothing is
 * sent from here, so the caller must send the appended bytes whole and in order, or call Forget.
 */
#include "ui/terminal/frame_writer.h"

#include <utility>

namespace talvo::ui {

namespace {

// A gap longer than this is never cheaper to reprint than to move over.
constexpr int kLongestReprint = 8;

bool Same(const VideoCell& a, const VideoCell& b) { return a.character == b.character && a.attribute == b.attribute; }

}  // namespace

FrameWriter::FrameWriter(TerminalCodes codes, const std::array<std::string, 256>& glyphs,
                         const std::array<CellStyle, 256>& styles)
    : codes_(std::move(codes)), glyphs_(glyphs), styles_(styles) {}

// With the three records dropped, the next Write sends every cell, starts with an absolute move
// and turns all attributes off before its first glyph.
void FrameWriter::Forget() {
  valid_ = false;
  cursor_.reset();
  inForce_.reset();
}

// Brings `from` up to `to` as well as returning the bytes, so MoveTo can price a switch by passing
// a copy.
std::string FrameWriter::Switched(std::optional<CellStyle>& from, const CellStyle& to) const {
  std::string out;
  // Only the all-off sequence turns an attribute off; it takes the colours too.
  if (!from || (from->bold && !to.bold) || (from->blink && !to.blink) || (from->reverse && !to.reverse)) {
    out += codes_.allOff;
    // The comparisons below now start from the default style, so attributes that were on and are
    // still wanted are sent again.
    from = CellStyle{};
  }
  if (to.bold && !from->bold) out += codes_.bold;
  if (to.blink && !from->blink) out += codes_.blink;
  if (to.reverse && !from->reverse) out += codes_.reverse;
  if (to.foreground != from->foreground && to.foreground >= 0 && to.foreground < 16)
    out += codes_.foreground[std::size_t(to.foreground)];
  if (to.background != from->background && to.background >= 0 && to.background < 8)
    out += codes_.background[std::size_t(to.background)];
  from = to;
  return out;
}

void FrameWriter::SwitchTo(const CellStyle& style, std::string& out) {
  if (inForce_ && *inForce_ == style) return;
  out += Switched(inForce_, style);
}

void FrameWriter::Put(const VideoCell& cell, std::string& out) {
  SwitchTo(styles_[cell.attribute], out);
  out += glyphs_[cell.character];
  // Past the last column the terminal's cursor waits to wrap: its place is
  // not worth guessing.
  if (cursor_ && ++cursor_->column >= terminalColumns_) cursor_.reset();
}

void FrameWriter::MoveTo(int row, int column, const std::vector<VideoCell>& cells, int columns, std::string& out) {
  if (cursor_ && cursor_->row == row && cursor_->column == column) return;
  std::string best = codes_.moveTo(row, column);
  auto consider = [&](std::string way) {
    // An empty sequence is no way at all, and on a tie the earlier candidate stays.
    if (!way.empty() && way.size() < best.size()) best = std::move(way);
  };
  if (cursor_ && cursor_->row == row) {
    if (codes_.toColumn) consider(codes_.toColumn(column));
    if (column == 0) consider("\r");
    const int gap = column - cursor_->column;
    if (gap > 0 && codes_.right) consider(codes_.right(gap));
    // Reprinting what the gap already shows, when that is shorter.
    if (gap > 0 && gap <= kLongestReprint && valid_) {
      // Worked out on a copy, since inForce_ may change only if the reprint is really sent.
      std::optional<CellStyle> style = inForce_;
      std::string reprint;
      for (int c = cursor_->column; c < column; ++c) {
        const VideoCell& cell = cells[std::size_t(row * columns + c)];
        const CellStyle& look = styles_[cell.attribute];
        if (!style || !(*style == look)) reprint += Switched(style, look);
        reprint += glyphs_[cell.character];
      }
      // What the reprint leaves in force may cost the next cell a switch.
      const CellStyle& next = styles_[cells[std::size_t(row * columns + column)].attribute];
      std::optional<CellStyle> afterMove = inForce_, afterReprint = style;
      const std::size_t moveSwitch = afterMove && *afterMove == next ? 0 : Switched(afterMove, next).size();
      const std::size_t reprintSwitch = afterReprint && *afterReprint == next ? 0 : Switched(afterReprint, next).size();
      // With one style throughout, a gap of two one-byte glyphs costs 2 bytes and beats a 4-byte
      // move.
      if (reprint.size() + reprintSwitch < best.size() + moveSwitch) {
        out += reprint;
        inForce_ = style;
        cursor_ = Place{row, column};
        return;
      }
    }
  } else if (cursor_ && cursor_->row + 1 == row && column == 0) {
    consider("\r\n");
  }
  out += best;
  cursor_ = Place{row, column};
}

bool FrameWriter::Write(const std::vector<VideoCell>& cells, int rows, int columns, int terminalRows,
                        int terminalColumns, std::optional<std::pair<int, int>> cursor, std::string& out) {
  const std::size_t before = out.size();
  if (front_.size() != cells.size() || terminalColumns != terminalColumns_) valid_ = false;
  terminalColumns_ = terminalColumns;
  // This only gives front_ its size: while valid_ is false its cells are not compared.
  if (!valid_) front_.assign(cells.size(), VideoCell{});
  for (int row = 0; row < rows; ++row)
    for (int column = 0; column < columns; ++column) {
      const std::size_t at = std::size_t(row * columns + column);
      if (valid_ && Same(front_[at], cells[at])) continue;
      // Skipped before front_ is updated, so the record never claims a glyph that was not sent.
      if (codes_.lastCellScrolls && row == terminalRows - 1 && column == terminalColumns - 1) continue;
      MoveTo(row, column, cells, columns, out);
      Put(cells[at], out);
      front_[at] = cells[at];
    }
  // Set before the last move, which may then reprint cells too.
  valid_ = true;
  if (cursor) MoveTo(cursor->first, cursor->second, cells, columns, out);
  return out.size() != before;
}

}  // namespace talvo::ui
