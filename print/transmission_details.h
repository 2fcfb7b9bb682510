// One station's transmission details on paper.
#pragma once

#include <string>

#include "context/program.h"

namespace talvo {

// The station's title line and schedule (or the line that stands for it);
// the station is CurrentStation, or CurrentRecord when PrintOneStation is not set.
void PrintTransmissionDetails(Program& p);

// The country name of DetailTable station `station` (its line 10 looked up
// in the country list), empty when the code is not in the list.
std::string CountryName(Program& p, int station);

// The F10 printout of the Station Information screen: all data of
// CurrentStation on one page, under the station form of the PRINTING window.
void PrintStationData(Program& p);

}  // namespace talvo
