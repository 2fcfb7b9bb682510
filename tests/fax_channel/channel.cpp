#include "tests/fax_channel/channel.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

namespace talvo::fax::channel {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kNoiseBandHz = 3000;
// Half the analytic filter's length: its band edges then lie within 1 % of
// the rate from 0 and from half the rate, clear of the fax tones from 5 kHz up.
constexpr int kAnalyticHalfLength = 96;

// Each random part of the channel draws from a stream of its own, so that
// adding one leaves the others as they were.
enum class Stream : std::uint32_t { Fading = 1, Noise, Crashes };

std::mt19937 Random(std::uint32_t seed, Stream stream) {
  std::seed_seq sequence{seed, std::uint32_t(stream)};
  return std::mt19937(sequence);
}

}  // namespace

double MeanPower(std::span<const float> x) {
  double sum = 0;
  for (float v : x) sum += double(v) * v;
  return x.empty() ? 0 : sum / double(x.size());
}

std::vector<std::complex<double>> DelayedAnalytic(std::span<const float> x, double delay) {
  // The ideal analytic filter's response at t samples, sinc(t) + j (1 - cos(pi t)) / (pi t),
  // taken at t = k - delay under a Blackman window centred on the delay.
  const int first = int(std::floor(delay)) - kAnalyticHalfLength;
  const int count = 2 * kAnalyticHalfLength + 2;
  std::vector<double> re(count), im(count);
  for (int i = 0; i < count; ++i) {
    const double t = first + i - delay;
    const double u = t / (kAnalyticHalfLength + 1);
    const double window = std::abs(u) >= 1 ? 0 : 0.42 + 0.5 * std::cos(kPi * u) + 0.08 * std::cos(2 * kPi * u);
    if (std::abs(t) < 1e-9) {
      re[i] = window;
      im[i] = 0;
    } else {
      re[i] = window * std::sin(kPi * t) / (kPi * t);
      im[i] = window * (1 - std::cos(kPi * t)) / (kPi * t);
    }
  }
  // y[n] = sum over k of x[n - k] h(k - delay), k = first + i.
  const std::ptrdiff_t size = std::ptrdiff_t(x.size());
  std::vector<std::complex<double>> y(x.size());
  for (std::ptrdiff_t n = 0; n < size; ++n) {
    double a = 0, b = 0;
    const int lo = int(std::max<std::ptrdiff_t>(0, n - first - size + 1));
    const int hi = int(std::min<std::ptrdiff_t>(count, n - first + 1));
    for (int i = lo; i < hi; ++i) {
      const double v = x[std::size_t(n - first - i)];
      a += v * re[std::size_t(i)];
      b += v * im[std::size_t(i)];
    }
    y[std::size_t(n)] = {a, b};
  }
  return y;
}

WattersonChannel::WattersonChannel(Watterson profile, double sample_rate, std::size_t samples, std::uint32_t seed)
    : sample_rate_(sample_rate), delay_samples_(profile.delay_ms * 1e-3 * sample_rate) {
  const std::size_t count = std::size_t(std::ceil(double(samples) / sample_rate * kTapRate)) + 2;
  const double path_gain = std::sqrt(1.0 / kPaths);
  if (profile.spread_hz <= 0) {
    for (auto& taps : taps_) taps.assign(count, path_gain);
    return;
  }
  // A Gaussian impulse response of deviation s in time has a power spectrum
  // Gaussian with deviation 1 / (2 sqrt(2) pi s) in frequency.
  const double sigma_hz = profile.spread_hz / 2;
  const double sigma_s = 1 / (2 * std::numbers::sqrt2 * kPi * sigma_hz);
  const int half = int(std::ceil(4 * sigma_s * kTapRate));
  std::vector<double> shape(std::size_t(2 * half + 1));
  double energy = 0;
  for (int m = -half; m <= half; ++m) {
    const double t = m / kTapRate;
    shape[std::size_t(m + half)] = std::exp(-t * t / (2 * sigma_s * sigma_s));
    energy += shape[std::size_t(m + half)] * shape[std::size_t(m + half)];
  }
  for (double& h : shape) h *= path_gain / std::sqrt(energy);
  // Complex white noise of unit power through that filter, from its steady state on.
  std::mt19937 random = Random(seed, Stream::Fading);
  std::normal_distribution<double> gauss(0, std::sqrt(0.5));
  for (auto& taps : taps_) {
    std::vector<std::complex<double>> white(count + shape.size());
    for (auto& w : white) w = {gauss(random), gauss(random)};
    taps.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
      std::complex<double> sum = 0;
      for (std::size_t m = 0; m < shape.size(); ++m) sum += shape[m] * white[i + m];
      taps[i] = sum;
    }
  }
}

