// The chart in braille characters, eight dots a cell, lettered in plain
// characters; and the terminal's answer about sixels.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "bitmap.h"
#include "lettering.h"
#include "sample_chart.h"

namespace chartx {

// Lines of braille cells (UTF-8), two dots across and four down a cell; a
// cell without a dot is a blank. A partial cell at the edge counts as white.
std::vector<std::string> BrailleLines(const Bitmap& bitmap);

// The same with `labels` written in characters over the cells they cover, in
// their order; a label that would run off the picture or onto the cells of
// one before it is left out.
std::vector<std::string> BrailleLines(const Bitmap& bitmap, const std::vector<CellLabel>& labels);

// The sample chart on a terminal of columns x rows braille cells, lettered.
std::vector<std::string> BrailleChart(const SampleChart& chart, int columns, int rows);

// Whether a reply to the primary device attributes query (ESC [ c), such as
// "\x1b[?62;4;22c", lists attribute 4, sixel graphics.
bool ReportsSixel(std::string_view reply);

// Where a complete reply to that query sits in `bytes` (its start and length),
// or length 0 if there is none.
struct ReplySpan {
  std::size_t start = 0, length = 0;
};
ReplySpan FindAttributesReply(std::string_view bytes);

}  // namespace chartx
