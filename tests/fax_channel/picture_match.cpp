/*
 * Scores a decoded picture against the one sent. The decoded rows are resampled to the sent width
 * once, then correlated with the sent picture at each candidate row shift, and the highest figure
 * wins; heights are never scaled.
 */
#include "tests/fax_channel/picture_match.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace talvo::fax::channel {

namespace {

// Each row scaled by area to `width` pixels.
std::vector<double> ScaledRows(PictureRows p, int width) {
  std::vector<double> out(std::size_t(width) * std::size_t(p.height));
  const double scale = double(p.width) / width;
  for (int y = 0; y < p.height; ++y) {
    const std::uint8_t* row = &p.pixels[std::size_t(y) * std::size_t(p.width)];
    for (int x = 0; x < width; ++x) {
      // Output pixel x covers source columns a to b, and each source pixel weighs by its overlap:
      // from 400 to 200 wide, pixel 3 averages columns 6 and 7.
      const double a = x * scale, b = (x + 1) * scale;
      double sum = 0;
      for (int i = int(a); i < p.width && i < b; ++i) sum += row[i] * (std::min(b, i + 1.0) - std::max(a, double(i)));
      out[std::size_t(y) * std::size_t(width) + std::size_t(x)] = sum / scale;
    }
  }
  return out;
}

double Correlation(const std::vector<double>& decoded, int decoded_rows, PictureRows sent, int shift) {
  double mean = 0;
  for (double v : decoded) mean += v;
  mean = decoded.empty() ? 0 : mean / double(decoded.size());
  double n = 0, sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
  for (int y = 0; y < sent.height; ++y) {
    // With shift -1, sent row 0 is compared with decoded row 1.
    const int d = y - shift;  // the decoded row beside sent row y
    for (int x = 0; x < sent.width; ++x) {
      const double u = d >= 0 && d < decoded_rows ? decoded[std::size_t(d) * std::size_t(sent.width) + std::size_t(x)] : mean;
      const double v = sent.pixels[std::size_t(y) * std::size_t(sent.width) + std::size_t(x)];
      n += 1, sa += u, sb += v, saa += u * u, sbb += v * v, sab += u * v;
    }
  }
  const double cov = sab / n - sa / n * sb / n;
  const double va = saa / n - sa / n * sa / n, vb = sbb / n - sb / n * sb / n;
  // A flat picture has no variance, so it scores 0 instead of dividing by zero.
  return va > 0 && vb > 0 ? cov / std::sqrt(va * vb) : 0;
}

}  // namespace

Match MatchPicture(PictureRows decoded, PictureRows sent, int max_row_shift) {
  Match best;
  // Keeps zero sizes out of the divisions by width and pixel count.
  if (decoded.width <= 0 || decoded.height <= 0 || sent.width <= 0 || sent.height <= 0) return best;
  const std::vector<double> scaled = ScaledRows(decoded, sent.width);
  // Equal scores keep the lowest shift, as a later one must be strictly higher.
  for (int shift = -max_row_shift; shift <= max_row_shift; ++shift)
    if (const double c = Correlation(scaled, decoded.height, sent, shift); c > best.correlation) best = {c, shift};
  return best;
}

}  // namespace talvo::fax::channel
