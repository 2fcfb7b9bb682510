// The printed listings of the print menu, each ending with the closing page.
#pragma once

#include "context/program.h"

namespace talvo {

// The CompleteListing: the StationTable in its current order, named by OrderName.
void PrintCompleteListing(Program& p);

// The CountryList: the ITU country/station list (the table in country order).
void PrintCountryList(Program& p);

// The TransmissionInfo listing: every station's transmission information, in any order.
void PrintTransmissionListing(Program& p);

// The end of every listing: the abbreviations and a form feed; closes the
// PRINTING window and the TitleBox.
void PrintClosingPage(Program& p);

}  // namespace talvo
