// The lettering of the chart: a 5 x 7 dot font, scaled to any height.
#pragma once

#include <string_view>

#include "bitmap.h"

namespace chartx {

// How wide `text` is when its letters are `height` pixels high.
double TextWidth(std::string_view text, double height);

// Writes `text` (capitals, digits, a few signs; anything else as a blank) with
// its top left corner at `at`, letters `height` pixels high.
void DrawText(Bitmap& bitmap, std::string_view text, Point at, double height, bool black = true);

}  // namespace chartx