std::complex<double> WattersonChannel::Tap(int path, std::size_t n) const {
  const auto& taps = taps_[path];
  const double at = double(n) / sample_rate_ * kTapRate;
  const std::size_t i = std::min(std::size_t(at), taps.size() - 2);
  const double f = std::min(1.0, at - double(i));
  return taps[i] * (1 - f) + taps[i + 1] * f;
}

std::vector<float> WattersonChannel::Apply(std::span<const float> x) const {
  std::vector<float> y(x.size(), 0.0f);
  for (int path = 0; path < kPaths; ++path) {
    const std::vector<std::complex<double>> a = DelayedAnalytic(x, DelaySamples(path));
    for (std::size_t n = 0; n < x.size(); ++n) y[n] += float((Tap(path, n) * a[n]).real());
  }
  return y;
}

std::vector<float> WithNoise(std::span<const float> x, double sample_rate, double snr_db, double signal_power,
                             std::uint32_t seed) {
  // White noise spreads its power evenly from 0 to half the rate.
  const double in_band = signal_power / std::pow(10, snr_db / 10);
  const double sigma = std::sqrt(in_band * (sample_rate / 2) / kNoiseBandHz);
  std::mt19937 random = Random(seed, Stream::Noise);
  std::normal_distribution<double> gauss(0, sigma);
  std::vector<float> y(x.begin(), x.end());
  for (float& v : y) v = float(v + gauss(random));
  return y;
}

std::vector<float> WithCrashes(std::span<const float> x, double sample_rate, const StaticCrashes& crashes,
                               double signal_power, std::uint32_t seed) {
  std::mt19937 random = Random(seed, Stream::Crashes);
  std::exponential_distribution<double> gap(crashes.per_second);
  std::uniform_real_distribution<double> length_ms(crashes.min_ms, crashes.max_ms);
  std::normal_distribution<double> gauss(0, std::sqrt(signal_power * std::pow(10, crashes.above_db / 10)));
  std::vector<float> y(x.begin(), x.end());
  const double seconds = double(x.size()) / sample_rate;
  for (double t = gap(random); t < seconds; t += gap(random)) {
    const std::size_t from = std::size_t(t * sample_rate);
    const double length = length_ms(random) * 1e-3 * sample_rate;
    for (std::size_t n = from; n < y.size() && double(n - from) < length; ++n)
      y[n] = float(y[n] + std::exp(-3 * double(n - from) / length) * gauss(random));
  }
  for (float& v : y) v = float(std::clamp<double>(v, -crashes.full_scale, crashes.full_scale));
  return y;
}

std::vector<float> WithDrift(std::span<const float> x, double sample_rate, const Drift& drift) {
  const std::vector<std::complex<double>> a = DelayedAnalytic(x, 0);
  std::vector<float> y(x.size());
  const double last = std::max<double>(1, double(x.size()) - 1);
  double phase = 0;  // in cycles
  for (std::size_t n = 0; n < x.size(); ++n) {
    y[n] = float((a[n] * std::polar(1.0, 2 * kPi * phase)).real());
    phase += (drift.from_hz + (drift.to_hz - drift.from_hz) * double(n) / last) / sample_rate;
    phase -= std::floor(phase);
  }
  return y;
}

std::vector<float> Transmit(std::span<const float> sent, double sample_rate, const Channel& channel) {
  const double signal_power = MeanPower(sent);
  std::vector<float> y(sent.begin(), sent.end());
  if (channel.drift) y = WithDrift(y, sample_rate, *channel.drift);
  if (channel.fading) y = WattersonChannel(*channel.fading, sample_rate, y.size(), channel.seed).Apply(y);
  if (channel.snr_db) y = WithNoise(y, sample_rate, *channel.snr_db, signal_power, channel.seed);
  if (channel.crashes) y = WithCrashes(y, sample_rate, *channel.crashes, signal_power, channel.seed);
  return y;
}

}  // namespace talvo::fax::channel
