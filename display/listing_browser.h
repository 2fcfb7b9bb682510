// The listing browser: a page of 13 entries inside a framed window, moved with
// the cursor keys, and the General Display screen around it.  The Station
// Information screen browses its stations with it too.
#pragma once

#include <cstdint>

#include "context/program.h"

namespace talvo {

// Builds the General Display screen (title, column header, listing, key
// hints) over what the sort-order menu left, then runs BrowseListing.
// Entered with the main menu's TitleBox as the top window; closes it.
void ShowListingScreen(Program& p);

// The browser loop in the mode MainChoice names (1 General Display, 3 Station
// Information), until Space or a finished F10 printout; returns with the
// screen's four windows (and a PRINTING window) closed and rows 2-23 blanked.
void BrowseListing(Program& p);

// StationTable entry `index` as one listing line on screen row `row` (8-20);
// may rewrite its Pw field.
void DrawListingRow(Program& p, int16_t index, int16_t row);

// The General Display key-hint line on row 23.
void ListingHints(Program& p);

}  // namespace talvo
