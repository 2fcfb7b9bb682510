// The HF channel model the decoder is judged through, tested where a fault
// would flatter or wrong the decoder: the taps' power and Doppler spread, the
// paths' delay, the noise's level in 3 kHz, the crashes and the drift; and
// the picture measure.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "tests/fax_channel/channel.h"
#include "tests/fax_channel/picture_match.h"

namespace talvo::fax::channel {
namespace {

constexpr double kPi = std::numbers::pi;

std::vector<float> Tone(double hz, double rate, double seconds, double amplitude = 0.5) {
  std::vector<float> x(std::size_t(seconds * rate));
  for (std::size_t n = 0; n < x.size(); ++n) x[n] = float(amplitude * std::sin(2 * kPi * hz * double(n) / rate));
  return x;
}

// Mean power of x between lo_hz and hi_hz, from its spectrum (the first
// power-of-two samples of x).
double BandPower(const std::vector<float>& x, double rate, double lo_hz, double hi_hz) {
  std::size_t size = 1;
  while (size * 2 <= x.size()) size *= 2;
  std::vector<std::complex<double>> a(x.begin(), x.begin() + std::ptrdiff_t(size));
  for (std::size_t i = 1, j = 0; i < size; ++i) {
    std::size_t bit = size >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (std::size_t len = 2; len <= size; len <<= 1) {
    const std::complex<double> step = std::polar(1.0, -2 * kPi / double(len));
    for (std::size_t i = 0; i < size; i += len) {
      std::complex<double> w = 1;
      for (std::size_t k = 0; k < len / 2; ++k, w *= step) {
        const std::complex<double> u = a[i + k], v = a[i + k + len / 2] * w;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
      }
    }
  }
  double sum = 0;
  for (std::size_t k = 1; k < size / 2; ++k) {
    const double hz = double(k) * rate / double(size);
    if (hz >= lo_hz && hz < hi_hz) sum += 2 * std::norm(a[k]);
  }
  return sum / double(size) / double(size);
}

TEST(FaxChannelFading, TapsHaveEqualPowerTheirDopplerSpreadAndAreIndependent) {
  constexpr double kRate = 8000, kSeconds = 2000;
  for (const Watterson profile : {kModerate, kPoor}) {
    SCOPED_TRACE(profile.spread_hz);
    const WattersonChannel channel(profile, kRate, std::size_t(kSeconds * kRate), 7);
    // The taps at ten times their own rate, the interpolation included.
    constexpr std::size_t kStep = std::size_t(kRate / kTapRate / 10);
    const std::size_t count = std::size_t(kSeconds * kRate) / kStep;
    double power[2] = {0, 0}, slope[2] = {0, 0};
    std::complex<double> cross = 0;
    for (std::size_t i = 0; i + 1 < count; ++i) {
      for (int p = 0; p < 2; ++p) {
        const std::complex<double> z = channel.Tap(p, i * kStep), next = channel.Tap(p, (i + 1) * kStep);
        power[p] += std::norm(z);
        slope[p] += std::norm((next - z) * (kRate / kStep));
      }
      cross += channel.Tap(0, i * kStep) * std::conj(channel.Tap(1, i * kStep));
    }
    for (int p = 0; p < 2; ++p) {
      EXPECT_NEAR(power[p] / double(count), 0.5, 0.05) << "path " << p;
      // A Gaussian Doppler spectrum of deviation s: the tap's derivative has
      // (2 pi s)^2 times its power.
      const double sigma = std::sqrt(slope[p] / power[p]) / (2 * kPi);
      EXPECT_NEAR(2 * sigma, profile.spread_hz, 0.08 * profile.spread_hz) << "path " << p;
    }
    EXPECT_LT(std::abs(cross) / double(count), 0.05);
  }
}

// Held still, two equal paths make a comb: a tone whose period the delay
// holds a half-whole number of times cancels, one it holds whole doubles.
// At 11025 Hz neither delay is a whole number of samples.
TEST(FaxChannelFading, PathsLieTheirDelayApart) {
  constexpr double kRate = 11025;
  struct Case {
    double delay_ms, null_hz, peak_hz;
  };
  for (const Case c : {Case{1, 1500, 2000}, Case{2, 1750, 1500}}) {
    SCOPED_TRACE(c.delay_ms);
    const WattersonChannel channel({c.delay_ms, 0}, kRate, std::size_t(kRate), 1);
    EXPECT_NEAR(channel.DelaySamples(1), c.delay_ms * 11.025, 1e-9);
    auto gain = [&](double hz) {
      const std::vector<float> x = Tone(hz, kRate, 1);
      const std::vector<float> y = channel.Apply(x);
      const std::span<const float> inside(y.data() + 500, y.size() - 1000);
      return MeanPower(inside) / MeanPower(std::span<const float>(x.data() + 500, x.size() - 1000));
    };
    EXPECT_LT(gain(c.null_hz), 1e-3);
    EXPECT_NEAR(gain(c.peak_hz), 2, 0.02);
  }
}

// The analytic filter holds the fax band at the lowest rate: real part the
// tone late by the delay, imaginary part its Hilbert transform.
TEST(FaxChannelFading, AnalyticSignalHoldsTheFaxBandFrom5000Hz) {
  constexpr double kRate = 5000, kDelay = 3.4;
  for (const double hz : {1470.0, 1900.0, 2330.0}) {
    const std::vector<float> x = Tone(hz, kRate, 0.2, 1);
    const std::vector<std::complex<double>> a = DelayedAnalytic(x, kDelay);
    double worst = 0;
    for (std::size_t n = 200; n + 200 < x.size(); ++n) {
      const double phase = 2 * kPi * hz * (double(n) - kDelay) / kRate;
      worst = std::max(worst, std::abs(a[n] - std::complex<double>(std::sin(phase), -std::cos(phase))));
    }
    EXPECT_LT(worst, 0.02) << hz << " Hz";
  }
}

// The SNR is the power sent over the noise's in 3 kHz, whatever the rate,
// and the noise is the same however the signal faded.
TEST(FaxChannelNoise, SnrIsMeasuredIn3kHzAgainstThePowerSent) {
  for (const double rate : {8000.0, 48000.0}) {
    SCOPED_TRACE(rate);
    const std::vector<float> sent = Tone(1900, rate, 4);
    Channel faded;
    faded.fading = kModerate;
    faded.seed = 3;
    Channel noisy = faded;
    noisy.snr_db = 15;
    const std::vector<float> a = Transmit(sent, rate, faded), b = Transmit(sent, rate, noisy);
    std::vector<float> noise(a.size());
    for (std::size_t n = 0; n < a.size(); ++n) noise[n] = b[n] - a[n];
    EXPECT_NEAR(BandPower(noise, rate, 400, 3400) / (MeanPower(sent) / std::pow(10, 1.5)), 1, 0.05);
    // Seeded: the same seed hears the same, another seed another.
    EXPECT_EQ(Transmit(sent, rate, noisy), b);
    noisy.seed = 4;
    EXPECT_NE(Transmit(sent, rate, noisy), b);
  }
}

TEST(FaxChannelStatic, BurstsComeAtTheirRateFarAboveTheSignalAndClip) {
  constexpr double kRate = 8000, kSeconds = 30;
  const std::vector<float> sent = Tone(1900, kRate, kSeconds);
  Channel channel;
  channel.crashes = StaticCrashes{.per_second = 2, .min_ms = 2, .max_ms = 12, .above_db = 30, .full_scale = 0.9};
  const std::vector<float> y = Transmit(sent, kRate, channel);
  int bursts = 0, clipped = 0;
  std::size_t last_changed = 0;
  bool in_burst = false;
  for (std::size_t n = 0; n < y.size(); ++n) {
    ASSERT_LE(std::abs(y[n]), 0.9f);
    if (std::abs(y[n]) == 0.9f) ++clipped;
    if (y[n] == sent[n]) {
      if (in_burst && n - last_changed > std::size_t(0.005 * kRate)) in_burst = false;
      continue;
    }
    if (!in_burst) ++bursts;
    in_burst = true;
    last_changed = n;
  }
  // Poisson: 60 expected, 4 deviations either side.
  EXPECT_GT(bursts, 30);
  EXPECT_LT(bursts, 90);
  // Far above the signal: most of each burst's first milliseconds clip.
  EXPECT_GT(clipped, bursts * int(0.001 * kRate));
}

TEST(FaxChannelDrift, ToneMovesEvenlyByTheDrift) {
  constexpr double kRate = 8000, kSeconds = 10;
  const std::vector<float> sent = Tone(1900, kRate, kSeconds);
  Channel channel;
  channel.drift = Drift{0, 60};
  const std::vector<float> y = Transmit(sent, kRate, channel);
  const std::vector<std::complex<double>> a = DelayedAnalytic(y, 0);
  // The mean frequency over the second from `from` seconds: its phase's turns.
  auto hz = [&](double from) {
    double cycles = 0;
    for (std::size_t n = std::size_t(from * kRate); n < std::size_t((from + 1) * kRate); ++n)
      cycles += std::arg(a[n + 1] * std::conj(a[n])) / (2 * kPi);
    return cycles;
  };
  for (const double from : {0.5, 4.5, 8.5}) EXPECT_NEAR(hz(from), 1900 + 6 * (from + 0.5), 0.5) << from << " s";
}

// A picture of narrow random stripes and blocks, so that a shift or a
// scaling fault shows.
struct Picture {
  int width, height;
  std::vector<std::uint8_t> pixels;
};

Picture Pattern(int width, int height) {
  Picture p{width, height, {}};
  std::uint32_t state = 12345;
  std::vector<std::uint8_t> column(std::size_t(width / 4 + 1));
  for (auto& c : column) c = (state = state * 1664525 + 1013904223) >> 31 ? 255 : 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) p.pixels.push_back((y / 8) % 3 == 0 ? std::uint8_t(255 - column[std::size_t(x / 4)]) : column[std::size_t(x / 4)]);
  return p;
}

TEST(FaxChannelPictureMatch, ScalesWidthAlignsRowsAndCountsTheWholePicture) {
  const Picture sent = Pattern(200, 60);
  auto transformed = [&](int width, int first_row, int rows, int column_shift) {
    Picture d{width, rows, {}};
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < width; ++x) {
        const int sy = std::clamp(y + first_row, 0, sent.height - 1);
        const int sx = std::clamp(x * sent.width / width - column_shift, 0, sent.width - 1);
        d.pixels.push_back(sent.pixels[std::size_t(sy) * std::size_t(sent.width) + std::size_t(sx)]);
      }
    return d;
  };
  struct Case {
    const char* what;
    Picture decoded;
    double min, max;
    int row_shift;  // kAny: a shift of whole blocks fits as well
  };
  constexpr int kAny = 99;
  const Case cases[] = {
      {"as sent", transformed(200, 0, 60, 0), 0.9999, 1, 0},
      {"twice as wide", transformed(400, 0, 60, 0), 0.9999, 1, 0},
      {"a row late, stop signal rows after", transformed(200, -1, 70, 0), 0.99, 1, -1},
      {"off its line start by 8 px", transformed(200, 0, 60, 8), -1, 0.5, kAny},
      {"cut after half", transformed(200, 0, 30, 0), 0.6, 0.75, 0},
  };
  for (const Case& c : cases) {
    const Match m = MatchPicture(RowsOf(c.decoded), RowsOf(sent));
    EXPECT_GE(m.correlation, c.min) << c.what;
    EXPECT_LE(m.correlation, c.max) << c.what;
    if (c.row_shift != kAny) {
      EXPECT_EQ(m.row_shift, c.row_shift) << c.what;
    }
  }
  EXPECT_EQ(MatchPicture(RowsOf(Picture{0, 0, {}}), RowsOf(sent)).correlation, -1);
}

}  // namespace
}  // namespace talvo::fax::channel
