#include "fax/slant.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace talvo::fax {

namespace {

constexpr int kBandRows = 16;
// Fewer rows than this give too short a line to measure a few ppm on.
constexpr int kMinRows = 128;
// Grey levels a band's edge of ink must step by to count as seen there.
constexpr double kMinStep = 40;
// A clock error beyond this is no sound card's: a feature leaning more is
// drawn leaning.
constexpr double kMaxPpm = 60;
// The frame stands at the chart's edges: a line further in (a meridian, an
// isobar's straight stretch) is chart, not frame.
constexpr double kEdgeShare = 0.12;
// Nearly every band shows the frame.
constexpr double kMinBandShare = 0.8;
// Each band's feature is placed by matching the columns this far either
// side with the mean of all bands, within this much of where the coarse
// line puts it.
constexpr int kWindow = 12;
constexpr int kMatchReach = 3;
constexpr double kFineStep = 0.1;
// Real recordings wander by a pixel or two from line to line: that is
// allowed; a curve is not.
constexpr double kMaxResidualPx = 1.2;
constexpr double kMaxOffLinePx = 3.0;

int Wrap(int x, int w) { return ((x % w) + w) % w; }

// Mean darkness of each column over rows [from, from + kBandRows).
std::vector<double> BandDarkness(const image::GreyImage& p, int from) {
  std::vector<double> d(std::size_t(p.width), 0);
  for (int y = from; y < from + kBandRows; ++y) {
    const std::uint8_t* row = p.Row(y);
    for (int x = 0; x < p.width; ++x) d[std::size_t(x)] += 255 - row[x];
  }
  for (double& v : d) v /= kBandRows;
  return d;
}

// How sharply the darkness steps at each column (either way): both sides
// of a line of ink, or a margin's edge.  Rows continue one another, so a
// column near the start has the previous line's end beside it.
std::vector<double> Steps(const std::vector<double>& d) {
  const int w = int(d.size());
  std::vector<double> e(d.size());
  for (int x = 0; x < w; ++x) {
    const double right = d[std::size_t(Wrap(x + 1, w))] + d[std::size_t(Wrap(x + 2, w))];
    const double left = d[std::size_t(Wrap(x - 1, w))] + d[std::size_t(Wrap(x - 2, w))];
    e[std::size_t(x)] = std::abs(right - left) / 2;
  }
  return e;
}

struct Line {
  double a = 0, s = 0;  // x = a + s y
  double At(double y) const { return a + s * y; }
};

Line FitLine(const std::vector<double>& ys, const std::vector<double>& xs, const std::vector<bool>& use) {
  double n = 0, sy = 0, sx = 0, syy = 0, syx = 0;
  for (std::size_t i = 0; i < ys.size(); ++i)
    if (use[i]) n += 1, sy += ys[i], sx += xs[i], syy += ys[i] * ys[i], syx += ys[i] * xs[i];
  const double det = n * syy - sy * sy;
  if (n < 2 || det <= 0) return {};
  const double s = (n * syx - sy * sx) / det;
  return {(sx - s * sy) / n, s};
}

}  // namespace

double SlantPpm(double px_per_row, int width) { return width > 0 ? px_per_row / width * 1e6 : 0; }

