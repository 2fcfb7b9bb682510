// The station table put in order under the SORTING window.
#pragma once

#include "context/program.h"

namespace talvo {

// Orders the whole StationTable by SortKeys (OrderStationTable, data/sort.h)
// while the SORTING window names OrderName; the frequencies ascend within a
// country only for the Country order.  The order flags are the caller's business.
void SortStationTable(Program& p);

}  // namespace talvo
