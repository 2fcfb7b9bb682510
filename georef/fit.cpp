/*
 * Turns points of known pixel and place into a two-way map between a chart's pixels and the earth.
 * FitChart picks the projection's parameters from the request and the points, and FitWith projects
 * each place to the plane, solves for the affine map by least squares and measures what is left
 * over at each point. A polar chart goes through FitWith a second time with a better central
 * meridian. PlaceAt and PixelOf then chain the affine map with a Projector, which must be made
 * from the fit's own projection.
 */
#include "georef/fit.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace georef {

namespace {

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// Rounds first, then trims: 812 at three places goes from 812.000 to 812. Zeros are cut only after
// a decimal point, so 100 at no places stays 100, and a tiny negative that rounds to -0.000 comes
// out as 0.
std::string Decimal(double value, int places) {
  char text[40];
  std::snprintf(text, sizeof text, "%.*f", places, value);
  std::string s = text;
  if (s.find('.') != std::string::npos) {
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
  }
  return s == "-0" ? "0" : s;
}

std::optional<double> PixelNumber(std::string_view text) {
  const std::string s(text);
  // Only digits and points get as far as strtod, which shuts out signs, exponents, blanks, inf and
  // nan.
  if (s.empty() || s.find_first_not_of("0123456789.") != std::string::npos) return std::nullopt;
  char* end = nullptr;
  const double v = std::strtod(s.c_str(), &end);
  // Catches what the character test lets through: 1.2.3 stops at the second point, and a lone
  // point converts nothing.
  if (*end != '\0') return std::nullopt;
  return v;
}

// The line through the points' plane coordinates, fitted to one pixel
// coordinate: pixel = k t + m.  False when the points cannot tell the scale.
bool FitLine(const std::vector<double>& t, const std::vector<double>& pixel, double& k, double& m) {
  const double n = double(t.size());
  double meanT = 0, meanP = 0;
  // Working from the means takes m out of the equations, leaving k to be found alone, and keeps
  // large plane coordinates from swamping the sums.
  for (std::size_t i = 0; i < t.size(); ++i) meanT += t[i] / n, meanP += pixel[i] / n;
  double stt = 0, stp = 0, spread = 0;
  for (std::size_t i = 0; i < t.size(); ++i) {
    stt += (t[i] - meanT) * (t[i] - meanT);
    stp += (t[i] - meanT) * (pixel[i] - meanP);
    // Measured from the mean, not between points, so two points pass the test below only when at
    // least 2 apart.
    spread = std::max(spread, std::fabs(t[i] - meanT));
  }
  // Points within a metre of each other on this axis tell nothing.
  if (spread < 1) return false;
  // With t of 0 and 10 and pixels 5 and 25, stt is 50 and stp 100, so k = 2 and m = 15 - 2 * 5 =
  // 5.
  k = stp / stt;
  m = meanP - k * meanT;
  return true;
}

// pixel = a X + b Y + c by least squares.  False for points in a line.
bool FitPlane(const std::vector<PlanePoint>& at, const std::vector<double>& pixel, double& a, double& b, double& c) {
  const double n = double(at.size());
  double mx = 0, my = 0, mp = 0;
  for (std::size_t i = 0; i < at.size(); ++i) mx += at[i].x / n, my += at[i].y / n, mp += pixel[i] / n;
  double sxx = 0, sxy = 0, syy = 0, sxp = 0, syp = 0;
  for (std::size_t i = 0; i < at.size(); ++i) {
    const double dx = at[i].x - mx, dy = at[i].y - my, dp = pixel[i] - mp;
    sxx += dx * dx, sxy += dx * dy, syy += dy * dy, sxp += dx * dp, syp += dy * dp;
  }
  // The determinant of the two equations left for a and b once the means are taken out. Points
  // (0,0), (1,1), (2,2) give sxx = syy = sxy = 2 and so 0. Being compared with sxx * syy, the
  // limit does not depend on the chart's scale.
  const double det = sxx * syy - sxy * sxy;
  // Collinear points: the determinant vanishes against its terms' size.
  if (!(det > 1e-9 * sxx * syy) || sxx <= 0 || syy <= 0) return false;
  a = (sxp * syy - syp * sxy) / det;
  b = (syp * sxx - sxp * sxy) / det;
  c = mp - a * mx - b * my;
  return true;
}

// Longitudes of points spread across the 180° meridian taken as one run
// (170E and 170W: 170 and 190), so their mean is the chart's middle.
double MiddleLongitude(const std::vector<ControlPoint>& points) {
  // Needs at least one point, which FitChart's count check ensures. For 170 and -170 the sum is
  // 170 + 190, so the mean is 180 and not the 0 of a plain average.
  const double first = points.front().place.longitude;
  double sum = 0;
  for (const ControlPoint& p : points) sum += first + WrappedLongitude(p.place.longitude - first);
  return WrappedLongitude(sum / double(points.size()));
}

struct Trial {
  Fit fit;
  std::string error;
};

// One fit for a fixed projection shape; a non-empty error means that the fit in the Trial is not
// to be used.
Trial FitWith(const FitRequest& request, const ProjectionSpec& shape) {
  Trial trial;
  std::string error;
  const std::unique_ptr<Projector> projector = Projector::Create(shape, error);
  if (!projector) return {{}, error};
  std::vector<PlanePoint> plane;
  std::vector<double> xs, ys, px, py;
  for (const ControlPoint& p : request.points) {
    const std::optional<PlanePoint> at = projector->Forward(p.place);
    if (!at) return {{}, "point " + Quoted(FormatControlPoint(p)) + " has no place on the " + ProjectionName(shape.kind) + " chart"};
    plane.push_back(*at);
    xs.push_back(at->x), ys.push_back(at->y), px.push_back(p.x), py.push_back(p.y);
  }
  Fit& fit = trial.fit;
  fit.projection = shape;
  fit.points = request.points;
  Affine& m = fit.planeToPixel;
  if (shape.kind == ProjectionKind::kPolar) {
    if (!FitPlane(plane, px, m.a, m.b, m.c) || !FitPlane(plane, py, m.d, m.e, m.f))
      return {{}, "the points lie in a line: a polar chart's fit needs three not in a line"};
  } else {
    // On these projections x depends on longitude alone and y on latitude alone, so each axis gets
    // its own line and the cross terms stay zero.
    m.b = m.d = 0;
    if (!FitLine(xs, px, m.a, m.c)) return {{}, "the points all lie on one meridian: two of them must differ in longitude"};
    if (!FitLine(ys, py, m.e, m.f)) return {{}, "the points all lie on one parallel: two of them must differ in latitude"};
  }
  // Inverse divides by this determinant. It is zero when, say, two points differ in longitude but
  // share one pixel x, giving a = 0; the negated test refuses NaN as well.
  if (!(std::fabs(m.a * m.e - m.b * m.d) > 0)) return {{}, "the points give the chart no extent"};
  fit.pixelToPlane = m.Inverse();
  // With just the needed number the map passes through every point, so the residuals are near zero
  // and prove nothing.
  fit.checked = request.points.size() > PointsNeeded(shape.kind);
  for (std::size_t i = 0; i < request.points.size(); ++i) {
    const ControlPoint& p = request.points[i];
    const PlanePoint at = m.Apply(plane[i]);
    Residual r;
    r.pixels = std::hypot(at.x - p.x, at.y - p.y);
    // PlaceAt reads pixelToPlane, so that has to be set before this loop.
    const std::optional<geo::Position> there = fit.PlaceAt(*projector, p.x, p.y);
    r.nauticalMiles = there ? NauticalMiles(*there, p.place) : INFINITY;
    fit.residuals.push_back(r);
  }
  return trial;
}

}  // namespace

