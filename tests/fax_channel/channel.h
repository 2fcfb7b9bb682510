// What a radiofax signal meets between the station and the sound card, for
// the tests and benchmarks: HF fading on two paths (the Watterson model),
// white noise at an SNR in 3 kHz, static crashes that clip the sound card,
// and a receiver drifting off tune.  Every random part is seeded, so a run
// repeats exactly.
//
//   using namespace talvo::fax::channel;
//   std::vector<float> sent = talvo::fax::EncodeToSamples(picture, {.sample_rate = 8000});
//   std::vector<float> heard = Transmit(sent, 8000, {.fading = kModerate, .snr_db = 15});
#pragma once

#include <complex>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace talvo::fax::channel {

// Two paths of equal mean power, `delay_ms` apart, each a complex Gaussian
// tap whose Doppler spectrum is Gaussian with a spread (2 sigma) of
// `spread_hz`.  A spread of 0 holds both taps fixed and equal: the static
// two-path channel, a comb of nulls.
struct Watterson {
  double delay_ms = 1;
  double spread_hz = 0.5;
};
inline constexpr Watterson kModerate{1, 0.5};
inline constexpr Watterson kPoor{2, 1};

// Short bursts of noise far above the signal, arriving at random (Poisson),
// each decaying over its length; the sum is clipped at the sound card's full
// scale, as a real one does.
struct StaticCrashes {
  double per_second = 2;
  double min_ms = 2, max_ms = 12;      // each burst's length, drawn evenly
  double above_db = 30;                 // a burst's peak power over the signal's
  double full_scale = 1;
};

// The receiver's tuning moving evenly from `from_hz` at the first sample to
// `to_hz` at the last: the whole signal shifted by that much.
struct Drift {
  double from_hz = 0, to_hz = 60;
};

struct Channel {
  std::optional<Drift> drift;
  std::optional<Watterson> fading;
  std::optional<double> snr_db;  // white noise: the signal's mean power over the noise's in 3 kHz
  std::optional<StaticCrashes> crashes;
  std::uint32_t seed = 1;
};

// The signal as the sound card records it after `channel`: drifted, faded,
// noise added (measured against the power sent), then the crashes.
std::vector<float> Transmit(std::span<const float> sent, double sample_rate, const Channel& channel);

// The analytic signal of `x` (x plus j times its Hilbert transform), late by
// `delay` samples, which need not be whole.
std::vector<std::complex<double>> DelayedAnalytic(std::span<const float> x, double delay);

class WattersonChannel {
 public:
  // Taps for `samples` samples at `sample_rate`.
  WattersonChannel(Watterson profile, double sample_rate, std::size_t samples, std::uint32_t seed);

  static constexpr int kPaths = 2;
  // Path `path`'s tap at sample n; each path's mean power is 1 / kPaths.
  std::complex<double> Tap(int path, std::size_t n) const;
  double DelaySamples(int path) const { return path * delay_samples_; }

  std::vector<float> Apply(std::span<const float> x) const;

 private:
  double sample_rate_, delay_samples_;
  std::vector<std::complex<double>> taps_[kPaths];  // at kTapRate, from sample 0
};

// The taps are drawn at this rate and interpolated between: the Doppler
// spreads of HF are a few hertz at most.
inline constexpr double kTapRate = 100;

// White Gaussian noise added so that its power in 3 kHz is `signal_power`
// over the SNR.
std::vector<float> WithNoise(std::span<const float> x, double sample_rate, double snr_db, double signal_power,
                             std::uint32_t seed);

std::vector<float> WithCrashes(std::span<const float> x, double sample_rate, const StaticCrashes& crashes,
                               double signal_power, std::uint32_t seed);

std::vector<float> WithDrift(std::span<const float> x, double sample_rate, const Drift& drift);

// The mean of the squares.
double MeanPower(std::span<const float> x);

}  // namespace talvo::fax::channel
