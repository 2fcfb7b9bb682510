// What decode and receive call once a chart's PNG is written: the GeoTIFF,
// the KAP file and the sidecar beside it, from the station's calibration
// for the map area.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "georef/calibration_file.h"
#include "image/grey_image.h"

namespace georef {

enum class GeorefFormats { kNone, kTif, kKap, kBoth };
// none, tif, kap, both.  Here whole, so that reading the option needs none
// of the georeferencing libraries.
inline std::optional<GeorefFormats> GeorefFormatsFromName(std::string_view name) {
  if (name == "none") return GeorefFormats::kNone;
  if (name == "tif") return GeorefFormats::kTif;
  if (name == "kap") return GeorefFormats::kKap;
  if (name == "both") return GeorefFormats::kBoth;
  return std::nullopt;
}

struct ChartFacts {
  std::string station;
  std::string area;  // the map area, or the product where the area is not known
  int lpm = 0, ioc = 0;  // as received; 0 where not known
};

struct GeorefResult {
  std::vector<std::string> written;  // the files, in the order written
  std::string note;   // why nothing was georeferenced (no calibration), else empty
  std::string error;  // a calibration that does not fit the chart, a file not written
};

// chart.png -> chart.tif, chart.kap (as `formats` asks) and chart.json.
// Without a calibration for the station and area nothing but the sidecar
// is written and `note` says so.  The fit is made from the calibration's
// points as they stand; its residuals are not held to a limit again.
GeorefResult WriteGeoreferencedOutputs(const std::string& pngPath, const image::GreyImage& chart,
                                       const ChartFacts& facts, GeorefFormats formats,
                                       const std::string& calibrationPath = CalibrationFilePath());

// The same from a fit at hand (talvo-fax georef with its points).
GeorefResult WriteGeoreferencedFiles(const std::string& tifPath, const std::string& kapPath,
                                     const image::GreyImage& chart, const Fit& fit, const std::string& name);

// Width in pixels a chart of this IOC is received at (π IOC, rounded down).
int ChartWidthForIoc(int ioc);

}  // namespace georef
