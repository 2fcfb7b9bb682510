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
    data_.assign(size, 0.0f);
    mask_ = size - 1;
  }
  float At(std::int64_t n) const { return data_[std::size_t(n) & mask_]; }
  void Append(std::span<const float> samples) {
    for (const float v : samples) data_[std::size_t(head_++) & mask_] = v;
  }
  // The number of the next sample to come, and of the oldest still held.
  std::int64_t Head() const { return head_; }
  std::int64_t Oldest() const { return std::max<std::int64_t>(0, head_ - std::int64_t(data_.size())); }

 private:
  std::vector<float> data_;
  std::size_t mask_ = 0;
  std::int64_t head_ = 0;
};

}  // namespace talvo::fax
