// Breaking a text into lines at blanks, for the screen and for paper alike.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace talvo::ui {

// Lines of at most width characters (1 at least) broken at the last blank
// that lets a line fit: the blanks at a break are dropped, a word longer than
// the width is cut after width characters and goes on in the next line.
// Blanks that begin the text stay.  An empty text is one empty line.
std::vector<std::string> WrapAtBlanks(std::string_view text, int width);

}  // namespace talvo::ui