std::optional<SlantFit> FindSlant(const image::GreyImage& picture) {
  const int w = picture.width, h = picture.height;
  if (w < 8 * kWindow || h < kMinRows || picture.channels != image::kGrey) return std::nullopt;
  const int bands = h / kBandRows;
  std::vector<std::vector<double>> dark, steps;
  std::vector<double> centres;
  for (int b = 0; b < bands; ++b) {
    dark.push_back(BandDarkness(picture, b * kBandRows));
    steps.push_back(Steps(dark.back()));
    centres.push_back(b * kBandRows + (kBandRows - 1) / 2.0);
  }
  auto darkness = [&](int b, int x) { return dark[std::size_t(b)][std::size_t(Wrap(x, w))]; };

  // The lean and column whose line crosses the most bands with an edge of
  // ink there: a frame's runs through nearly all, a curve's through few.
  // Only the columns near the edges are candidates; each band's marks are
  // laid out from the line's end back by the widest shift, so that a shift
  // is an offset.
  const double max_slope = kMaxPpm * 1e-6 * w;
  const double step = 0.5 / h;  // half a pixel over the chart
  const int reach = int(std::ceil(max_slope * h)) + 1;
  const int edge = int(kEdgeShare * w);
  const int span = 2 * edge;  // columns [w - edge, w + edge), wrapped
  std::vector<std::vector<std::uint8_t>> marks(static_cast<std::size_t>(bands));
  for (int b = 0; b < bands; ++b) {
    auto& m = marks[std::size_t(b)];
    m.resize(std::size_t(span + 2 * reach));
    for (int i = 0; i < span + 2 * reach; ++i)
      m[std::size_t(i)] = steps[std::size_t(b)][std::size_t(Wrap(w - edge - reach + i, w))] >= kMinStep;
  }
  double best_score = 0, best_slope = 0;
  int best_column = 0;
  std::vector<int> score(static_cast<std::size_t>(span));
  for (double s = -max_slope; s <= max_slope + step / 2; s += step) {
    std::fill(score.begin(), score.end(), 0);
    for (int b = 0; b < bands; ++b) {
      const std::uint8_t* m = marks[std::size_t(b)].data() + reach + int(std::lround(s * centres[std::size_t(b)]));
      for (int i = 0; i < span; ++i) score[std::size_t(i)] += m[i];
    }
    for (int i = 0; i < span; ++i)
      if (score[std::size_t(i)] > best_score) best_score = score[std::size_t(i)], best_slope = s, best_column = w - edge + i;
  }
  if (best_score < kMinBandShare * bands) return std::nullopt;

  // Each band's feature to a fraction of a pixel: its columns around the
  // line matched against the mean of all bands there; twice, the second
  // time around the line the first fitted, with the mean taken along it.
  std::vector<double> xs(static_cast<std::size_t>(bands), 0);
  for (int b = 0; b < bands; ++b) xs[std::size_t(b)] = best_column + best_slope * centres[std::size_t(b)];
  std::vector<bool> use(static_cast<std::size_t>(bands), true);
  auto darkness_at = [&](int b, double x) {
    const double f = std::floor(x);
    return darkness(b, int(f)) * (1 - (x - f)) + darkness(b, int(f) + 1) * (x - f);
  };
  Line line;
  double rms = 0;
  for (int pass = 0; pass < 2; ++pass) {
    const std::vector<double> around = xs;
    std::vector<double> reference(2 * kWindow + 1, 0);
    double weight = 0;
    for (int b = 0; b < bands; ++b)
      if (use[std::size_t(b)]) {
        weight += 1;
        for (int i = -kWindow; i <= kWindow; ++i) reference[std::size_t(i + kWindow)] += darkness_at(b, around[std::size_t(b)] + i);
      }
    if (weight == 0) return std::nullopt;
    double reference_mean = 0;
    for (double& v : reference) v /= weight, reference_mean += v / double(reference.size());
    for (double& v : reference) v -= reference_mean;
    for (int b = 0; b < bands; ++b) {
      const int centre = int(std::lround(around[std::size_t(b)]));
      auto match = [&](int shift) {
        double sum = 0;
        for (int i = -kWindow; i <= kWindow; ++i) sum += darkness(b, centre + shift + i) * reference[std::size_t(i + kWindow)];
        return sum;
      };
      int best = 0;
      for (int s = -kMatchReach; s <= kMatchReach; ++s)
        if (match(s) > match(best)) best = s;
      // Then to a tenth of a pixel between the columns, and a parabola.
      auto fine = [&](double shift) {
        double sum = 0;
        for (int i = -kWindow; i <= kWindow; ++i) sum += darkness_at(b, centre + shift + i) * reference[std::size_t(i + kWindow)];
        return sum;
      };
      double at = best;
      for (double s = best - 1; s <= best + 1 + 1e-9; s += kFineStep)
        if (fine(s) > fine(at)) at = s;
      const double l = fine(at - kFineStep), c = fine(at), r = fine(at + kFineStep);
      const double curve = l - 2 * c + r;
      xs[std::size_t(b)] = centre + at + (curve < 0 ? std::clamp(0.5 * (l - r) / curve, -0.5, 0.5) * kFineStep : 0);
      // A band the feature is missing from matches nothing.
      use[std::size_t(b)] = c > 0 && best > -kMatchReach && best < kMatchReach;
    }
    // The line through them, the bands far off it dropped one at a time.
    for (;;) {
      line = FitLine(centres, xs, use);
      double sum = 0, n = 0, worst = 0;
      int worst_band = -1;
      for (int b = 0; b < bands; ++b) {
        if (!use[std::size_t(b)]) continue;
        const double e = std::abs(xs[std::size_t(b)] - line.At(centres[std::size_t(b)]));
        sum += e * e, n += 1;
        if (e > worst) worst = e, worst_band = b;
      }
      rms = n > 0 ? std::sqrt(sum / n) : 0;
      if (worst <= kMaxOffLinePx || worst_band < 0) break;
      use[std::size_t(worst_band)] = false;
    }
    for (int b = 0; b < bands; ++b) xs[std::size_t(b)] = use[std::size_t(b)] ? xs[std::size_t(b)] : line.At(centres[std::size_t(b)]);
  }
  SlantFit fit;
  fit.px_per_row = line.s;
  fit.column = std::fmod(std::fmod(line.a, w) + w, w);
  fit.residual_px = rms;
  fit.bands = bands;
  fit.bands_on_line = int(std::count(use.begin(), use.end(), true));
  // A straight line through nearly every band, or none.
  if (fit.bands_on_line < kMinBandShare * bands || rms > kMaxResidualPx || std::abs(line.s) > max_slope) return std::nullopt;
  return fit;
}

