// talvo-fax georef: a chart's georeference fitted from points, reported,
// saved as the calibration of its station and map area, and written as
// GeoTIFF and KAP.
#pragma once

#include <string>
#include <vector>

namespace talvo_fax {

// The command's arguments after "georef"; the exit status (0, 1, or 2 for
// a usage error, reported as "talvo-fax: ..." on standard error).
int GeorefCommand(const std::vector<std::string>& args);

extern const char* const kGeorefHelp;

}  // namespace talvo_fax
