#include "fax/tone_detector.h"

#include <cmath>
#include <numbers>

#include "fax/fax_signal.h"

namespace talvo::fax {

namespace {

constexpr double kBlockSeconds = 0.05;  // 20 Hz resolution: the three rates lie far apart
// A block carries a tone when the tone holds this share of its variance...
constexpr double kMinShare = 0.4;
// ...and swings at least this far (Hz, amplitude): a block of steady level
// with a little noise has no tone however its noise falls.
constexpr double kMinSwingHz = 150;
constexpr double kToneHz[kToneCount] = {kStartHzIoc576, kStartHzIoc288, kStopHz};

}  // namespace

ToneDetector::ToneDetector(double sample_rate) : block_(int(std::lround(sample_rate * kBlockSeconds))) {
  for (int t = 0; t < kToneCount; ++t) {
    const double w = 2 * std::numbers::pi * kToneHz[t] / sample_rate;
    coeff_[t] = 2 * std::cos(w);
    cosw_[t] = std::cos(w);
    sinw_[t] = std::sin(w);
  }
}

const std::vector<ToneBlock>& ToneDetector::Process(std::span<const float> hz, std::int64_t first_sample) {
  done_.clear();
  for (std::size_t k = 0; k < hz.size(); ++k) {
    if (filled_ == 0) block_start_ = first_sample + std::int64_t(k);
    const double x = hz[k];
    sum_ += x;
    sum_sq_ += x * x;
    for (int t = 0; t < kToneCount; ++t) {
      const double s = x + coeff_[t] * s1_[t] - s2_[t];
      s2_[t] = s1_[t];
      s1_[t] = s;
    }
    if (++filled_ < block_) continue;
    ToneBlock block;
    block.first_sample = block_start_;
    block.length = block_;
    const double n = block_;
    block.mean_hz = sum_ / n;
    const double variance = sum_sq_ / n - block.mean_hz * block.mean_hz;
    for (int t = 0; t < kToneCount; ++t) {
      const double re = s1_[t] - s2_[t] * cosw_[t];
      const double im = s2_[t] * sinw_[t];
      // Power of the tone's sinusoid, amplitude squared over two.
      const double power = 2 * (re * re + im * im) / (n * n);
      block.present[t] = power > kMinSwingHz * kMinSwingHz / 2 && power > kMinShare * variance;
      s1_[t] = s2_[t] = 0;
    }
    sum_ = sum_sq_ = 0;
    filled_ = 0;
    done_.push_back(block);
  }
  return done_;
}

ToneTracker::ToneTracker(Tone tone, double confirm_seconds, int block_length, double sample_rate)
    : tone_(tone),
      confirm_samples_(std::int64_t(confirm_seconds * sample_rate)),
      // Bridges dropouts of 0.2 s, as noise bursts make.
      max_gap_(std::max(1, int(0.2 * sample_rate / block_length))) {}

bool ToneTracker::Add(const ToneBlock& block) {
  if (block.present[int(tone_)]) {
    if (!run_.active) {
      if (run_.confirmed) return false;  // an ended run stays until Reset
      run_ = {};
      run_.active = true;
      run_.first_sample = block.first_sample;
    }
    gap_ = 0;
    run_.end_sample = block.first_sample + block.length;
    run_.hz_sum += block.mean_hz;
    ++run_.blocks;
    if (!run_.confirmed && run_.end_sample - run_.first_sample >= confirm_samples_) {
      run_.confirmed = true;
      return true;
    }
    return false;
  }
  if (run_.active && ++gap_ > max_gap_) {
    run_.active = false;
    if (!run_.confirmed) run_ = {};
  }
  return false;
}

}  // namespace talvo::fax
