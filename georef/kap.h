// A chart as a KAP file (BSB 3), the raster chart format chart plotters
// read: a text header (the chart's name, size, Mercator projection, grey
// palette and reference points tying pixels to places), then the rows
// run-length coded, then the table of where each row starts.
#pragma once

#include <string>

#include "georef/fit.h"
#include "image/grey_image.h"

namespace georef {

// Reference points on a grid of this many by this many across the chart,
// so that a reader interpolating between them stays on the projection.
inline constexpr int kKapReferenceGrid = 5;

// The chart must be Mercator and upright (ToMercator gives one).  Empty on
// success, else the error naming the file; written through a temporary
// file renamed over `path`.
std::string WriteKap(const std::string& path, const image::GreyImage& chart, const Fit& fit, const std::string& name);

// The bytes of the same, for the tests of the coding.
std::string KapBytes(const image::GreyImage& chart, const Fit& fit, const std::string& name);

}  // namespace georef