// The first '=' parts pixel from place before any comma is sought, so the comma inside 40N,150W is
// left to geo::ParsePosition.
geo::Parsed<ControlPoint> ParseControlPoint(std::string_view text) {
  const std::string form = " (write it as X,Y=LAT,LON, e.g. 812,440=40N,150W)";
  const std::size_t equals = text.find('=');
  if (equals == std::string_view::npos) return {std::nullopt, "bad point " + Quoted(text) + ": no '='" + form};
  const std::string_view pixel = text.substr(0, equals);
  const std::size_t comma = pixel.find(',');
  const std::optional<double> x = comma == std::string_view::npos ? std::nullopt : PixelNumber(pixel.substr(0, comma));
  const std::optional<double> y = comma == std::string_view::npos ? std::nullopt : PixelNumber(pixel.substr(comma + 1));
  if (!x || !y) return {std::nullopt, "bad point " + Quoted(text) + ": " + Quoted(pixel) + " is no pixel X,Y" + form};
  const geo::Parsed<geo::Position> place = geo::ParsePosition(text.substr(equals + 1));
  if (!place) return {std::nullopt, "bad point " + Quoted(text) + ": " + place.error};
  return {ControlPoint{*x, *y, *place}, {}};
}

std::string FormatControlPoint(const ControlPoint& p) {
  const auto angle = [](double v, char plus, char minus) { return Decimal(std::fabs(v), 6) + (v < 0 ? minus : plus); };
  return Decimal(p.x, 3) + "," + Decimal(p.y, 3) + "=" + angle(p.place.latitude, 'N', 'S') + "," +
         angle(p.place.longitude, 'E', 'W');
}

