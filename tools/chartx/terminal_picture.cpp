/*
 * Turns a bitmap into lines of UTF-8 text, and picks a device attributes reply out of received
 * bytes. A chart is first drawn at the dot size of the requested cells, which also yields labels
 * for lettering too small for dots. The labels then claim their cells, and the cells left over
 * become braille characters or blanks. The reply functions stand apart: one finds the reply, the
 * other walks its numbers.
 */
#include "terminal_picture.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace chartx {

std::vector<std::string> BrailleLines(const Bitmap& bitmap) { return BrailleLines(bitmap, {}); }

std::vector<std::string> BrailleLines(const Bitmap& bitmap, const std::vector<CellLabel>& labels) {
  constexpr TextCells kCell;
  const int columns = bitmap.Width() / kCell.width, rows = bitmap.Height() / kCell.height;
  // The letter written in each cell, 0 for none.
  std::vector<std::string> letters(std::size_t(std::max(rows, 0)), std::string(std::size_t(std::max(columns, 0)), '\0'));
  for (const CellLabel& label : labels) {
    const int column = label.x / kCell.width, row = label.y / kCell.height, length = int(label.text.size());
    if (label.x < 0 || label.y < 0 || row >= rows || column + length > columns) continue;
    std::string& cells = letters[std::size_t(row)];
    // Looks for the first taken cell from `column` on: for a label of 3 at column 5, one taken at
    // 7 rejects it and one at 8 does not. A free rest of the row gives npos, which passes.
    if (cells.find_first_not_of('\0', std::size_t(column)) < std::size_t(column + length)) continue;
    cells.replace(std::size_t(column), std::size_t(length), label.text);
  }
  // The dot numbering of a braille cell: dots 1-3 and 7 down the left
  // column, 4-6 and 8 down the right; dot n is bit n-1 of the code U+2800 + bits.
  static constexpr int kBit[4][2] = {{0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};
  std::vector<std::string> lines;
  for (int cy = 0; cy < rows; ++cy) {
    std::string line;
    for (int cx = 0; cx < columns; ++cx) {
      // A space in a label is not 0, so it too hides the dots beneath it.
      if (const char letter = letters[std::size_t(cy)][std::size_t(cx)]) {
        line += letter;
        continue;
      }
      int bits = 0;
      for (int dy = 0; dy < 4; ++dy)
        for (int dx = 0; dx < 2; ++dx)
          if (bitmap.Black(cx * 2 + dx, cy * 4 + dy)) bits |= kBit[dy][dx];
      if (bits == 0) {
        line += ' ';
      } else {
        // Bits 0x01 give U+2801, written as E2 A0 81.
        const int code = 0x2800 + bits;  // three bytes of UTF-8
        line += char(0xE0 | (code >> 12));
        line += char(0x80 | ((code >> 6) & 0x3F));
        line += char(0x80 | (code & 0x3F));
      }
    }
    lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> BrailleChart(const SampleChart& chart, int columns, int rows) {
  constexpr TextCells kCell;
  std::vector<CellLabel> labels;
  const Bitmap bitmap = DrawSampleChart(chart, columns * kCell.width, rows * kCell.height, kCell, labels);
  return BrailleLines(bitmap, labels);
}

ReplySpan FindAttributesReply(std::string_view bytes) {
  // A sequence that is cut off or ends in something other than `c` is passed over, and the search
  // resumes one byte on.
  for (std::size_t start = bytes.find("\x1b[?"); start != std::string_view::npos; start = bytes.find("\x1b[?", start + 1)) {
    std::size_t end = start + 3;
    while (end < bytes.size() && (std::isdigit(static_cast<unsigned char>(bytes[end])) || bytes[end] == ';')) ++end;
    if (end < bytes.size() && bytes[end] == 'c') return {start, end + 1 - start};
  }
  return {};
}

bool ReportsSixel(std::string_view reply) {
  const ReplySpan span = FindAttributesReply(reply);
  if (span.length == 0) return false;
  // Drops the three bytes before the numbers and the final `c`: "\x1b[?62;4;22c" leaves "62;4;22".
  std::string_view attributes = reply.substr(span.start + 3, span.length - 4);
  // The first number is the terminal's class; the attributes follow it.
  bool first = true;
  while (!attributes.empty()) {
    const std::size_t semicolon = attributes.find(';');
    const std::string_view field = attributes.substr(0, semicolon);
    // Stays -1 for an empty field, as from_chars then leaves it alone.
    int value = -1;
    std::from_chars(field.data(), field.data() + field.size(), value);
    if (!first && value == 4) return true;
    first = false;
    if (semicolon == std::string_view::npos) break;
    attributes.remove_prefix(semicolon + 1);
  }
  return false;
}

}  // namespace chartx
