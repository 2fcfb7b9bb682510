#include "georef_overlay.h"

#include <algorithm>
#include <cmath>

namespace chartx {

namespace {

constexpr int kStepsAcross = 100;
constexpr int kCrossArm = 12;
constexpr std::uint8_t kInk = 0, kPaper = 255;
// Degrees between the samples of a grid line: short enough to keep a
// polar chart's parallels round.
constexpr double kLineStep = 0.1;

void Dot(image::GreyImage& p, int x, int y, std::uint8_t value) {
  if (x >= 0 && y >= 0 && x < p.width && y < p.height) p.At(x, y) = value;
}

// A line of ink between two pixels, one pixel wide.
void Line(image::GreyImage& p, georef::PlanePoint a, georef::PlanePoint b) {
  const double length = std::max(std::fabs(b.x - a.x), std::fabs(b.y - a.y));
  // A jump (a line leaving the projection's plane) is not drawn.
  if (length > std::max(p.width, p.height) / 4.0) return;
  const int steps = std::max(1, int(std::ceil(length)));
  for (int i = 0; i <= steps; ++i) {
    const double t = double(i) / steps;
    Dot(p, int(std::lround(a.x + (b.x - a.x) * t)), int(std::lround(a.y + (b.y - a.y) * t)), kInk);
  }
}

}  // namespace

GeorefOverlay::GeorefOverlay(georef::Fit fit, std::shared_ptr<georef::Projector> projector, int width, int height)
    : fit_(std::move(fit)), projector_(std::move(projector)), width_(width), height_(height), x_(width / 2.0),
      y_(height / 2.0) {
  // The chart's span across its middle row tells the grid's spacing.
  const std::optional<geo::Position> west = fit_.PlaceAt(*projector_, 0, height / 2.0);
  const std::optional<geo::Position> east = fit_.PlaceAt(*projector_, width - 1, height / 2.0);
  if (west && east && std::fabs(georef::WrappedLongitude(east->longitude - west->longitude)) < 30) spacing_ = 5;
}

std::optional<GeorefOverlay> GeorefOverlay::Create(georef::Fit fit, const image::GreyImage& chart, std::string& error) {
  std::unique_ptr<georef::Projector> projector = georef::Projector::Create(fit.projection, error);
  if (!projector) return std::nullopt;
  return GeorefOverlay(std::move(fit), std::shared_ptr<georef::Projector>(std::move(projector)), chart.width,
                       chart.height);
}

void GeorefOverlay::Move(int dx, int dy) {
  const double step = std::max(1.0, double(width_) / kStepsAcross);
  x_ = std::clamp(x_ + dx * step, 0.0, double(std::max(0, width_ - 1)));
  y_ = std::clamp(y_ + dy * step, 0.0, double(std::max(0, height_ - 1)));
}

std::string GeorefOverlay::CursorPlace() const {
  const std::optional<geo::Position> place = fit_.PlaceAt(*projector_, x_, y_);
  if (!place) return "off the projection";
  return geo::FormatLatitude(place->latitude) + "  " + geo::FormatLongitude(place->longitude);
}

void GeorefOverlay::DrawGraticule(image::GreyImage& picture) const {
  const auto draw = [&](auto placeAt, double from, double to) {
    std::optional<georef::PlanePoint> last;
    for (double t = from; t <= to + 1e-9; t += kLineStep) {
      const std::optional<georef::PlanePoint> at = fit_.PixelOf(*projector_, placeAt(t));
      if (at && last) Line(picture, *last, *at);
      last = at;
    }
  };
  const double polar = fit_.projection.kind == georef::ProjectionKind::kPolar;
  // Mercator has no poles: its lines stop short of them.
  const double highest = fit_.projection.kind == georef::ProjectionKind::kMercator ? 85 : polar ? 89.9 : 90;
  for (double lat = -90 + spacing_; lat < 90; lat += spacing_)
    draw([&](double lon) { return geo::Position{lat, lon}; }, fit_.projection.centralLongitude - 180,
         fit_.projection.centralLongitude + 180);
  for (double lon = -180; lon < 180; lon += spacing_)
    draw([&](double lat) { return geo::Position{lat, lon}; }, -highest, highest);
}

image::GreyImage GeorefOverlay::Drawn(const image::GreyImage& chart) const {
  image::GreyImage picture = chart;
  if (graticule_) DrawGraticule(picture);
  // The cross: ink with paper beside it, seen on black and on white.
  const int cx = int(std::lround(x_)), cy = int(std::lround(y_));
  for (int d = -kCrossArm; d <= kCrossArm; ++d) {
    for (int side : {-2, 2}) Dot(picture, cx + d, cy + side, kPaper), Dot(picture, cx + side, cy + d, kPaper);
    for (int w = -1; w <= 1; ++w) Dot(picture, cx + d, cy + w, kInk), Dot(picture, cx + w, cy + d, kInk);
  }
  return picture;
}

OverlayKey TakeOverlayKey(std::string& typed, bool complete) {
  if (typed.empty()) return OverlayKey::kNone;
  const char first = typed[0];
  if (first != '\x1b') {
    typed.erase(0, 1);
    if (first == 'g' || first == 'G') return OverlayKey::kGraticule;
    if (first == 'q' || first == 'Q') return OverlayKey::kEnd;
    return OverlayKey::kOther;
  }
  if (typed.size() == 1) {
    if (!complete) return OverlayKey::kIncomplete;
    typed.clear();
    return OverlayKey::kEnd;
  }
  // CSI or SS3 arrows: ESC [ A, ESC O A; a CSI with parameters (ESC [ 1 ; 2 A) too.
  if (typed[1] == '[' || typed[1] == 'O') {
    std::size_t end = 2;
    while (end < typed.size() && ((typed[end] >= '0' && typed[end] <= '9') || typed[end] == ';')) ++end;
    if (end >= typed.size()) {
      if (!complete) return OverlayKey::kIncomplete;
      typed.clear();
      return OverlayKey::kOther;
    }
    const char final = typed[end];
    typed.erase(0, end + 1);
    switch (final) {
      case 'A': return OverlayKey::kUp;
      case 'B': return OverlayKey::kDown;
      case 'C': return OverlayKey::kRight;
      case 'D': return OverlayKey::kLeft;
      default: return OverlayKey::kOther;
    }
  }
  // Esc and then another key: Esc ends.
  typed.erase(0, 1);
  return OverlayKey::kEnd;
}

}  // namespace chartx
