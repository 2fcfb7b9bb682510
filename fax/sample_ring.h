// A stream's recent samples, found by their number in the stream: the
// decoder's memory of the discriminators' output, so that the phasing
// search and the rows can look back without the stream being kept.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace talvo::fax {

class SampleRing {
 public:
  // Holds at least `capacity` samples (a power of two, for the index).
  explicit SampleRing(std::size_t capacity) {
    std::size_t size = 1;
    while (size < capacity) size *= 2;
    data_.assign(size, 0);
    mask_ = size - 1;
  }
  float At(std::int64_t n) const { return float(data_[std::size_t(n) & mask_]) * (1.0f / kSteps); }
  void Append(std::span<const float> samples) {
    for (const float v : samples) {
      const float steps = std::clamp(v * kSteps, -kLimit, kLimit);
      data_[std::size_t(head_++) & mask_] = std::int16_t(steps + (steps < 0 ? -0.5f : 0.5f));
    }
  }
  // The number of the next sample to come, and of the oldest still held.
  std::int64_t Head() const { return head_; }
  std::int64_t Oldest() const { return std::max<std::int64_t>(0, head_ - std::int64_t(data_.size())); }

 private:
  // Kept as whole eighths of a hertz, in half the memory of floats: a
  // discriminator gives at most half its rate (under 3600 Hz) either way,
  // and an eighth of a hertz is a fiftieth of a grey level.
  static constexpr float kSteps = 8;
  static constexpr float kLimit = 32767;
  std::vector<std::int16_t> data_;
  std::size_t mask_ = 0;
  std::int64_t head_ = 0;
};

}  // namespace talvo::fax