// Needs a * e - b * d to be other than zero. The shift is turned back through the inverted terms:
// with a = 2, e = 1, c = 10 and the rest 0, x = 3 maps to 16, and inv.a = 0.5 with inv.c = -5
// brings it back to 3.
Affine Affine::Inverse() const {
  const double det = a * e - b * d;
  Affine inv;
  inv.a = e / det, inv.b = -b / det, inv.d = -d / det, inv.e = a / det;
  inv.c = -(inv.a * c + inv.b * f);
  inv.f = -(inv.d * c + inv.e * f);
  return inv;
}

// The first of equals wins. Without residuals it still returns 0, so test for that before
// indexing.
std::size_t Fit::Worst() const {
  std::size_t worst = 0;
  for (std::size_t i = 1; i < residuals.size(); ++i)
    if (residuals[i].pixels > residuals[worst].pixels) worst = i;
  return worst;
}

std::optional<geo::Position> Fit::PlaceAt(const Projector& projector, double x, double y) const {
  return projector.Inverse(pixelToPlane.Apply({x, y}));
}

std::optional<PlanePoint> Fit::PixelOf(const Projector& projector, const geo::Position& place) const {
  const std::optional<PlanePoint> at = projector.Forward(place);
  if (!at) return std::nullopt;
  return planeToPixel.Apply(*at);
}

std::size_t PointsNeeded(ProjectionKind kind) { return kind == ProjectionKind::kPolar ? 3 : 2; }

geo::Parsed<Fit> FitChart(const FitRequest& request) {
  const std::size_t needed = PointsNeeded(request.kind);
  if (request.points.size() < needed)
    return {std::nullopt, "a " + ProjectionName(request.kind) + " chart's fit needs " + std::to_string(needed) +
                              " points or more; " + std::to_string(request.points.size()) + " given"};
  ProjectionSpec shape;
  shape.kind = request.kind;
  shape.centralLongitude = MiddleLongitude(request.points);
  if (request.kind == ProjectionKind::kPolar) {
    double meanLatitude = 0;
    for (const ControlPoint& p : request.points) meanLatitude += p.place.latitude;
    // meanLatitude holds a sum, but only its sign counts here: it puts the default true latitude
    // in the points' hemisphere.
    const double side = meanLatitude < 0 ? -1 : 1;
    shape.trueLatitude = request.trueLatitude.value_or(side * kDefaultPolarTrueLatitude);
    if (shape.trueLatitude == 0) return {std::nullopt, "a polar chart's true latitude cannot be the equator"};
  } else {
    shape.trueLatitude = request.trueLatitude.value_or(0);
  }
  Trial trial = FitWith(request, shape);
  if (!trial.error.empty()) return {std::nullopt, trial.error};
  if (request.kind == ProjectionKind::kPolar) {
    // The central meridian made the one running straight down the chart
    // from the pole, so that a GIS shows the chart upright.
    std::string error;
    const std::unique_ptr<Projector> projector = Projector::Create(shape, error);
    const PlanePoint pole = trial.fit.planeToPixel.Apply({0, 0});
    // Pixel y grows downwards, so +100 lies below the pole on a northern chart; on a southern one
    // the pixel taken is 100 above it.
    const std::optional<geo::Position> below =
        projector ? trial.fit.PlaceAt(*projector, pole.x, pole.y + (shape.trueLatitude > 0 ? 100 : -100)) : std::nullopt;
    if (below) {
      ProjectionSpec upright = shape;
      upright.centralLongitude = below->longitude;
      // The new meridian only turns the plane about the pole, which the affine map takes up.
      // Should the second fit fail, the first one stands.
      Trial again = FitWith(request, upright);
      if (again.error.empty()) trial = std::move(again);
    }
  }
  return {std::move(trial.fit), {}};
}

std::string CheckResiduals(const Fit& fit, double maxPixels) {
  // A fit with no points to spare passes whatever the limit, as its residuals cannot show a wrong
  // point.
  if (!fit.checked || fit.residuals.empty()) return {};
  const std::size_t worst = fit.Worst();
  const Residual& r = fit.residuals[worst];
  if (r.pixels <= maxPixels) return {};
  return "point " + std::to_string(worst + 1) + " (" + FormatControlPoint(fit.points[worst]) + ") lies " +
         Decimal(r.pixels, 1) + " px (" + Decimal(r.nauticalMiles, 1) + " nm) from the fit, over the limit of " +
         Decimal(maxPixels, 1) + " px: a wrong point?";
}

}  // namespace georef
