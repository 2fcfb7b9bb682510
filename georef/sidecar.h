// The JSON file beside a chart's PNG (chart.png: chart.json) that says
// what the chart is and, once georeferenced, how its pixels lie on the
// earth; chartx reads it to show places under its cursor.
//
//   {"station": "Kodiak", "area": "3", "lpm": 120, "ioc": 576,
//    "georef": {"projection": "polar", "central_longitude": -150,
//               "true_latitude": 60, "proj": "+proj=stere ...",
//               "pixel_to_plane": [a, b, c, d, e, f],
//               "points": ["812,440=40N,150W", ...]}}
#pragma once

#include <optional>
#include <string>

#include "georef/fit.h"

namespace georef {

// chart.png -> chart.json (any other name: the name with .json added).
std::string SidecarPath(const std::string& pngPath);

struct SidecarFacts {
  std::string station, area;
  int lpm = 0, ioc = 0;  // 0: not known
};

// The facts and the fit written into the sidecar, the members another
// writer put there kept.  Empty on success, else the error naming the file.
std::string WriteSidecar(const std::string& pngPath, const SidecarFacts& facts, const Fit* fit);

// The facts a sidecar holds (empty without one; `error` for one that
// cannot be read).
std::optional<SidecarFacts> ReadSidecarFacts(const std::string& pngPath, std::string& error);

// The fit a sidecar holds: empty without a sidecar or without "georef" in
// it; a sidecar that cannot be read sets `error`.
std::optional<Fit> ReadSidecarFit(const std::string& pngPath, std::string& error);

}  // namespace georef
