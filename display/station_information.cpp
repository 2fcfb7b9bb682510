#include "display/station_information.h"

namespace talvo {

// The station information screen is not built yet: nothing to open or close.
void StationInformation(Program&) {}

}  // namespace talvo
