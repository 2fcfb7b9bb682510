#include "fax/demodulator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "fax/fax_signal.h"

namespace talvo::fax {

namespace {

// The transition band sets the filters' length (and so their delay) whatever
// their cutoff; it keeps them short enough for fast decoding.
constexpr double kTransitionHz = 500;

// Mixing a real signal down from the centre moves its mirror image (the
// negative frequencies) to minus twice the centre, which folds back to
// rate - 2 x centre: near 5 kHz that lies just above the band's top, so the
// filters' edge is brought down and made steeper to stop it.
constexpr double kBandTopHz = 450;  // above the centre: 2300 Hz white, 2320 Hz as some send it, a margin
constexpr double kMinTransitionHz = 100;

double MirrorHz(double rate) { return rate - 2 * kCentreHz - kBandTopHz; }

double TransitionAt(double rate) { return std::clamp(MirrorHz(rate) - kBandTopHz, kMinTransitionHz, kTransitionHz); }

double CutoffAt(double rate, double cutoff) { return std::min(cutoff, MirrorHz(rate) - TransitionAt(rate) / 2); }

// The filtered baseband is kept at this rate or more: the wide filter's
// band with its transition (up to about 1.55 kHz each side) then folds onto
// nothing it passes, and the picture's finest detail (a pixel at 120 lpm
// lasts 0.28 ms) still spans a sample.
constexpr double kMinBasebandRate = 3600;

// The oscillator is a phasor turned by one step a sample; its length drifts
// with rounding, so it is set back to one this often.
constexpr int kNormaliseEvery = 4096;

// atan2 to about 1e-5 radians (a hundredth of a hertz at these rates), at
// a fraction of the library's cost: the discriminators take one a sample.
float FastAtan2(float y, float x) {
  const float ax = std::abs(x), ay = std::abs(y);
  const bool swap = ay > ax;
  const float t = swap ? ax / ay : ay / ax;  // in [0, 1]
  const float t2 = t * t;
  float a = t * (0.99997726f +
                 t2 * (-0.33262347f + t2 * (0.19354346f + t2 * (-0.11643287f + t2 * (0.05265332f + t2 * -0.01172120f)))));
  if (swap) a = float(std::numbers::pi / 2) - a;
  if (x < 0) a = float(std::numbers::pi) - a;
  return y < 0 ? -a : a;
}

}  // namespace

FmDemodulator::FmDemodulator(double sample_rate, double narrow_cutoff_hz, double wide_cutoff_hz)
    : rate_(sample_rate),
      factor_(std::max(1, int(sample_rate / kMinBasebandRate))),
      taps_narrow_(LowPassTaps(sample_rate, CutoffAt(sample_rate, narrow_cutoff_hz), TransitionAt(sample_rate))),
      taps_wide_(LowPassTaps(sample_rate, CutoffAt(sample_rate, wide_cutoff_hz), TransitionAt(sample_rate))),
      re_(taps_narrow_.size()),
      im_(taps_narrow_.size()),
      step_(std::polar(1.0, -2 * std::numbers::pi * kCentreHz / sample_rate)) {}

FmDemodulator::Frequencies FmDemodulator::Process(std::span<const float> in) {
  const float to_hz = float(OutputRate() / (2 * std::numbers::pi));
  narrow_.clear();
  wide_.clear();
  auto frequency = [to_hz](std::complex<float> z, std::complex<float>& previous) {
    const std::complex<float> turn = z * std::conj(previous);
    previous = z;
    return turn == std::complex<float>(0, 0) ? 0.0f : FastAtan2(turn.imag(), turn.real()) * to_hz;
  };
  for (const float x : in) {
    re_.Push(float(x * oscillator_.real()));
    im_.Push(float(x * oscillator_.imag()));
    oscillator_ *= step_;
    if (++since_normalise_ == kNormaliseEvery) {
      oscillator_ /= std::abs(oscillator_);
      since_normalise_ = 0;
    }
    if (++phase_ < factor_) continue;
    phase_ = 0;
    const DualDot d = Dot2x2(taps_narrow_, taps_wide_, re_.Last(), im_.Last());
    narrow_.push_back(frequency({d.a_x, d.a_y}, previous_narrow_));
    wide_.push_back(frequency({d.b_x, d.b_y}, previous_wide_));
  }
  return {narrow_, wide_};
}

namespace {

constexpr double kDecimatedMinRate = 8000;
constexpr double kKeptBandHz = 3200;
// The decimator's transition band: from the kept band to where the output
// rate would fold onto it, widened by this much (it may reach a little into
// the kept band's unused top).
constexpr double kDecimatorTransitionSlackHz = 600;

}  // namespace

Decimator::Decimator(double sample_rate)
    : rate_(sample_rate), factor_(std::max(1, int(sample_rate / kDecimatedMinRate))), history_(1) {
  if (factor_ > 1) {
    // Whatever would fold back into the kept band is stopped.
    const double out = sample_rate / factor_;
    taps_ = LowPassTaps(sample_rate, out / 2, out - 2 * kKeptBandHz + kDecimatorTransitionSlackHz);
    history_ = SlidingWindow(taps_.size());
  }
}

std::span<const float> Decimator::Process(std::span<const float> in) {
  if (factor_ == 1) return in;
  out_.clear();
  for (const float x : in) {
    history_.Push(x);
    if (++phase_ < factor_) continue;
    phase_ = 0;
    out_.push_back(Dot(taps_, history_.Last()));
  }
  return out_;
}

}  // namespace talvo::fax
