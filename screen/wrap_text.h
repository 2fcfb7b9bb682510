// Long texts on the screen in lines broken at blanks (ui/line_breaks.h).
#pragma once

#include <cstdint>
#include <string>

#include "context/program.h"

namespace talvo {

// Writes the lines on consecutive rows from `row`, each from `column`, in
// black on white, and leaves their number in WrapLineCount.  Afterwards the
// cursor is hidden and the colour is white on black, as after a printed text.
void WrapTextOnScreen(Program& p, const std::string& text, int16_t width, int16_t row, int16_t column);

}  // namespace talvo
