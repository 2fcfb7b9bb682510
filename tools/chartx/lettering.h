// Lettering in the terminal's own characters, for a picture drawn in cells
// too coarse to letter in dots (braille: two by four dots a cell).
#pragma once

#include <string>

namespace chartx {

// A character cell, in pixels.
struct TextCells {
  int width = 2, height = 4;
};

// A label to write in characters: its text (blanks clear the cells under
// them) and the pixel at the top left of its first cell.
struct CellLabel {
  std::string text;
  int x = 0, y = 0;
};

}  // namespace chartx
