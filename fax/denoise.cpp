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
  const std::uint8_t* rows[3] = {above_.data(), here_.data(), below_.data()};
  for (int x = 0; x < width_; ++x) {
    const int reference = here_[std::size_t(x)];
    float sum = 0, weight = 0;
    for (int r = 0; r < 3; ++r) {
      const float row_weight = r == 1 ? 1.0f : kOtherRowWeight;
      for (int dx = -kReach; dx <= kReach; ++dx) {
        const int v = rows[r][std::clamp(x + dx, 0, width_ - 1)];
        const float w = row_weight * range_weight_[std::abs(v - reference)];
        sum += w * float(v);
        weight += w;
      }
    }
    out_[std::size_t(x)] = std::uint8_t(std::lround(sum / weight));
  }
  sink(out_);
}

}  // namespace talvo::fax
