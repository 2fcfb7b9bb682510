/*
 * Converts places to chart points and back, through the distance from the pole and the angle
 * around it.
 */
#include "projection.h"

#include <cmath>
#include <numbers>

namespace chartx {

namespace {
constexpr double kRadians = std::numbers::pi / 180;
}

Point PolarStereographic::ToChart(LatLon place) const {
  // At the equator the tangent is 1, so rho equals scale_; at the pole it is 0.
  const double rho = scale_ * std::tan((90 - place.lat) * kRadians / 2);
  const double turn = (place.lon - centralLon_) * kRadians;
  return {pole_.x + rho * std::sin(turn), pole_.y + rho * std::cos(turn)};
}

LatLon PolarStereographic::ToLatLon(Point at) const {
  const double dx = at.x - pole_.x, dy = at.y - pole_.y;
  const double lat = 90 - 2 * std::atan(std::hypot(dx, dy) / scale_) / kRadians;
  double lon = centralLon_ + std::atan2(dx, dy) / kRadians;
  // Keeps longitudes in (-180, 180]: -20 - 170 = -190 becomes 170.
  if (lon > 180) lon -= 360;
  if (lon <= -180) lon += 360;
  return {lat, lon};
}

PolarStereographic SampleProjection() { return PolarStereographic(-20, 1740, {kChartWidth / 2, -50}); }

}  // namespace chartx
