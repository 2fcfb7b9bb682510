// What every printout shares: page headers, page breaks and the wrapping of
// long texts (on paper, or on the Station Information screen).
#pragma once

#include <cstdint>
#include <string>

#include "data/program.h"

namespace talvo {

// The header of a new page; reads ListingKind, PrintOneStation, OrderName,
// PageNumber and FirstHeaderDone.
void PrintPageHeader(Program& p);

// Ends the page (form feed) and prints the next page's header.
void PageBreak(Program& p);

// Writes text in lines of at most width characters, broken at blanks: on the
// printer or the screen as ListingKind and PrintOneStation say.  Leaves the
// number of lines in WrapLineCount.
void WrapText(Program& p, const std::string& text, int16_t width, int16_t row, int16_t column);

}  // namespace talvo
