/*
 * Shapes are reduced to horizontal runs of pixels, one row at a time. Discs and polygons work out
 * where each pixel row's centre line enters and leaves the shape and pass that span to FillRect,
 * which does the clipping. Wide lines are chains of discs, while thin ones set single pixels.
 */
#include "bitmap.h"

#include <algorithm>
#include <cmath>

namespace chartx {

// Negative sizes become 0. The pixel count is taken from width_ and height_, so those must stay
// declared before pixels_.
Bitmap::Bitmap(int width, int height)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), pixels_(std::size_t(width_) * height_, 0) {}

void Bitmap::FillRect(int x0, int y0, int x1, int y1, bool black) {
  x0 = std::max(x0, 0), y0 = std::max(y0, 0);
  x1 = std::min(x1, width_), y1 = std::min(y1, height_);
  for (int y = y0; y < y1; ++y) std::fill_n(pixels_.begin() + std::ptrdiff_t(y) * width_ + x0, std::max(x1 - x0, 0), black);
}

void FillDisc(Bitmap& bitmap, Point centre, double radius, bool black) {
  const int y0 = int(std::floor(centre.y - radius)), y1 = int(std::ceil(centre.y + radius));
  for (int y = y0; y <= y1; ++y) {
    // Pythagoras at the row's centre: with radius 2 and centre (5, 5), row 5 has dy 0.5 and reach
    // 1.94, so pixels 3 to 6 are filled.
    const double dy = y + 0.5 - centre.y, half = radius * radius - dy * dy;
    if (half < 0) continue;
    const double reach = std::sqrt(half);
    bitmap.FillRect(int(std::lround(centre.x - reach)), y, int(std::lround(centre.x + reach)), y + 1, black);
  }
}

// The pen is stamped at every pixel step along the line; a one-pixel pen is a
// plain run of pixels, so thin lines stay one pixel thin.
void DrawLine(Bitmap& bitmap, Point a, Point b, double width, bool black) {
  // The longer axis moves one pixel per step, so the line has no gaps; the minimum of 1 avoids
  // dividing by zero when both ends coincide.
  const double steps = std::max({std::abs(b.x - a.x), std::abs(b.y - a.y), 1.0});
  // Skip the parts that lie far outside: isobars and coastlines run off the chart.
  const double margin = width + 2;
  if (std::max(a.x, b.x) < -margin || std::min(a.x, b.x) > bitmap.Width() + margin ||
      std::max(a.y, b.y) < -margin || std::min(a.y, b.y) > bitmap.Height() + margin)
    return;
  for (int i = 0; i <= int(steps); ++i) {
    const double t = i / steps;
    const Point p{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
    if (width <= 1.5)
      bitmap.Set(int(std::floor(p.x)), int(std::floor(p.y)), black);
    else
      FillDisc(bitmap, p, width / 2, black);
  }
}

void DrawPolyline(Bitmap& bitmap, const std::vector<Point>& points, double width) {
  for (std::size_t i = 1; i < points.size(); ++i) DrawLine(bitmap, points[i - 1], points[i], width);
}

void FillPolygon(Bitmap& bitmap, const std::vector<Point>& outline, bool black) {
  if (outline.size() < 3) return;
  double top = outline[0].y, bottom = outline[0].y;
  for (const Point& p : outline) top = std::min(top, p.y), bottom = std::max(bottom, p.y);
  std::vector<double> crossings;
  for (int y = std::max(0, int(std::floor(top))); y <= std::min(bitmap.Height() - 1, int(std::ceil(bottom))); ++y) {
    const double cy = y + 0.5;
    crossings.clear();
    for (std::size_t i = 0; i < outline.size(); ++i) {
      const Point& p = outline[i];
      const Point& q = outline[(i + 1) % outline.size()];
      // Counting a vertex on the centre line to one side only keeps the crossings even in number,
      // and level edges never reach the division.
      if ((p.y <= cy) != (q.y <= cy)) crossings.push_back(p.x + (cy - p.y) / (q.y - p.y) * (q.x - p.x));
    }
    std::sort(crossings.begin(), crossings.end());
    // Sorted crossings pair up as entry and exit: 2.3 and 5.6 fill pixels 2 to 5.
    for (std::size_t i = 0; i + 1 < crossings.size(); i += 2)
      bitmap.FillRect(int(std::lround(crossings[i])), y, int(std::lround(crossings[i + 1])), y + 1, black);
  }
}

image::GreyImage ToGreyImage(const Bitmap& bitmap) {
  image::GreyImage grey(bitmap.Width(), bitmap.Height());
  for (int y = 0; y < bitmap.Height(); ++y)
    for (int x = 0; x < bitmap.Width(); ++x)
      if (bitmap.Black(x, y)) grey.At(x, y) = 0;
  return grey;
}

}  // namespace chartx
