// The synthetic surface pressure of the sample chart and its isobars.
#pragma once

#include <vector>

#include "bitmap.h"

namespace chartx {

// A high or a low: a Gaussian bump of the pressure, `hPa` at its centre,
// falling off with `radius` (chart units).
struct PressureCentre {
  Point at;
  double hPa;
  double radius;
};

struct PressureField {
  double base = 1013;
  std::vector<PressureCentre> centres;
  double At(Point p) const;
};

// One isobar: closed (its last point is its first) or running from one edge
// of the chart to another.
struct Isobar {
  int hPa;
  std::vector<Point> points;
  bool closed;
};

// The isobars every `interval` hPa over a width x height chart, traced by
// marching squares on a grid of `cell` units.
std::vector<Isobar> TraceIsobars(const PressureField& field, double width, double height, double cell, int interval);

}  // namespace chartx
