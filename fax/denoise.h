// Smooths the noise of a received picture without blurring its lines: each
// pixel becomes a weighted mean of its neighbours beside it and in the rows
// above and below, where only neighbours close to its own value count (a
// bilateral filter).  The noise level comes from the phasing lines, so a clean
// signal passes untouched.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace talvo::fax {

class RowDenoiser {
 public:
  using Sink = std::function<void(std::span<const std::uint8_t>)>;
  // noise: the pixels' noise as a standard deviation in grey levels (0-255).
  RowDenoiser(int width, double noise);
  bool Active() const { return active_; }
  // Rows come out one behind, as each needs the row below it.
  void Add(std::span<const std::uint8_t> row, const Sink& sink);
  void Flush(const Sink& sink);

 private:
  void Emit(const Sink& sink);
  int width_;
  bool active_;
  float range_weight_[256];
  std::vector<std::uint8_t> above_, here_, below_, out_, padded_;
  std::vector<float> sum_, weight_;
  int held_ = 0;  // rows held: 0, 1 (here_) or 2 (above_ and here_)
};

}  // namespace talvo::fax
