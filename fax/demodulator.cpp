#include "fax/demodulator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "fax/fax_signal.h"

namespace talvo::fax {

namespace {

// The transition band sets the filter's length (and so its delay) whatever
// its cutoff; it keeps the filter short enough for fast decoding.
constexpr double kTransitionHz = 500;

std::vector<float> LowPass(double rate, double cutoff, double transition = kTransitionHz) {
  const int n = int(std::ceil(3.3 * rate / transition)) | 1;  // Hamming window: 3.3 / transition
  std::vector<float> taps(static_cast<std::size_t>(n));
  const double fc = cutoff / rate;
  double sum = 0;
  for (int i = 0; i < n; ++i) {
    const double m = i - (n - 1) / 2.0;
    const double sinc = m == 0 ? 2 * fc : std::sin(2 * std::numbers::pi * fc * m) / (std::numbers::pi * m);
    const double window = 0.54 - 0.46 * std::cos(2 * std::numbers::pi * i / (n - 1));
    taps[std::size_t(i)] = float(sinc * window);
    sum += sinc * window;
  }
  for (auto& t : taps) t = float(t / sum);
  return taps;
}

// Mixing a real signal down from the centre moves its mirror image (the
// negative frequencies) to minus twice the centre, which folds back to
// rate - 2 x centre: near 5 kHz that lies just above the band's top, so the
// filter's edge is brought down and made steeper to stop it.
constexpr double kBandTopHz = 450;  // above the centre: 2300 Hz white and 2320 Hz as some send it, with a margin

double TransitionAt(double rate) {
  const double mirror = rate - 2 * kCentreHz - kBandTopHz;
  return std::clamp(mirror - kBandTopHz, 100.0, kTransitionHz);
}

double CutoffAt(double rate, double cutoff) {
  const double mirror = rate - 2 * kCentreHz - kBandTopHz;
  return std::min(cutoff, mirror - TransitionAt(rate) / 2);
}

}  // namespace

FmDemodulator::FmDemodulator(double sample_rate, double cutoff_hz)
    : rate_(sample_rate),
      taps_(LowPass(sample_rate, CutoffAt(sample_rate, cutoff_hz), TransitionAt(sample_rate))),
      re_(2 * taps_.size()),
      im_(2 * taps_.size()),
      step_(std::polar(1.0, -2 * std::numbers::pi * kCentreHz / sample_rate)) {}

void FmDemodulator::Process(std::span<const float> in, std::span<float> out) {
  const std::size_t n = taps_.size();
  const float to_hz = float(rate_ / (2 * std::numbers::pi));
  const float* taps = taps_.data();
  for (std::size_t k = 0; k < in.size(); ++k) {
    const float mixed_re = float(in[k] * oscillator_.real()), mixed_im = float(in[k] * oscillator_.imag());
    oscillator_ *= step_;
    if (++since_normalise_ == 4096) {
      oscillator_ /= std::abs(oscillator_);
      since_normalise_ = 0;
    }
    re_[pos_] = re_[pos_ + n] = mixed_re;
    im_[pos_] = im_[pos_ + n] = mixed_im;
    pos_ = pos_ + 1 == n ? 0 : pos_ + 1;
    // [pos_, pos_ + n) holds the last n samples, oldest first; the taps are
    // symmetric, so their order does not matter.
    const float* wr = &re_[pos_];
    const float* wi = &im_[pos_];
    float re = 0, im = 0;
#pragma omp simd reduction(+ : re, im)
    for (std::size_t i = 0; i < n; ++i) {
      re += taps[i] * wr[i];
      im += taps[i] * wi[i];
    }
    const std::complex<float> z(re, im);
    const std::complex<float> turn = z * std::conj(previous_);
    previous_ = z;
    out[k] = turn == std::complex<float>(0, 0) ? 0.0f : std::atan2(turn.imag(), turn.real()) * to_hz;
  }
}

namespace {

constexpr double kDecimatedMinRate = 8000;
constexpr double kKeptBandHz = 3200;

}  // namespace

Decimator::Decimator(double sample_rate)
    : rate_(sample_rate), factor_(std::max(1, int(sample_rate / kDecimatedMinRate))) {
  if (factor_ > 1) {
    // Whatever would fold back into the kept band is stopped.
    const double out = sample_rate / factor_;
    taps_ = LowPass(sample_rate, (kKeptBandHz + out - kKeptBandHz) / 2, out - 2 * kKeptBandHz + 600);
    history_.assign(2 * taps_.size(), 0.0f);
  }
}

void Decimator::Process(std::span<const float> in, std::vector<float>& out) {
  if (factor_ == 1) {
    out.insert(out.end(), in.begin(), in.end());
    return;
  }
  const std::size_t n = taps_.size();
  for (float x : in) {
    history_[pos_] = history_[pos_ + n] = x;
    pos_ = pos_ + 1 == n ? 0 : pos_ + 1;
    if (++phase_ < factor_) continue;
    phase_ = 0;
    const float* w = &history_[pos_];
    float sum = 0;
#pragma omp simd reduction(+ : sum)
    for (std::size_t i = 0; i < n; ++i) sum += taps_[i] * w[i];
    out.push_back(sum);
  }
}

}  // namespace talvo::fax
