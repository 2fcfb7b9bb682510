// The chart's map projection: polar stereographic, as fax charts of the
// northern hemisphere are drawn, in chart units (x right, y down).
#pragma once

#include "bitmap.h"

namespace chartx {

struct LatLon {
  double lat = 0, lon = 0;  // degrees, north and east positive
};

class PolarStereographic {
 public:
  // `centralLon` runs straight down the chart from the pole at `pole`;
  // `scale` is the distance from the pole to the equator.
  PolarStereographic(double centralLon, double scale, Point pole)
      : centralLon_(centralLon), scale_(scale), pole_(pole) {}
  Point ToChart(LatLon place) const;
  LatLon ToLatLon(Point at) const;

 private:
  double centralLon_, scale_;
  Point pole_;
};

// The sample chart: 1600 x 1120 units, 20 W down the middle, the pole just
// above the top edge; the North Atlantic with North America on the left and
// Europe on the right.
constexpr double kChartWidth = 1600, kChartHeight = 1120;
PolarStereographic SampleProjection();

}  // namespace chartx
