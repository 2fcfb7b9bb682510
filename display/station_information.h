// Main menu entry "Station Information": one station at a time, with its
// transmission schedule, and the printout of all its data.
#pragma once

#include <cstdint>

#include "context/program.h"

namespace talvo {

// Entered after the main menu closed its TitleBox and FooterBar, blanked rows
// 7-20 and set LastKey and CurrentRecord to 0.  Builds the station screen and
// browses it until Space or a finished F10 printout.
void StationInformation(Program& p);

// DetailTable station `index` as a row of the station list, for browser row
// `row` (8-20, shown on screen row row - 5); bright when it is `highlightRow`.
void DrawStationRow(Program& p, int16_t index, int16_t row, int16_t highlightRow);

// The detail area of CurrentStation: the address area and the schedule
// blanked, then its schedule or, for a marker, its NotesWindow.  True when a
// NotesWindow was left open; it stays only until the next key.
bool ShowStationDetails(Program& p);

// F10: the printer-ready question under the program's title, then the
// printout of CurrentStation.  True when it printed; the PRINTING window is
// then left open for the browser to close as it leaves.
bool PrintHighlightedStation(Program& p);

}  // namespace talvo
