/*
 * Turns a grey picture into black dots in three stages that share no state: choose a size, average
 * the picture to it, dither the result. FitInside returns sides of at least 1, so its extent can
 * go straight to Scaled, whose output Dithered takes as it is.
 */
#include "grey_picture.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace chartx {

Extent FitInside(Extent source, Extent area, double pixelAspect) {
  if (source.width <= 0 || source.height <= 0 || area.width <= 0 || area.height <= 0) return {1, 1};
  // In the area's pixels the source is pixelAspect times shorter.
  const double sourceHeight = source.height / pixelAspect;
  // The tighter side sets the scale. A 200 x 100 source in an 80 x 80 area with pixelAspect 2
  // counts as 50 high, so min(0.4, 1.6) gives 80 x 20.
  const double scale = std::min(area.width / double(source.width), area.height / sourceHeight);
  return {std::clamp(int(std::lround(source.width * scale)), 1, area.width),
          std::clamp(int(std::lround(sourceHeight * scale)), 1, area.height)};
}

image::GreyImage Scaled(const image::GreyImage& source, Extent size) {
  image::GreyImage scaled(size.width, size.height);
  if (source.width <= 0 || source.height <= 0) return scaled;
  // The source columns (rows) target pixel i covers: [first[i], last[i]),
  // at least the nearest one when enlarging.
  struct Span {
    std::vector<int> first, last;
  };
  auto spans = [](int from, int to) {
    Span span{std::vector<int>(std::size_t(to)), std::vector<int>(std::size_t(to))};
    for (int i = 0; i < to; ++i) {
      // Shrinking 5 to 2 gives [0, 2) and [2, 5), without gap or overlap. The product is taken in
      // long long so that it cannot overflow an int.
      const int start = std::min(int((long long)i * from / to), from - 1);
      span.first[std::size_t(i)] = start;
      span.last[std::size_t(i)] = std::max(int((long long)(i + 1) * from / to), start + 1);
    }
    return span;
  };
  const Span xs = spans(source.width, size.width), ys = spans(source.height, size.height);
  std::vector<long long> columnSums(std::size_t(source.width));
  for (int y = 0; y < size.height; ++y) {
    const int y0 = ys.first[std::size_t(y)], y1 = ys.last[std::size_t(y)];
    std::fill(columnSums.begin(), columnSums.end(), 0);
    for (int sy = y0; sy < y1; ++sy) {
      const std::uint8_t* row = source.Row(sy);
      for (int sx = 0; sx < source.width; ++sx) columnSums[std::size_t(sx)] += row[sx];
    }
    for (int x = 0; x < size.width; ++x) {
      const int x0 = xs.first[std::size_t(x)], x1 = xs.last[std::size_t(x)];
      long long sum = 0;
      for (int sx = x0; sx < x1; ++sx) sum += columnSums[std::size_t(sx)];
      const long long count = (long long)(x1 - x0) * (y1 - y0);
      // Adding half the count rounds to the nearest grey. No span is empty, so count is at least
      // 1.
      scaled.At(x, y) = std::uint8_t((sum + count / 2) / count);
    }
  }
  return scaled;
}

Bitmap Dithered(const image::GreyImage& picture) {
  Bitmap dots(picture.width, picture.height);
  // Floyd-Steinberg: each pixel's error goes on to the pixels after it.
  std::vector<int> error(std::size_t(picture.width) + 2, 0), next(std::size_t(picture.width) + 2, 0);
  for (int y = 0; y < picture.height; ++y) {
    std::fill(next.begin(), next.end(), 0);
    for (int x = 0; x < picture.width; ++x) {
      // Errors are kept in sixteenths, and slot x + 1 belongs to pixel x, so what spills past
      // either side lands in a spare slot without a bounds check.
      const int wanted = picture.At(x, y) + error[std::size_t(x) + 1] / 16;
      const bool black = wanted < 128;
      dots.Set(x, y, black);
      const int left = wanted - (black ? 0 : 255);
      error[std::size_t(x) + 2] += left * 7;
      next[std::size_t(x)] += left * 3;
      next[std::size_t(x) + 1] += left * 5;
      next[std::size_t(x) + 2] += left;
    }
    std::swap(error, next);
  }
  return dots;
}

}  // namespace chartx
