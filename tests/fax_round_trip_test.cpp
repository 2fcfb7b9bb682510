// The sample chart sent through the encoder and back through the decoder,
// clean and with the faults of real reception.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "fax/fax_signal.h"
#include "tests/fax_test_support.h"

namespace talvo::fax {
namespace {

using testing::Received;

struct Case {
  const char* name;
  double noise_db;  // 0: clean
  double offset_hz;
  double ppm;
  double min_correlation;
  PhasingPulse pulse = PhasingPulse::White;
  double shift_hz = 800;
};

const Case kCases[] = {
    {"Clean", 0, 0, 0, 0.99},
    // A little noise must not cost the wide discriminator's detail.
    {"Noise20dB", 20, 0, 0, 0.99},
    {"Noise10dB", 10, 0, 0, 0.97},
    {"Noise3dB", 3, 0, 0, 0.90},
    {"Mistuned50Hz", 0, 50, 0, 0.99},
    {"MistunedMinus50Hz", 0, -50, 0, 0.99},
    {"ClockPlus200ppm", 0, 0, 200, 0.99},
    {"ClockMinus200ppm", 0, 0, -200, 0.99},
    {"Mistuned50HzNoise6dB", 6, 50, 0, 0.93},
    {"ClockPlus200ppmNoise6dB", 6, 0, 200, 0.93},
    {"ClockMinus200ppmMistunedNoise6dB", 6, -50, -200, 0.93},
    {"BlackPhasingPulse", 0, 0, 0, 0.99, PhasingPulse::Black},
    {"BlackPhasingPulseNoise6dB", 6, 0, 150, 0.93, PhasingPulse::Black},
    // The shift several stations use, as the real recording has it.
    {"Shift850Hz", 0, 0, 0, 0.99, PhasingPulse::White, 850},
    {"Shift850HzMistunedNoise10dB", 10, 30, 0, 0.97, PhasingPulse::White, 850},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class RoundTrip : public ::testing::TestWithParam<Case> {};

TEST_P(RoundTrip, ChartComesBackAsSent) {
  const Case& c = GetParam();
  constexpr int kRows = 240;
  const image::GreyImage sent = testing::SampleChartRows(430, kRows);
  ASSERT_EQ(sent.height, kRows);
  EncoderOptions encode;
  encode.offset_hz = c.offset_hz;
  encode.ppm = c.ppm;
  if (c.noise_db != 0) encode.noise_db = c.noise_db;
  encode.pulse = c.pulse;
  encode.shift_hz = c.shift_hz;
  const std::vector<float> signal = EncodeToSamples(sent, encode);

  const std::vector<Received> images = testing::DecodeSamples(signal, testing::AtRate(encode.sample_rate));
  ASSERT_EQ(images.size(), 1u);
  const Received& got = images[0];
  EXPECT_EQ(got.end, ImageEnd::StopSignal);
  EXPECT_TRUE(got.info.phased);
  EXPECT_EQ(got.info.lpm, 120);
  EXPECT_EQ(got.info.ioc, 576);
  // The levels as the phasing lines showed them, whatever the shift.
  EXPECT_NEAR(got.info.shift_hz, c.shift_hz, 10);
  ASSERT_EQ(got.picture.width, 1809);
  EXPECT_NEAR(got.picture.height, kRows, 1);

  const image::GreyImage reference = testing::ScaledReference(sent, 1809);
  // The first row is the first row sent: the line after the last phasing
  // pulse, whichever its polarity and whatever the picture's first row holds.
  const int row_shift = testing::BestRowShift(got.picture, reference);
  EXPECT_EQ(row_shift, 0);
  const double correlation = testing::Correlation(got.picture, reference, row_shift);
  EXPECT_GE(correlation, c.min_correlation);

  // Line starts within 2 pixels, at the top and at the bottom; the slant
  // between them under a pixel.
  const double top = testing::ColumnShift(got.picture, reference, 0, kRows / 4, row_shift);
  const double bottom = testing::ColumnShift(got.picture, reference, kRows * 3 / 4, kRows - 2, row_shift);
  EXPECT_LE(std::abs(top), 2.0);
  EXPECT_LE(std::abs(bottom), 2.0);
  EXPECT_LE(std::abs(bottom - top), 1.0);
  // The clock error the phasing showed (ClockError below holds it to what a
  // whole chart needs).
  EXPECT_NEAR(got.info.ppm, c.ppm, c.noise_db == 0 ? 0.01 : 1.0);
  std::printf("%s: correlation %.4f, rows %d (shift %d), columns %.2f .. %.2f, ppm %.1f\n", c.name, correlation,
              got.picture.height, row_shift, top, bottom, got.info.ppm);
}

INSTANTIATE_TEST_SUITE_P(Fax, RoundTrip, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// A whole chart of 1120 lines slants by two pixels for each ppm the clock
// error found is off, so it must come within 0.45 ppm for a pixel, from the
// phasing lines alone and in noise.  A chart of a few rows is enough for it.
struct ClockCase {
  double ppm, offset_hz;
};

void PrintTo(const ClockCase& c, std::ostream* os) { *os << c.ppm << " ppm, " << c.offset_hz << " Hz"; }

class ClockError : public ::testing::TestWithParam<ClockCase> {};

TEST_P(ClockError, FoundToAPixelOverAWholeChartIn6dBNoise) {
  const image::GreyImage sent = testing::SampleChartRows(430, 10);
  for (std::uint32_t seed : {1u, 2u, 3u, 4u}) {
    EncoderOptions encode;
    encode.ppm = GetParam().ppm;
    encode.offset_hz = GetParam().offset_hz;
    encode.noise_db = 6;
    encode.seed = seed;
    const std::vector<Received> images = testing::DecodeSamples(EncodeToSamples(sent, encode), {});
    ASSERT_EQ(images.size(), 1u) << "seed " << seed;
    EXPECT_TRUE(images[0].info.phased);
    EXPECT_NEAR(images[0].info.ppm, encode.ppm, 0.45) << "seed " << seed;
  }
}

INSTANTIATE_TEST_SUITE_P(Fax, ClockError,
                         ::testing::Values(ClockCase{200, 0}, ClockCase{-200, 0}, ClockCase{-200, -50}),
                         [](const ::testing::TestParamInfo<ClockCase>& info) {
                           return std::string(info.param.ppm > 0 ? "Plus" : "Minus") + "200ppm" +
                                  (info.param.offset_hz != 0 ? "Mistuned" : "");
                         });

}  // namespace
}  // namespace talvo::fax
