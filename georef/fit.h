// A chart's georeference fitted to points whose pixel and place are known:
// the projection's plane mapped to the chart's pixels by least squares.
// Mercator and flat charts stand upright, each axis scaled on its own (two
// points and more); a polar chart may be turned and stretched (an affine
// map, three points and more).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "geo/coordinates.h"
#include "georef/projection.h"

namespace georef {

// A pixel of the chart (x right, y down, in pixels from the top left
// corner as an image viewer shows them) and the place there.
struct ControlPoint {
  double x = 0, y = 0;
  geo::Position place;
};

// "812,440=40N,150W" (the place in any form geo::ParsePosition takes); the
// error names the text.
geo::Parsed<ControlPoint> ParseControlPoint(std::string_view text);
// The same written back: "812,440=40N,150W", the place to six decimals.
std::string FormatControlPoint(const ControlPoint& point);

// x' = a x + b y + c, y' = d x + e y + f.
struct Affine {
  double a = 1, b = 0, c = 0, d = 0, e = 1, f = 0;
  PlanePoint Apply(PlanePoint p) const { return {a * p.x + b * p.y + c, d * p.x + e * p.y + f}; }
  Affine Inverse() const;
};

struct Residual {
  double pixels = 0;         // from the pixel given to where the fit puts its place
  double nauticalMiles = 0;  // from the place given to the place the fit gives its pixel
};

struct Fit {
  ProjectionSpec projection;
  Affine planeToPixel, pixelToPlane;
  std::vector<ControlPoint> points;
  std::vector<Residual> residuals;
  // More points than the fit needs: the residuals tell how well it holds.
  bool checked = false;

  std::size_t Worst() const;
  // The place at a pixel (empty off the projection's plane).
  std::optional<geo::Position> PlaceAt(const Projector& projector, double x, double y) const;
  std::optional<PlanePoint> PixelOf(const Projector& projector, const geo::Position& place) const;
};

// Points a projection's fit needs at the least.
std::size_t PointsNeeded(ProjectionKind kind);

inline constexpr double kDefaultMaxResidualPixels = 5;
// A polar chart's scale is true at 60° unless told.
inline constexpr double kDefaultPolarTrueLatitude = 60;

struct FitRequest {
  ProjectionKind kind = ProjectionKind::kMercator;
  std::optional<double> trueLatitude;  // else 0 (Mercator, flat) or 60 on the points' side (polar)
  std::vector<ControlPoint> points;
};

// The fit, or why none can be made: too few points, points that cannot
// tell the scale (all on one parallel or meridian, or in a line), a place
// off the projection.
geo::Parsed<Fit> FitChart(const FitRequest& request);

// Empty when the fit holds; else the refusal, naming the worst point, when
// it lies more than `maxPixels` from the fit.
std::string CheckResiduals(const Fit& fit, double maxPixels);

}  // namespace georef
