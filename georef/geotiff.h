// A chart as a GeoTIFF: 8-bit grey, deflate-compressed, its projection in
// GeoKeys (a user-defined projected system on the sphere PROJ computes on)
// and its pixels tied to the plane by the fit.
#pragma once

#include <string>

#include "georef/fit.h"
#include "image/grey_image.h"

namespace georef {

// GDAL's geotransform of the fit: plane x = g[0] + u g[1] + v g[2],
// y = g[3] + u g[4] + v g[5] for raster coordinates u, v from the top
// left corner of the top left pixel (a pixel's centre at +0.5).
struct GeoTransform {
  double g[6];
};
GeoTransform GeoTransformOf(const Fit& fit);

// Empty on success; else the error, naming the file.  Written through a
// temporary file renamed over `path`.
std::string WriteGeoTiff(const std::string& path, const image::GreyImage& chart, const Fit& fit);

}  // namespace georef
