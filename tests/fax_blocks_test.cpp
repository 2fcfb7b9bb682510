// The decoder's blocks one by one, so that a fault shows where it is and not
// only as a lower correlation at the end: the tone detector, the FM
// discriminators, the decimator, the phasing search and the row smoothing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

#include "fax/demodulator.h"
#include "fax/denoise.h"
#include "fax/fax_signal.h"
#include "fax/phasing.h"
#include "fax/sample_ring.h"
#include "fax/tone_detector.h"

namespace talvo::fax {
namespace {

std::vector<float> Tone(double hz, double rate, double seconds, double amplitude = 0.5) {
  std::vector<float> out(std::size_t(seconds * rate));
  for (std::size_t n = 0; n < out.size(); ++n) out[n] = float(amplitude * std::sin(2 * std::numbers::pi * hz * double(n) / rate));
  return out;
}

// Discriminator output as the start and stop signals give it: black and
// white alternating at `hz`, `swing` each side of `level`.
std::vector<float> Square(double hz, double swing, double level, double rate, double seconds) {
  std::vector<float> out(std::size_t(seconds * rate));
  for (std::size_t n = 0; n < out.size(); ++n)
    out[n] = float(level + (std::fmod(double(n) / rate * hz, 1.0) < 0.5 ? -swing : swing));
  return out;
}

TEST(FaxBlocks, ToneDetectorTellsTheStartAndStopSignals) {
  constexpr double kRate = 3675;
  const struct {
    const char* name;
    std::vector<float> hz;
    bool start576, start288, stop;
  } kCases[] = {
      {"start, IOC 576", Square(300, 400, 0, kRate, 0.5), true, false, false},
      {"start, IOC 288", Square(675, 400, 0, kRate, 0.5), false, true, false},
      {"stop", Square(450, 400, 0, kRate, 0.5), false, false, true},
      {"start, mistuned by 150 Hz", Square(300, 400, 150, kRate, 0.5), true, false, false},
      {"a swing too small to be a signal", Square(300, 100, 0, kRate, 0.5), false, false, false},
      {"steady white", std::vector<float>(std::size_t(kRate / 2), 400.0f), false, false, false},
      {"another rate", Square(200, 400, 0, kRate, 0.5), false, false, false},
  };
  for (const auto& c : kCases) {
    ToneDetector detector(kRate);
    const std::vector<ToneBlock> blocks = detector.Process(c.hz, 0);
    ASSERT_GE(blocks.size(), 5u) << c.name;
    for (const ToneBlock& b : blocks) {
      EXPECT_EQ(b.present[int(Tone::Start576)], c.start576) << c.name;
      EXPECT_EQ(b.present[int(Tone::Start288)], c.start288) << c.name;
      EXPECT_EQ(b.present[int(Tone::Stop)], c.stop) << c.name;
    }
  }
}

TEST(FaxBlocks, ToneTrackerConfirmsARunAndBridgesShortDropouts) {
  constexpr double kRate = 3675;
  ToneDetector detector(kRate);
  ToneTracker tracker(Tone::Start576, 1.5, detector.BlockLength(), kRate);
  std::vector<float> hz = Square(300, 400, 0, kRate, 1.0);
  const std::vector<float> gap(std::size_t(0.1 * kRate), 0.0f);  // a fade of 0.1 s
  hz.insert(hz.end(), gap.begin(), gap.end());
  const std::vector<float> more = Square(300, 400, 0, kRate, 1.0);
  hz.insert(hz.end(), more.begin(), more.end());
  bool confirmed = false;
  for (const ToneBlock& b : detector.Process(hz, 0)) confirmed = tracker.Add(b) || confirmed;
  EXPECT_TRUE(confirmed);
  EXPECT_EQ(tracker.Run().first_sample, 0);
  EXPECT_FALSE(tracker.Ended());
  for (const ToneBlock& b : detector.Process(std::vector<float>(std::size_t(kRate), 0.0f), std::int64_t(hz.size())))
    tracker.Add(b);
  EXPECT_TRUE(tracker.Ended());
}

// Each tone a station may send comes out as its distance from the centre,
// at every rate from 5 kHz, from both filters.
TEST(FaxBlocks, DiscriminatorsGiveEachTonesFrequency) {
  for (double rate : {5000.0, 7119.0, 8000.0, 11025.0}) {
    for (double hz : {1470.0, 1500.0, 1900.0, 2300.0, 2320.0}) {
      FmDemodulator demod(rate, kNarrowCutoffHz, kWideCutoffHz);
      const FmDemodulator::Frequencies out = demod.Process(Tone(hz, rate, 0.2));
      ASSERT_EQ(out.narrow.size(), out.wide.size());
      ASSERT_GE(out.narrow.size(), std::size_t(0.19 * demod.OutputRate()));
      // After the filters have filled.
      double narrow = 0, wide = 0;
      int count = 0;
      for (std::size_t n = out.narrow.size() / 2; n < out.narrow.size(); ++n, ++count) {
        narrow += out.narrow[n];
        wide += out.wide[n];
      }
      EXPECT_NEAR(narrow / count, hz - kCentreHz, 2) << rate << " Hz rate, " << hz << " Hz tone";
      EXPECT_NEAR(wide / count, hz - kCentreHz, 2) << rate << " Hz rate, " << hz << " Hz tone";
    }
  }
}

// The two filters' delays are the same: the phasing measured on the narrow
// one places the rows made from the wide one.
TEST(FaxBlocks, DiscriminatorsStepTogether) {
  constexpr double kRate = 11025;
  std::vector<float> in = Tone(1500, kRate, 0.1);
  const std::vector<float> white = Tone(2300, kRate, 0.1);
  in.insert(in.end(), white.begin(), white.end());
  FmDemodulator demod(kRate, kNarrowCutoffHz, kWideCutoffHz);
  const FmDemodulator::Frequencies out = demod.Process(in);
  auto crossing = [](std::span<const float> hz) {
    for (std::size_t n = 1; n < hz.size(); ++n)
      if (hz[n - 1] < 0 && hz[n] >= 0) return double(n - 1) + -hz[n - 1] / (hz[n] - hz[n - 1]);
    return -1.0;
  };
  const double step_at = 0.1 * demod.OutputRate() + demod.Delay();
  EXPECT_NEAR(crossing(out.narrow), step_at, 1.0);
  EXPECT_NEAR(crossing(out.wide), step_at, 1.0);
}

TEST(FaxBlocks, DecimatorKeepsTheBandAndStopsWhatWouldFoldIntoIt) {
  for (double rate : {16000.0, 44100.0, 48000.0, 96000.0}) {
    Decimator decimator(rate);
    ASSERT_GT(decimator.Factor(), 1) << rate;
    EXPECT_GE(decimator.OutputRate(), 8000) << rate;
    auto power = [&](double hz) {
      Decimator d(rate);
      const std::span<const float> out = d.Process(Tone(hz, rate, 0.2));
      double sum = 0;
      for (std::size_t n = out.size() / 2; n < out.size(); ++n) sum += double(out[n]) * out[n];
      return sum / double(out.size() - out.size() / 2);
    };
    const double sent = 0.5 * 0.5 / 2;
    for (double hz : {1500.0, 2300.0}) EXPECT_NEAR(power(hz) / sent, 1.0, 0.05) << rate << ": " << hz << " Hz";
    // A tone that the output rate would fold onto 2000 Hz.
    EXPECT_LT(power(decimator.OutputRate() - 2000) / sent, 1e-4) << rate;
  }
  Decimator none(11025);
  EXPECT_EQ(none.Factor(), 1);
  const std::vector<float> in = Tone(1900, 11025, 0.01);
  const std::span<const float> out = none.Process(in);
  EXPECT_EQ(std::vector<float>(out.begin(), out.end()), in);
}

// Phasing lines as the discriminator gives them: the rest at one level, a
// pulse of 5 % of the other at each line's end, the first line starting at
// `start` (a fraction of a sample) and lines `period` samples long.
SampleRing PhasingRing(double rate, double period, double start, double polarity, int lines) {
  SampleRing ring(std::size_t(rate * 40));
  std::vector<float> samples;
  const double total = start + lines * period + 5 * period;
  for (std::int64_t n = 0; double(n) < total; ++n) {
    // The sample holds the mean over [n, n + 1): the pulse's share of it.
    auto pulse_in = [&](double a, double b) {
      double sum = 0;
      for (int line = 0; line < lines; ++line) {
        const double from = start + (line + 1 - kPhasingPulseShare) * period, to = start + (line + 1) * period;
        sum += std::max(0.0, std::min(b, to) - std::max(a, from));
      }
      return sum;
    };
    const double share = pulse_in(double(n), double(n + 1));
    const double rest = double(n) < start || double(n) >= start + lines * period ? 0 : -polarity * kDeviationHz;
    samples.push_back(float(rest * (1 - share) + polarity * kDeviationHz * share));
  }
  ring.Append(samples);
  return ring;
}

TEST(FaxBlocks, PhasingSearchFindsTheLineRatePeriodAndLineStart) {
  constexpr double kRate = 3675;
  const struct {
    int lpm;
    double ppm, start, polarity;
  } kCases[] = {
      {120, 0, 1000.25, 1}, {120, 150, 777.6, 1}, {60, -200, 500.5, 1}, {90, 0, 1200.1, -1},
      {100, 50, 900.9, 1},  {180, 0, 333.3, 1},   {240, 0, 250.75, 1},
  };
  for (const auto& c : kCases) {
    const double period = kRate * 60 / c.lpm * (1 + c.ppm * 1e-6);
    const int lines = c.lpm / 2;  // 30 s of phasing
    const SampleRing ring = PhasingRing(kRate, period, c.start, c.polarity, lines);
    PhasingSearch search(ring, ring, {.rate = kRate, .settle = 14});
    search.Begin(std::int64_t(c.start * 0.5), 576);
    const PhasingSearch::Verdict verdict = search.Advance(true);
    const std::string name = std::to_string(c.lpm) + " lpm, " + std::to_string(c.ppm) + " ppm";
    EXPECT_EQ(verdict, PhasingSearch::Verdict::Picture) << name;
    EXPECT_EQ(search.Lpm(), c.lpm) << name;
    EXPECT_NEAR(search.Ppm(), c.ppm, 0.05) << name;
    EXPECT_GE(search.PhasingLines(), lines - 2) << name;
    ASSERT_TRUE(search.PictureFrom()) << name;
    // The picture begins where the last pulse ends.
    EXPECT_NEAR(*search.PictureFrom(), c.start + lines * period, 0.1) << name;
    const auto levels = search.LevelsHz();
    ASSERT_TRUE(levels) << name;
    EXPECT_NEAR(levels->black_hz, -kDeviationHz, 10) << name;
    EXPECT_NEAR(levels->white_hz, kDeviationHz, 10) << name;
  }
}

TEST(FaxBlocks, PhasingSearchFindsNoneInAPictureOrNoise) {
  constexpr double kRate = 3675;
  std::mt19937 random(3);
  std::normal_distribution<double> gauss(0, 300);
  SampleRing noise(std::size_t(kRate * 16)), steps(std::size_t(kRate * 16));
  std::vector<float> a, b;
  for (int n = 0; n < int(kRate * 12); ++n) {
    a.push_back(float(gauss(random)));
    // A picture of wide stripes: no pulse of 5 %.
    b.push_back(float((n / 700) % 2 ? 400 : -400));
  }
  noise.Append(a);
  steps.Append(b);
  for (const SampleRing* ring : {&noise, &steps}) {
    PhasingSearch search(*ring, *ring, {.rate = kRate, .settle = 14});
    search.Begin(0, 576);
    EXPECT_EQ(search.Advance(true), PhasingSearch::Verdict::NoPhasing);
  }
}

TEST(FaxBlocks, RowDenoiserSmoothsNoiseAndKeepsEdges) {
  constexpr int kWidth = 200;
  std::mt19937 random(5);
  std::normal_distribution<double> gauss(0, 20);
  // Rows half black, half white, with noise of 20 grey levels.
  std::vector<std::vector<std::uint8_t>> rows;
  for (int y = 0; y < 20; ++y) {
    std::vector<std::uint8_t> row(kWidth);
    for (int x = 0; x < kWidth; ++x)
      row[std::size_t(x)] = std::uint8_t(std::clamp(std::lround((x < kWidth / 2 ? 40 : 215) + gauss(random)), 0L, 255L));
    rows.push_back(row);
  }
  const struct {
    double noise;
    bool active;
  } kCases[] = {{0, false}, {3, false}, {20, true}};
  for (const auto& c : kCases) {
    RowDenoiser denoiser(kWidth, c.noise);
    EXPECT_EQ(denoiser.Active(), c.active) << c.noise;
    std::vector<std::vector<std::uint8_t>> out;
    const RowDenoiser::Sink sink = [&](std::span<const std::uint8_t> r) { out.emplace_back(r.begin(), r.end()); };
    for (const auto& row : rows) denoiser.Add(row, sink);
    denoiser.Flush(sink);
    ASSERT_EQ(out.size(), rows.size()) << c.noise;
    if (!c.active) {
      EXPECT_EQ(out, rows) << c.noise;
      continue;
    }
    // Less noise on the flat parts; the edge still a step within a pixel.
    auto deviation = [&](const std::vector<std::vector<std::uint8_t>>& r) {
      double sum = 0, n = 0;
      for (const auto& row : r)
        for (int x = 10; x < kWidth / 2 - 10; ++x) sum += (row[std::size_t(x)] - 40.0) * (row[std::size_t(x)] - 40.0), ++n;
      return std::sqrt(sum / n);
    };
    EXPECT_LT(deviation(out), 0.6 * deviation(rows));
    for (const auto& row : out) {
      EXPECT_LT(row[kWidth / 2 - 2], 100);
      EXPECT_GT(row[kWidth / 2 + 1], 155);
    }
  }
}

}  // namespace
}  // namespace talvo::fax
