// The one low-pass filter design and the one sliding window the filters run
// over: the demodulator's and the decimator's inner loops are this dot
// product of taps and window.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace talvo::fax {

// A windowed-sinc low-pass (Hamming window), unit gain at 0 Hz, an odd
// number of taps so that its delay is a whole number of samples: the
// transition band (Hz, from -6 dB at the cutoff) sets the length.
std::vector<float> LowPassTaps(double sample_rate, double cutoff_hz, double transition_hz);

// The last n samples of a stream, oldest first, as one contiguous span:
// each sample is written twice, at its place and n further on.
class SlidingWindow {
 public:
  explicit SlidingWindow(std::size_t n) : n_(n), data_(2 * n, 0.0f) {}
  void Push(float x) {
    data_[pos_] = data_[pos_ + n_] = x;
    pos_ = pos_ + 1 == n_ ? 0 : pos_ + 1;
  }
  std::span<const float> Last() const { return {&data_[pos_], n_}; }

 private:
  std::size_t n_;
  std::vector<float> data_;
  std::size_t pos_ = 0;
};

// The filter's output for the window's samples.  The taps are symmetric, so
// their order against the window's does not matter.
inline float Dot(std::span<const float> taps, std::span<const float> window) {
  const float* t = taps.data();
  const float* w = window.data();
  const std::size_t n = taps.size();
  float sum = 0;
#pragma omp simd reduction(+ : sum)
  for (std::size_t i = 0; i < n; ++i) sum += t[i] * w[i];
  return sum;
}

// Two filters over two windows in one pass (the discriminators' narrow and
// wide filters over the mixed signal's real and imaginary parts).
struct DualDot {
  float a_x, a_y, b_x, b_y;  // filter a and b over window x and y
};
inline DualDot Dot2x2(std::span<const float> a, std::span<const float> b, std::span<const float> x,
                      std::span<const float> y) {
  const float* ta = a.data();
  const float* tb = b.data();
  const float* wx = x.data();
  const float* wy = y.data();
  const std::size_t n = a.size();
  float ax = 0, ay = 0, bx = 0, by = 0;
#pragma omp simd reduction(+ : ax, ay, bx, by)
  for (std::size_t i = 0; i < n; ++i) {
    ax += ta[i] * wx[i];
    ay += ta[i] * wy[i];
    bx += tb[i] * wx[i];
    by += tb[i] * wy[i];
  }
  return {ax, ay, bx, by};
}

}  // namespace talvo::fax
