// A grey picture in the terminal's picture bytes through libchafa: sixels,
// the kitty graphics protocol, iTerm2's inline images, or character art in
// symbols for a terminal without pictures.
#pragma once

#include <string>
#include <vector>

#include "image/grey_image.h"
#include "picture_choice.h"

namespace chartx {

struct CellArea {
  int columns = 0, rows = 0;
  int cellWidth = 10, cellHeight = 20;  // a cell's pixels
};

// The picture stretched over the area, to be written with the cursor at the
// area's top left. Symbols: one line of UTF-8 text and colours for each row
// of cells; the pixel kinds: one string, the whole picture.
std::vector<std::string> ChafaPicture(const image::GreyImage& picture, PictureKind kind, CellArea area);

}  // namespace chartx
