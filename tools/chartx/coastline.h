// The coastlines the chart is drawn with: Natural Earth land outlines reduced
// by reduce_coastline.py to coastline.dat, which the build embeds.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "projection.h"

namespace chartx {

using Coastline = std::vector<LatLon>;

// Reads coastline.dat's form: '#' comment lines, then one polyline a line in
// hundredths of a degree, "lon lat" then the differences to the point before.
// A damaged line is reported in `error` with its number and nothing is read.
std::vector<Coastline> ParseCoastlines(std::string_view text, std::string& error);

// The embedded coastline.dat.
std::string_view EmbeddedCoastlines();

}  // namespace chartx
