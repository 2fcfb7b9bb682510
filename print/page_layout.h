// What every printout shares: page headers, page breaks and the wrapping of
// long texts on paper.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "context/program.h"

namespace talvo {

// The header of a new page; reads ListingKind, PrintOneStation, OrderName,
// PageNumber and FirstHeaderDone.
void PrintPageHeader(Program& p);

// Ends the page (form feed) and prints the next page's header.
void PageBreak(Program& p);

// Prints text in lines of at most width characters broken at blanks
// (ui/line_breaks.h): the transmission listing's frequencies (ListingKind 4)
// under their label, ending in the unit, any other text after the margin.
// Leaves the number of lines in WrapLineCount; the station screen's texts go
// through WrapTextOnScreen (screen/wrap_text.h) instead.
void WrapText(Program& p, const std::string& text, int16_t width);

// One printed line with its line end; an empty text is an empty line.
void PrintLine(Program& p, std::string_view text);

// The margin and 76 times `kind` ("-" or "=").
std::string Rule(char kind);

// The rule that ends a page: the rule, the form feed, then the line end.
void PrintPageEndRule(Program& p, char kind);

// A number as the printouts write it: a blank, the digits, a blank.
std::string NumberText(int value);

}  // namespace talvo
