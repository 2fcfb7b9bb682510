// The station table put in order under the SORTING window.
#pragma once

#include "context/program.h"

namespace talvo {

// Orders the whole StationTable by SortKeys (OrderStationTable, data/sort.h)
// while the SORTING window names OrderName; the frequencies ascend within a
// country only for SortOrder 4.  The order flags are the caller's business.
void SortStationTable(Program& p);

}  // namespace talvo
