// How many pages a listing will print, for the printer-ready dialog.
#pragma once

#include <string>
#include <string_view>

#include "context/program.h"

namespace talvo {

// The dialog's page count of a listing: `fixedText` for the tables of 253
// station lines and 86 stations those texts were written for; for any other
// sizes the pages a dry run of `print` gives, right-aligned in two characters.
std::string ListingPageCount(const Program& p, std::string_view fixedText, void (*print)(Program&));

// The pages `print` would put on paper from p's tables and state, printed on
// a scratch program that nobody sees; p is not changed.
int CountPrintedPages(const Program& p, void (*print)(Program&));

}  // namespace talvo
