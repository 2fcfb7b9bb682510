// The bytes that bring a terminal from what it shows to the next frame:
// only the cells that changed, each reached by the cheapest move (a column
// move within a row, a reprint of a short gap, a full move otherwise), colours
// and attributes switched only where they differ.  Pure: the terminal's codes
// come in, bytes go out, so tests check it without a terminal.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/pc_video.h"
#include "ui/terminal/glyphs.h"

namespace talvo::ui {

// The terminal's control sequences, from its terminfo entry.  An empty
// string or function result: the terminal has no such sequence.
struct TerminalCodes {
  std::function<std::string(int row, int column)> moveTo;  // cup; required
  std::function<std::string(int column)> toColumn;         // hpa
  std::function<std::string(int count)> right;             // cuf
  std::string allOff;                                      // sgr0: attributes and colours off
  std::string bold, blink, reverse;
  std::array<std::string, 16> foreground;  // setaf 0-15 (the ones the colour tier uses)
  std::array<std::string, 8> background;   // setab 0-7
  // Writing the terminal's last cell scrolls it (automatic margins without
  // the newline glitch): that cell is left alone.
  bool lastCellScrolls = false;
};

class FrameWriter {
 public:
  // How each code page 437 code is sent (its glyph's bytes) and how each
  // attribute byte shows.
  FrameWriter(TerminalCodes codes, const std::array<std::string, 256>& glyphs,
              const std::array<CellStyle, 256>& styles);

  // The terminal was cleared or shows something else: the next frame draws
  // every cell, the cursor's place and the attributes in force unknown.
  void Forget();

  // Appends to `out` what shows `cells` (rows x columns, row by row) at the
  // top left of a terminal of terminalRows x terminalColumns, then puts the
  // cursor at `cursor` (0-based row and column) when given.  Returns whether
  // anything was appended.
  bool Write(const std::vector<VideoCell>& cells, int rows, int columns, int terminalRows, int terminalColumns,
             std::optional<std::pair<int, int>> cursor, std::string& out);

 private:
  struct Place {
    int row, column;
  };
  void MoveTo(int row, int column, const std::vector<VideoCell>& cells, int columns, std::string& out);
  void Put(const VideoCell& cell, std::string& out);
  void SwitchTo(const CellStyle& style, std::string& out);
  std::string Switched(std::optional<CellStyle>& from, const CellStyle& to) const;

  TerminalCodes codes_;
  const std::array<std::string, 256>& glyphs_;
  const std::array<CellStyle, 256>& styles_;
  std::vector<VideoCell> front_;  // what the terminal shows
  bool valid_ = false;
  std::optional<Place> cursor_;         // where the terminal's cursor is, when known
  std::optional<CellStyle> inForce_;    // the attributes the next character gets, when known
  int terminalColumns_ = 0;
};

}  // namespace talvo::ui
