#include "fax/picture_rate.h"

#include <cmath>
#include <algorithm>
#include <vector>

#include "fax/fax_signal.h"

namespace talvo::fax {

namespace {

// The output is taken in means over this long: a chart's detail at 120 lpm
// spans a few of them, and the search costs little.
constexpr double kBlockSeconds = 0.001;
// A picture's output stays within the band (black and white, a little
// mistuning) nearly all the time...
constexpr double kBandEdgeHz = 550;
constexpr double kMinShareInBand = 0.95;
// ...and holds both black and white, not one steady tone.
constexpr double kMinSpreadHz = 100;

}  // namespace

std::optional<PictureRate> PictureLineRate(const SampleRing& ring, const PhasingSettings& settings, std::int64_t from,
                                           std::int64_t to) {
  const int block = std::max(1, int(std::lround(kBlockSeconds * settings.rate)));
  std::vector<double> y;
  for (std::int64_t n = from; n + block <= to; n += block) {
    double sum = 0;
    for (int i = 0; i < block; ++i) sum += ring.At(n + i);
    y.push_back(sum / block);
  }
  if (y.empty()) return std::nullopt;
  double in_band = 0, mean = 0;
  for (double v : y) {
    in_band += std::abs(v) <= kBandEdgeHz;
    mean += v;
  }
  mean /= double(y.size());
  double variance = 0;
  for (double v : y) variance += (v - mean) * (v - mean);
  variance /= double(y.size());
  if (in_band < kMinShareInBand * double(y.size()) || variance < kMinSpreadHz * kMinSpreadHz) return std::nullopt;

  std::optional<PictureRate> best;
  std::vector<double> all;
  for (int lpm : kLineRates) {
    if (settings.lpm && lpm != *settings.lpm) continue;
    const double period = settings.rate * 60.0 / lpm * (1 + settings.ppm.value_or(0) * 1e-6) / block;
    const std::size_t lag = std::size_t(std::lround(period));
    // Two lines at least, so that the repetition is seen more than once.
    if (y.size() < 3 * lag) continue;
    double sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
    const double n = double(y.size() - lag);
    for (std::size_t i = 0; i + lag < y.size(); ++i) {
      const double a = y[i], b = y[i + lag];
      sa += a, sb += b, saa += a * a, sbb += b * b, sab += a * b;
    }
    const double va = saa / n - sa / n * sa / n, vb = sbb / n - sb / n * sb / n;
    if (va <= 0 || vb <= 0) continue;
    const double r = (sab / n - sa / n * sb / n) / std::sqrt(va * vb);
    all.push_back(r);
    if (!best || r > best->correlation) best = PictureRate{lpm, r};
  }
  if (!best || best->correlation < kMinPictureRepetition) return std::nullopt;
  // The other rates' repetition, but for the right one's multiples, is
  // none at all: the right one must stand out of them.
  if (all.size() >= 3) {
    std::nth_element(all.begin(), all.begin() + std::ptrdiff_t(all.size() / 2), all.end());
    if (best->correlation - all[all.size() / 2] < kMinPictureRepetition) return std::nullopt;
  }
  return best;
}

}  // namespace talvo::fax
