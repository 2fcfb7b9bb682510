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
constexpr int kMatchReach = 5;
// Real recordings wander by a pixel or two from line to line: that is
// allowed; a curve is not.
constexpr double kMaxResidualPx = 1.5;
constexpr double kMaxOffLinePx = 3.0;
constexpr double kMinWanderRmsPx = 0.5;
// A frame line is a few pixels wide (two where the chart's right edge has
// one too, beside its left): wider ink is land or a filled margin.
constexpr double kMaxFrameLineShare = 0.01;
constexpr double kMinSolidShare = 0.9;

int Wrap(int x, int w) { return ((x % w) + w) % w; }

// The darkness of each column over rows [from, from + kBandRows), kept as
// its whole sum, as a long chart's bands are kept at its end beside the
// chart: two bytes a column; Darkness() is the mean, exactly.
using BandSums = std::vector<std::uint16_t>;
static_assert(255 * kBandRows <= 0xffff);

BandSums BandDarkness(const image::GreyImage& p, int from) {
  BandSums d(std::size_t(p.width), 0);
  for (int y = from; y < from + kBandRows; ++y) {
    const std::uint8_t* row = p.Row(y);
    for (int x = 0; x < p.width; ++x) d[std::size_t(x)] = std::uint16_t(d[std::size_t(x)] + (255 - row[x]));
  }
  return d;
}

double Darkness(const BandSums& d, int x) { return double(d[std::size_t(x)]) / kBandRows; }

