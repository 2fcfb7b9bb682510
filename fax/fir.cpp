/*
 * Computes the taps in one pass: the length from the transition width, then a windowed sinc, then
 * scaling by its sum.
 */
#include "fax/fir.h"

#include <cmath>
#include <numbers>

namespace talvo::fax {

namespace {

// A Hamming window's transition band is 3.3 over the filter's length.
constexpr double kHammingTransitionWidth = 3.3;

}  // namespace

std::vector<float> LowPassTaps(double sample_rate, double cutoff_hz, double transition_hz) {
  // Setting the low bit makes an even length odd: 8000 Hz with a 400 Hz transition gives 66, so 67
  // taps.
  const int n = int(std::ceil(kHammingTransitionWidth * sample_rate / transition_hz)) | 1;
  std::vector<float> taps(static_cast<std::size_t>(n));
  const double fc = cutoff_hz / sample_rate;
  double sum = 0;
  for (int i = 0; i < n; ++i) {
    const double m = i - (n - 1) / 2.0;
    // The middle tap has m exactly 0, as n is odd; the quotient would be 0/0 there, so its limit
    // stands in.
    const double sinc = m == 0 ? 2 * fc : std::sin(2 * std::numbers::pi * fc * m) / (std::numbers::pi * m);
    const double window = 0.54 - 0.46 * std::cos(2 * std::numbers::pi * i / (n - 1));
    taps[std::size_t(i)] = float(sinc * window);
    sum += sinc * window;
  }
  for (auto& t : taps) t = float(t / sum);
  return taps;
}

}  // namespace talvo::fax
