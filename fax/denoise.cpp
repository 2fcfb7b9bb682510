#include "fax/denoise.h"

#include <algorithm>
#include <cmath>

namespace talvo::fax {

namespace {

// Below this noise the filter would only soften detail.
constexpr double kMinNoise = 6;
constexpr int kReach = 2;               // columns each side
constexpr float kOtherRowWeight = 1.0f;  // the rows above and below
// Neighbours within about one and a half noise deviations of the pixel count
// fully.
constexpr double kRangeInNoise = 1.5;

}  // namespace

RowDenoiser::RowDenoiser(int width, double noise) : width_(width), active_(noise >= kMinNoise) {
  const double range = kRangeInNoise * std::max(noise, 1.0);
  for (int d = 0; d < 256; ++d) range_weight_[d] = float(std::exp(-0.5 * (d / range) * (d / range)));
  out_.resize(std::size_t(width));
}

void RowDenoiser::Add(std::span<const std::uint8_t> row, const Sink& sink) {
  if (!active_) {
    sink(row);
    return;
  }
  below_.assign(row.begin(), row.end());
  if (held_ == 0) {
    here_.swap(below_);
    held_ = 1;
    return;
  }
  if (held_ == 1) above_ = here_;  // the first row is its own row above
  Emit(sink);
  above_.swap(here_);
  here_.swap(below_);
  held_ = 2;
}

void RowDenoiser::Flush(const Sink& sink) {
  if (!active_ || held_ == 0) return;
  if (held_ == 1) above_ = here_;
  below_ = here_;  // and the last its own row below
  Emit(sink);
  held_ = 0;
}

void RowDenoiser::Emit(const Sink& sink) {
  // Each neighbour offset in turn over the whole row, the rows padded by
  // their edge pixels: loops without branches, which the compiler unrolls.
  const std::size_t w = std::size_t(width_), pad = kReach;
  padded_.resize(3 * (w + 2 * pad));
  const std::vector<std::uint8_t>* rows[3] = {&above_, &here_, &below_};
  for (std::size_t r = 0; r < 3; ++r) {
    std::uint8_t* p = &padded_[r * (w + 2 * pad)];
    std::copy(rows[r]->begin(), rows[r]->end(), p + pad);
    std::fill(p, p + pad, (*rows[r])[0]);
    std::fill(p + pad + w, p + 2 * pad + w, (*rows[r])[w - 1]);
  }
  sum_.assign(w, 0.0f);
  weight_.assign(w, 0.0f);
  const std::uint8_t* centre = here_.data();
  for (std::size_t r = 0; r < 3; ++r) {
    const float row_weight = r == 1 ? 1.0f : kOtherRowWeight;
    for (int dx = -kReach; dx <= kReach; ++dx) {
      const std::uint8_t* v = &padded_[r * (w + 2 * pad) + pad] + dx;
      for (std::size_t x = 0; x < w; ++x) {
        const float wgt = row_weight * range_weight_[std::abs(int(v[x]) - int(centre[x]))];
        sum_[x] += wgt * float(v[x]);
        weight_[x] += wgt;
      }
    }
  }
  for (std::size_t x = 0; x < w; ++x) out_[x] = std::uint8_t(sum_[x] / weight_[x] + 0.5f);
  sink(out_);
}

}  // namespace talvo::fax
