#include "onair/receive_signal.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace talvo::onair {

namespace {

constexpr std::size_t kBlock = 1024;
constexpr double kBandLow = 1450, kBandHigh = 2350;
constexpr double kBelowLow = 300, kBelowHigh = 1000, kAboveLow = 2800, kAboveHigh = 3400;
// The noise is the quietest fifth of the blocks beside the band: the signal's
// own sidebands reach there while the picture has edges, the noise always.
constexpr double kNoiseQuantile = 0.2;
constexpr double kHistogramLowDb = -200, kHistogramStepDb = 0.25;
// The band's power density at least this many times the noise beside it...
constexpr double kSignalRatio = 2.0;
// ...in this many seconds of blocks together counts as a fax signal.
constexpr double kSignalSeconds = 3;
constexpr double kNoiseBandwidth = 3000;

void Fft(std::vector<std::complex<float>>& x) {
  const std::size_t n = x.size();
  for (std::size_t i = 1, j = 0; i < n; ++i) {
    std::size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(x[i], x[j]);
  }
  for (std::size_t length = 2; length <= n; length <<= 1) {
    const double angle = -2 * std::numbers::pi / double(length);
    const std::complex<float> step(float(std::cos(angle)), float(std::sin(angle)));
    for (std::size_t i = 0; i < n; i += length) {
      std::complex<float> w(1);
      for (std::size_t k = 0; k < length / 2; ++k) {
        const auto u = x[i + k], v = x[i + k + length / 2] * w;
        x[i + k] = u + v;
        x[i + k + length / 2] = u - v;
        w *= step;
      }
    }
  }
}

}  // namespace

BandMeter::BandMeter(double rate) : window_(kBlock), spectrum_(kBlock) {
  for (std::size_t i = 0; i < kBlock; ++i)
    window_[i] = float(0.5 - 0.5 * std::cos(2 * std::numbers::pi * double(i) / double(kBlock)));
  const double binHz = rate / double(kBlock);
  binHz_ = binHz;
  const int last = int(kBlock / 2) - 1;
  const auto bin = [&](double hz) { return std::min(last, int(std::lround(hz / binHz))); };
  bandFrom_ = bin(kBandLow);
  bandTo_ = bin(kBandHigh);
  beside_.emplace_back(bin(kBelowLow), bin(kBelowHigh));
  if (bin(kAboveLow) < last) beside_.emplace_back(bin(kAboveLow), std::min(bin(kAboveHigh), last));
  block_.reserve(kBlock);
  run_ = 0;
  signalBlocks_ = std::max(1, int(std::lround(kSignalSeconds * rate / double(kBlock))));
}

void BandMeter::Push(std::span<const float> samples) {
  for (float v : samples) {
    block_.push_back(std::isfinite(v) ? v : 0.0f);
    if (block_.size() == kBlock) {
      Measure();
      block_.clear();
    }
  }
}

void BandMeter::Measure() {
  for (std::size_t i = 0; i < kBlock; ++i) spectrum_[i] = block_[i] * window_[i];
  Fft(spectrum_);
  double band = 0, noise = 0;
  int noiseBins = 0;
  for (int k = bandFrom_; k <= bandTo_; ++k) band += std::norm(spectrum_[std::size_t(k)]);
  for (const auto& [from, to] : beside_)
    for (int k = from; k <= to; ++k, ++noiseBins) noise += std::norm(spectrum_[std::size_t(k)]);
  band /= double(bandTo_ - bandFrom_ + 1);
  noise /= double(std::max(1, noiseBins));
  bandSum_ += band;
  const double db = 10 * std::log10(std::max(noise, 1e-20));
  const int slot = std::clamp(int((db - kHistogramLowDb) / kHistogramStepDb), 0, int(noiseHistogram_.size()) - 1);
  ++noiseHistogram_[std::size_t(slot)];
  ++blocks_;
  run_ = band > kSignalRatio * noise && band > 0 ? run_ + 1 : 0;
  if (run_ >= signalBlocks_) seen_ = true;
}

std::optional<double> BandMeter::SnrDb() const {
  if (blocks_ == 0) return std::nullopt;
  // The signal is what the band holds above the noise density; the noise is
  // that density over 3 kHz, the bandwidth the project's figures are given in.
  long below = 0;
  std::size_t slot = 0;
  while (slot + 1 < noiseHistogram_.size() && double(below + noiseHistogram_[slot]) < kNoiseQuantile * double(blocks_))
    below += noiseHistogram_[slot++];
  const double density = std::pow(10.0, (kHistogramLowDb + (double(slot) + 0.5) * kHistogramStepDb) / 10);
  const double bins = double(bandTo_ - bandFrom_ + 1);
  const double noise = std::max(density * kNoiseBandwidth / binHz_, 1e-30);
  const double signal = std::max((bandSum_ / double(blocks_) - density) * bins, 1e-30 * noise);
  return 10 * std::log10(signal / noise);
}

}  // namespace talvo::onair
