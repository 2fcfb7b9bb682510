/*
 * Redraws a chart on an upright Mercator grid. ToMercator first walks the chart's border to find
 * its Mercator extent, then chooses a pixel size and from it the new fit. It then works backwards:
 * each new pixel is taken through one PROJ pipeline to the old chart's plane, through the old fit
 * to a pixel position, and read there by Sample. Going from target to source leaves no holes in
 * the result. Last, the control points are moved to their new pixels.
 */
#include "georef/reproject.h"

#include <algorithm>
#include <cmath>

#include <proj.h>

namespace georef {

namespace {

// Mercator's y grows without bound towards the poles, so the extent needs a limit.
constexpr double kHighestLatitude = 85;
constexpr int kBorderStep = 4;       // pixels between the border's samples
constexpr double kMaxGrowth = 3;     // the Mercator chart at most this many times the chart's side
constexpr std::uint8_t kPaper = 255;

// Bilinear reading with pixel centres at whole numbers, so the chart reaches from -0.5 to width -
// 0.5. At x = 2.25 column 2 counts 0.75 and column 3 0.25. In the outer half pixel the clamp
// repeats the edge pixel. The negated test also sends NaN to paper.
std::uint8_t Sample(const image::GreyImage& chart, double x, double y) {
  if (!(x >= -0.5 && y >= -0.5 && x <= chart.width - 0.5 && y <= chart.height - 0.5)) return kPaper;
  const double fx = std::clamp(x, 0.0, double(chart.width - 1)), fy = std::clamp(y, 0.0, double(chart.height - 1));
  const int x0 = int(fx), y0 = int(fy);
  const int x1 = std::min(x0 + 1, chart.width - 1), y1 = std::min(y0 + 1, chart.height - 1);
  const double tx = fx - x0, ty = fy - y0;
  const double top = chart.At(x0, y0) * (1 - tx) + chart.At(x1, y0) * tx;
  const double bottom = chart.At(x0, y1) * (1 - tx) + chart.At(x1, y1) * tx;
  return std::uint8_t(std::lround(top * (1 - ty) + bottom * ty));
}

std::string WithoutDefaults(std::string definition) {
  const std::string tail = " +no_defs";
  if (definition.size() > tail.size() && definition.compare(definition.size() - tail.size(), tail.size(), tail) == 0)
    definition.resize(definition.size() - tail.size());
  return definition;
}

}  // namespace

geo::Parsed<MercatorChart> ToMercator(const image::GreyImage& chart, const Fit& fit) {
  std::string error;
  const std::unique_ptr<Projector> source = Projector::Create(fit.projection, error);
  ProjectionSpec mercatorSpec;
  mercatorSpec.kind = ProjectionKind::kMercator;
  // With the chart's own central longitude the Mercator's cut lies 180° away from it, so a chart
  // centred near the 180° meridian is not split.
  mercatorSpec.centralLongitude = fit.projection.centralLongitude;
  mercatorSpec.wgs84 = true;
  const std::unique_ptr<Projector> mercator = source ? Projector::Create(mercatorSpec, error) : nullptr;
  if (!mercator) return {std::nullopt, error};

  // The Mercator extent: the chart's border.
  double xMin = INFINITY, xMax = -INFINITY, yMin = INFINITY, yMax = -INFINITY;
  // Widens the extent by one border point given in chart pixels. Points with no place on the earth
  // or in Mercator are skipped, and latitudes past the limit are pulled back to it.
  const auto take = [&](double x, double y) {
    std::optional<geo::Position> place = fit.PlaceAt(*source, x, y);
    if (!place) return;
    place->latitude = std::clamp(place->latitude, -kHighestLatitude, kHighestLatitude);
    if (const std::optional<PlanePoint> at = mercator->Forward(*place)) {
      xMin = std::min(xMin, at->x), xMax = std::max(xMax, at->x);
      yMin = std::min(yMin, at->y), yMax = std::max(yMax, at->y);
    }
  };
  const double right = chart.width - 0.5, bottom = chart.height - 0.5;
  for (double x = -0.5; x < right; x += kBorderStep) take(x, -0.5), take(x, bottom);
  for (double y = -0.5; y < bottom; y += kBorderStep) take(-0.5, y), take(right, y);
  // Both loops stop short of their end, so this corner would be missed; the other three are the
  // loops' starting points.
  take(right, bottom);
  if (fit.projection.kind == ProjectionKind::kPolar) {
    // Round the pole the chart's longitudes run all the way: its Mercator
    // would be the whole world wide, which no reader takes as one chart.
    const PlanePoint pole = fit.planeToPixel.Apply({0, 0});
    if (pole.x >= -0.5 && pole.x <= right && pole.y >= -0.5 && pole.y <= bottom)
      return {std::nullopt, "the chart holds the pole, which a Mercator chart cannot show (the GeoTIFF does)"};
  }
  // Also catches a border with no usable point, where the limits still hold their starting
  // infinities.
  if (!(xMax > xMin && yMax > yMin)) return {std::nullopt, "the chart has no extent in Mercator"};

  // About as many pixels as the chart has, within kMaxGrowth on each side.
  double size = std::sqrt((xMax - xMin) * (yMax - yMin) / (double(chart.width) * chart.height));
  const double limitSide = kMaxGrowth * std::max(chart.width, chart.height);
  size = std::max({size, (xMax - xMin) / limitSide, (yMax - yMin) / limitSide});
  const int width = std::max(1, int(std::ceil((xMax - xMin) / size)));
  const int height = std::max(1, int(std::ceil((yMax - yMin) / size)));

  MercatorChart out;
  out.chart = image::GreyImage(width, height, kPaper);
  out.fit.projection = mercatorSpec;
  // The half pixels put the centre of pixel (0, 0) just inside the north-west corner. The vertical
  // step is negative because rows run down while y runs north. WriteKap refuses a fit whose two
  // cross terms are not 0.
  out.fit.pixelToPlane = {size, 0, xMin + size / 2, 0, -size, yMax - size / 2};
  out.fit.planeToPixel = out.fit.pixelToPlane.Inverse();
  out.fit.checked = fit.checked;

  // The whole way from the Mercator plane to the chart's plane as one PROJ
  // pipeline, a row at a time.
  PJ_CONTEXT* context = proj_context_create();
  proj_context_set_enable_network(context, 0);
  // Mercator metres go back to longitude and latitude, then forward into the chart's projection.
  // The steps contain no datum shift, so latitudes on the ellipsoid pass unchanged to the sphere.
  const std::string pipeline = "+proj=pipeline +step +inv " + WithoutDefaults(ProjDefinition(mercatorSpec)) +
                               " +step " + WithoutDefaults(ProjDefinition(fit.projection));
  PJ* pj = proj_create(context, pipeline.c_str());
  if (!pj) {
    proj_context_destroy(context);
    return {std::nullopt, "PROJ refuses \"" + pipeline + "\""};
  }
  std::vector<double> xs(static_cast<std::size_t>(width)), ys(static_cast<std::size_t>(width));
  for (int v = 0; v < height; ++v) {
    for (int u = 0; u < width; ++u) {
      const PlanePoint at = out.fit.pixelToPlane.Apply({double(u), double(v)});
      xs[std::size_t(u)] = at.x, ys[std::size_t(u)] = at.y;
    }
    // Transforms the row in place, so the arrays must be refilled with Mercator coordinates for
    // every row.
    proj_trans_generic(pj, PJ_FWD, xs.data(), sizeof(double), std::size_t(width), ys.data(), sizeof(double),
                       std::size_t(width), nullptr, 0, 0, nullptr, 0, 0);
    for (int u = 0; u < width; ++u) {
      const double x = xs[std::size_t(u)], y = ys[std::size_t(u)];
      // PROJ marks a point it cannot transform with HUGE_VAL. Such a pixel keeps the paper white
      // the image was filled with.
      if (!std::isfinite(x) || !std::isfinite(y) || x == HUGE_VAL) continue;
      const PlanePoint pixel = fit.planeToPixel.Apply({x, y});
      out.chart.At(u, v) = Sample(chart, pixel.x, pixel.y);
    }
  }
  proj_destroy(pj);
  proj_context_destroy(context);

  // The points, where the Mercator chart puts them.
  for (const ControlPoint& p : fit.points) {
    const std::optional<PlanePoint> pixel = out.fit.PixelOf(*mercator, p.place);
    if (pixel) out.fit.points.push_back({pixel->x, pixel->y, p.place});
  }
  // Residuals are carried over, not computed anew, and only if no point was dropped above;
  // otherwise the two lists would differ in length.
  if (out.fit.points.size() == fit.points.size()) out.fit.residuals = fit.residuals;
  return {std::move(out), {}};
}

}  // namespace georef
