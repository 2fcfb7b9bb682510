// A black-and-white picture as a fax recorder prints it, and the few shapes
// a chart is drawn with. Coordinates are pixels, x to the right, y down;
// whatever falls outside the picture is cut off.
#pragma once

#include <cstdint>
#include <vector>

#include "image/grey_image.h"

namespace chartx {

struct Point {
  double x = 0, y = 0;
};

class Bitmap {
 public:
  Bitmap(int width, int height);  // all white
  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Black(int x, int y) const {
    return x >= 0 && y >= 0 && x < width_ && y < height_ && pixels_[std::size_t(y) * width_ + x];
  }
  void Set(int x, int y, bool black = true) {
    if (x >= 0 && y >= 0 && x < width_ && y < height_) pixels_[std::size_t(y) * width_ + x] = black;
  }
  // Pixels x0..x1-1, y0..y1-1.
  void FillRect(int x0, int y0, int x1, int y1, bool black = true);

 private:
  int width_, height_;
  std::vector<std::uint8_t> pixels_;
};

// A round pen `width` pixels across (at least one pixel) from a to b.
void DrawLine(Bitmap& bitmap, Point a, Point b, double width, bool black = true);
void DrawPolyline(Bitmap& bitmap, const std::vector<Point>& points, double width);
// Even-odd fill of the pixels whose centres lie inside the outline.
void FillPolygon(Bitmap& bitmap, const std::vector<Point>& outline, bool black = true);
void FillDisc(Bitmap& bitmap, Point centre, double radius, bool black = true);

// Black ink 0, white paper 255.
image::GreyImage ToGreyImage(const Bitmap& bitmap);

}  // namespace chartx