// How sharply the darkness steps at each column (either way): both sides
// of a line of ink, or a margin's edge.  Rows continue one another, so a
// column near the start has the previous line's end beside it.
std::vector<double> Steps(const BandSums& d) {
  const int w = int(d.size());
  std::vector<double> e(d.size());
  for (int x = 0; x < w; ++x) {
    const double right = Darkness(d, Wrap(x + 1, w)) + Darkness(d, Wrap(x + 2, w));
    const double left = Darkness(d, Wrap(x - 1, w)) + Darkness(d, Wrap(x - 2, w));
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

// Each band's distance from the line, a band off it as the nearest ones on
// it, then the median of three bands: one band's feature taken by a
// crossing line does not move its rows.
std::vector<double> Wander(const std::vector<double>& ys, const std::vector<double>& xs, const std::vector<bool>& use,
                           const Line& line) {
  const std::size_t n = ys.size();
  std::vector<double> off(n, 0);
  std::vector<std::size_t> on;
  for (std::size_t i = 0; i < n; ++i)
    if (use[i]) on.push_back(i), off[i] = xs[i] - line.At(ys[i]);
  if (on.empty()) return off;
  for (std::size_t i = 0, k = 0; i < n; ++i) {
    if (use[i]) continue;
    while (k + 1 < on.size() && on[k + 1] < i) ++k;
    const std::size_t a = on[k];
    if (a > i || k + 1 == on.size()) {
      off[i] = off[a];
      continue;
    }
    const std::size_t b = on[k + 1];
    off[i] = off[a] + (off[b] - off[a]) * double(i - a) / double(b - a);
  }
  std::vector<double> median = off;
  for (std::size_t i = 1; i + 1 < n; ++i) {
    double m[3] = {off[i - 1], off[i], off[i + 1]};
    std::sort(m, m + 3);
    median[i] = m[1];
  }
  return median;
}

// The wander at row y, between the bands' middles.
double WanderAt(const SlantFit& fit, double y) {
  if (fit.wander.empty() || fit.band_rows <= 0) return 0;
  const double at = (y - (fit.band_rows - 1) / 2.0) / fit.band_rows;
  if (at <= 0) return fit.wander.front();
  const std::size_t i = std::size_t(at);
  if (i + 1 >= fit.wander.size()) return fit.wander.back();
  const double f = at - double(i);
  return fit.wander[i] * (1 - f) + fit.wander[i + 1] * f;
}

// Row y re-cut from the stream of rows `shift(y)` pixels further on; what
// lies outside the stream is white.  The rows read from that are already
// re-cut are kept aside first, a few rows, not a copy of the chart.
template <typename Shift>
void Recut(image::GreyImage& picture, Shift shift) {
  const int w = picture.width, h = picture.height;
  if (w <= 0 || h <= 0 || picture.channels != image::kGrey) return;
  std::vector<double> d(static_cast<std::size_t>(h));
  double lowest = 0;
  for (int y = 0; y < h; ++y) lowest = std::min(lowest, d[std::size_t(y)] = shift(y));
  // Row y reads rows from y + back on, the rows up to y from those kept.
  const int back = int(std::floor(lowest / w)) - 1;
  const std::size_t kept_rows = std::size_t(1 - back);
  std::vector<std::uint8_t> kept(kept_rows * std::size_t(w));
  std::vector<std::uint8_t>& p = picture.pixels;
  const double total = double(p.size());
  for (int y = 0; y < h; ++y) {
    std::copy_n(p.begin() + std::ptrdiff_t(y) * w, w, kept.begin() + std::ptrdiff_t(std::size_t(y) % kept_rows) * w);
    auto pixel = [&](std::int64_t k) -> double {
      const std::int64_t r = k / w;
      if (r > y) return p[std::size_t(k)];
      return kept[(std::size_t(r) % kept_rows) * std::size_t(w) + std::size_t(k % w)];
    };
    for (int x = 0; x < w; ++x) {
      const double at = double(y) * w + x + d[std::size_t(y)];
      std::uint8_t& out = p[std::size_t(y) * std::size_t(w) + std::size_t(x)];
      if (at < 0 || at > total - 1) {
        out = 255;
        continue;
      }
      const std::int64_t k = std::int64_t(at);
      const double f = at - double(k);
      out = std::uint8_t(std::lround(f > 0 ? pixel(k) * (1 - f) + pixel(k + 1) * f : pixel(k)));
    }
  }
}

}  // namespace

double SlantPpm(double px_per_row, int width) { return width > 0 ? px_per_row / width * 1e6 : 0; }

std::optional<SlantFit> FindSlant(const image::GreyImage& picture, FrameSearch where) {
  const int w = picture.width, h = picture.height;
  if (w < 8 * kWindow || h < kMinRows || picture.channels != image::kGrey) return std::nullopt;
  const int bands = h / kBandRows;
  // The lean and column whose line crosses the most bands with an edge of
  // ink there: a frame's runs through nearly all, a curve's through few.
  // Only the columns near the edges are candidates (any column, searched
  // anywhere); each band's marks are laid out from the line's end back by
  // the widest shift, so that a shift is an offset.
  const double max_slope = kMaxPpm * 1e-6 * w;
  const double step = 0.5 / h;  // half a pixel over the chart
  const int reach = int(std::ceil(max_slope * h)) + 1;
  const int edge = where == FrameSearch::Anywhere ? (w + 1) / 2 : int(kEdgeShare * w);
  const int span = std::min(2 * edge, w);  // columns [w - edge, w - edge + span), wrapped
  std::vector<BandSums> dark;
  std::vector<std::vector<std::uint8_t>> marks(static_cast<std::size_t>(bands));
  std::vector<double> centres;
  for (int b = 0; b < bands; ++b) {
    dark.push_back(BandDarkness(picture, b * kBandRows));
    centres.push_back(b * kBandRows + (kBandRows - 1) / 2.0);
    const std::vector<double> steps = Steps(dark.back());
    auto& m = marks[std::size_t(b)];
    m.resize(std::size_t(span + 2 * reach));
    for (int i = 0; i < span + 2 * reach; ++i) m[std::size_t(i)] = steps[std::size_t(Wrap(w - edge - reach + i, w))] >= kMinStep;
  }
  auto darkness = [&](int b, int x) { return Darkness(dark[std::size_t(b)], Wrap(x, w)); };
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
      // Then between the columns, from the parabola through the best
      // shift and its neighbours (the matches of columns drawn between
      // their pixels would run straight between them and peak at one).
      const double l = match(best - 1), c = match(best), r = match(best + 1);
      const double curve = l - 2 * c + r;
      xs[std::size_t(b)] = centre + best + (curve < 0 ? std::clamp(0.5 * (l - r) / curve, -0.5, 0.5) : 0);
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
  fit.band_rows = kBandRows;
  // Bands within about their placing's own error of the line show no
  // wander to follow: following it would only move rows by that error.
  fit.wander = rms > kMinWanderRmsPx ? Wander(centres, xs, use, line) : std::vector<double>(std::size_t(bands), 0.0);
  // A straight line through nearly every band, or none.
  if (fit.bands_on_line < kMinBandShare * bands || rms > kMaxResidualPx || std::abs(line.s) > max_slope) return std::nullopt;
  return fit;
}

void Deslant(image::GreyImage& picture, double px_per_row) {
  Recut(picture, [&](int y) { return px_per_row * y; });
}

void Straighten(image::GreyImage& picture, const SlantFit& fit, std::optional<double> line_start) {
  const int w = picture.width;
  // The line start as near as it is, before or after row 0's.
  double start = 0;
  if (line_start && w > 0) {
    start = std::fmod(std::fmod(*line_start, w) + w, w);
    if (start > w / 2.0) start -= w;
  }
  Recut(picture, [&](int y) { return start + fit.px_per_row * y + WanderAt(fit, y); });
}

std::optional<double> FrameLineColumn(const image::GreyImage& picture, const SlantFit& fit) {
  const int w = picture.width, h = picture.height;
  if (w <= 0 || h <= 0 || picture.channels != image::kGrey) return std::nullopt;
  // The darkness across the line, along it, over the whole chart.
  constexpr int kAcross = 2 * kWindow;
  std::vector<double> profile(2 * kAcross + 1, 0);
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* row = picture.Row(y);
    const double along = fit.column + fit.px_per_row * y + WanderAt(fit, y);
    for (int i = -kAcross; i <= kAcross; ++i) {
      const double x = along + i, f = x - std::floor(x);
      const int a = Wrap(int(std::floor(x)), w), b = Wrap(a + 1, w);
      profile[std::size_t(i + kAcross)] += 255 - (row[a] * (1 - f) + row[b] * f);
    }
  }
  for (double& v : profile) v /= h;
  // The darkest column the fit's edge lies beside, and the run of ink
  // around it down to half its height over the paper: ink on both sides
  // of it is the edge of dark land or a filled margin, not a line.
  std::size_t peak = kAcross;
  for (std::size_t i = kAcross - kMatchReach - 2; i <= kAcross + kMatchReach + 2; ++i)
    if (profile[i] > profile[peak]) peak = i;
  const double paper = *std::min_element(profile.begin(), profile.end());
  if (profile[peak] - paper < kMinStep) return std::nullopt;
  const double half = (profile[peak] + paper) / 2;
  std::size_t from = peak, to = peak;
  while (from > 0 && profile[from - 1] >= half) --from;
  while (to + 1 < profile.size() && profile[to + 1] >= half) ++to;
  if (from == 0 || to + 1 == profile.size() || double(to - from + 1) > kMaxFrameLineShare * w) return std::nullopt;
  double sum = 0, weight = 0;
  for (std::size_t i = from; i <= to; ++i) sum += (profile[i] - half) * double(i), weight += profile[i] - half;
  // Pixel k spans [k, k + 1): a line whose middle is the line start has
  // its pixels' mean index half a pixel before it.
  const double middle = fit.column + (weight > 0 ? sum / weight : double(peak)) - kAcross + 0.5;
  // A frame is drawn solid: nearly every row has its ink there.  A dashed
  // meridian or a grid line shows in every band of rows, not in every row.
  int inked = 0;
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* row = picture.Row(y);
    const double along = fit.column + fit.px_per_row * y + WanderAt(fit, y) - kAcross;
    int darkest = 255;
    for (std::size_t i = from; i <= to; ++i) darkest = std::min<int>(darkest, row[Wrap(int(std::lround(along + double(i))), w)]);
    inked += 255 - darkest >= half;
  }
  if (inked < kMinSolidShare * h) return std::nullopt;
  return std::fmod(std::fmod(middle, w) + w, w);
}

void UsePictureClock(CompletedImage& chart, bool clock_set) {
  chart.info.clock_set = clock_set;
  // Not phased, the frame may stand at any column: the line start is there.
  const bool joined = !chart.info.phased;
  const std::optional<SlantFit> fit = FindSlant(chart.picture, joined ? FrameSearch::Anywhere : FrameSearch::NearEdges);
  if (!fit) return;
  // Anywhere in the line, only a solid frame line is trusted, for the clock
  // too: a meridian of the chart may lean.
  const std::optional<double> start = joined ? FrameLineColumn(chart.picture, *fit) : std::nullopt;
  if (joined && !start) return;
  chart.info.line_start_from_frame = start.has_value();
  chart.info.picture_ppm = chart.info.ppm + SlantPpm(fit->px_per_row, chart.picture.width);
  if (!clock_set) {
    Straighten(chart.picture, *fit, start);
    chart.info.clock_from_picture = true;
  } else if (start) {
    // The clock set stands: the rows are only turned, to the frame's place in row 0.
    Straighten(chart.picture, SlantFit{}, *start + WanderAt(*fit, 0));
  }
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