void Deslant(image::GreyImage& picture, double px_per_row) {
  std::vector<std::uint8_t>& p = picture.pixels;
  const std::size_t total = p.size();
  if (total == 0 || picture.channels != image::kGrey) return;
  // Leaning right, each pixel comes from further on: forwards, every pixel
  // is read before it is written over; leaning left, backwards.
  auto recut = [&](std::size_t i) {
    const std::size_t y = i / std::size_t(picture.width);
    const double at = double(i) + px_per_row * double(y);
    if (at < 0 || at > double(total - 1)) {
      p[i] = 255;
      return;
    }
    const std::size_t k = std::size_t(at);
    const double f = at - double(k);
    p[i] = std::uint8_t(std::lround(k + 1 < total ? p[k] * (1 - f) + p[k + 1] * f : p[k]));
  };
  if (px_per_row >= 0)
    for (std::size_t i = 0; i < total; ++i) recut(i);
  else
    for (std::size_t i = total; i-- > 0;) recut(i);
}

void UsePictureClock(CompletedImage& chart, bool clock_set) {
  chart.info.clock_set = clock_set;
  const std::optional<SlantFit> fit = FindSlant(chart.picture);
  if (!fit) return;
  chart.info.picture_ppm = chart.info.ppm + SlantPpm(fit->px_per_row, chart.picture.width);
  if (clock_set) return;
  Deslant(chart.picture, fit->px_per_row);
  chart.info.clock_from_picture = true;
}

std::string ClockSummary(const ImageInfo& info) {
  auto ppm = [](double v) {
    const long whole = std::lround(v);
    return (whole < 0 ? "-" : "+") + std::to_string(std::abs(whole));
  };
  const char* source = info.clock_set ? "as set" : info.phased ? "from the phasing" : "from the line rate";
  const char* source_short = info.clock_set ? "set" : info.phased ? "phasing" : "line rate";
  if (info.clock_from_picture && info.picture_ppm)
    return "clock " + ppm(*info.picture_ppm) + " ppm from the frame (" + source_short + " " + ppm(info.ppm) + ")";
  if (info.picture_ppm) return "clock " + ppm(info.ppm) + " ppm " + source + " (frame " + ppm(*info.picture_ppm) + ")";
  return "clock " + ppm(info.ppm) + " ppm " + source + " (no frame to read)";
}

}  // namespace talvo::fax
