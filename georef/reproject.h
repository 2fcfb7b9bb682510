// A chart drawn in another projection redrawn in Mercator, the one a KAP
// file holds: each Mercator pixel's place taken through PROJ to the
// chart's own plane and sampled there.
#pragma once

#include "georef/fit.h"
#include "image/grey_image.h"

namespace georef {

struct MercatorChart {
  image::GreyImage chart;
  Fit fit;  // a Mercator fit on the WGS84 ellipsoid, upright
};

// The Mercator is the WGS84 ellipsoid's, as KAP readers take it: a chart
// fitted on the sphere's is redrawn too.  Latitudes past 85° are left out;
// a polar chart that holds the pole itself is refused; what lies outside
// the chart is white paper.
geo::Parsed<MercatorChart> ToMercator(const image::GreyImage& chart, const Fit& fit);

}  // namespace georef
