// The clock read from the chart's frame: found on charts that slant by a
// known clock error, straightened by it, and refused where the chart has no
// frame to read, so that a curve or a lone line of the chart is never taken
// for one.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "fax/encoder.h"
#include "fax/slant.h"
#include "tests/fax_test_support.h"

namespace talvo::fax {
namespace {

constexpr double kRate = 8000;
constexpr int kRows = 300;

// The sample chart (its frame at the line start) sent with a sound card
// `ppm` off and decoded as if it were exact, so that it slants.
image::GreyImage Slanted(int first_row, double ppm) {
  const image::GreyImage sent = testing::SampleChartRows(first_row, kRows);
  EncoderOptions encode;
  encode.sample_rate = kRate;
  encode.ppm = ppm;
  DecoderOptions decode = testing::AtRate(kRate);
  decode.ppm = 0;
  const std::vector<testing::Received> images = testing::DecodeSamples(EncodeToSamples(sent, encode), decode);
  return images.size() == 1 ? images[0].picture : image::GreyImage();
}

struct SlantCase {
  int first_row;
  double ppm;
};

void PrintTo(const SlantCase& c, std::ostream* os) { *os << "rows from " << c.first_row << ", " << c.ppm << " ppm"; }

class FrameClock : public ::testing::TestWithParam<SlantCase> {};

// Within 1.5 ppm: under a pixel over 300 lines; and once straightened, the
// chart's top and bottom stand where the sent chart's do.
TEST_P(FrameClock, FoundFromTheFrameAndStraightened) {
  const SlantCase c = GetParam();
  const image::GreyImage got = Slanted(c.first_row, c.ppm);
  ASSERT_EQ(got.width, 1809);
  const std::optional<SlantFit> fit = FindSlant(got);
  ASSERT_TRUE(fit);
  EXPECT_NEAR(SlantPpm(fit->px_per_row, got.width), c.ppm, 1.5);
  EXPECT_GE(fit->bands_on_line, fit->bands * 8 / 10);

  const image::GreyImage straight = Deslanted(got, fit->px_per_row);
  const image::GreyImage reference = testing::ScaledReference(testing::SampleChartRows(c.first_row, kRows), 1809);
  const double top = testing::ColumnShift(straight, reference, 0, kRows / 4);
  const double bottom = testing::ColumnShift(straight, reference, kRows * 3 / 4, kRows - 2);
  EXPECT_LE(std::abs(bottom - top), 0.5) << "top " << top << ", bottom " << bottom;
  EXPECT_LE(std::abs(top), 2.0);
  // Before, the bottom stood off the top by the clock error.
  const double slanted_top = testing::ColumnShift(got, reference, 0, kRows / 4);
  const double slanted_bottom = testing::ColumnShift(got, reference, kRows * 3 / 4, kRows - 2);
  EXPECT_NEAR(slanted_bottom - slanted_top, c.ppm * 1e-6 * 1809 * (kRows * 3 / 4), 1.0);
}

INSTANTIATE_TEST_SUITE_P(Fax, FrameClock,
                         ::testing::Values(SlantCase{0, 10}, SlantCase{300, -8}, SlantCase{700, 30}, SlantCase{400, 0}),
                         [](const ::testing::TestParamInfo<SlantCase>& info) {
                           const double ppm = info.param.ppm;
                           return "Rows" + std::to_string(info.param.first_row) + (ppm < 0 ? "Minus" : "Plus") +
                                  std::to_string(int(std::abs(ppm))) + "ppm";
                         });

// The chart's own lines with no frame beside them: none is a frame.
TEST(FrameClock, NoneWhereTheFrameIsMissing) {
  const image::GreyImage slanted = Slanted(300, 10);
  ASSERT_EQ(slanted.width, 1809);
  auto without_frame = [&] {
    image::GreyImage p = slanted;
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x)
        if (x < 14 || x >= p.width - 14) p.At(x, y) = 255;
    return p;
  };
  struct Case {
    const char* what;
    image::GreyImage picture;
  };
  std::vector<Case> cases;
  cases.push_back({"frame cut away", without_frame()});
  // An isobar's arc near the edge, through every row.
  image::GreyImage arc = without_frame();
  for (int y = 0; y < arc.height; ++y) {
    const double x = 60 + 40 * std::sin(y / 60.0);
    for (int dx = -1; dx <= 1; ++dx) arc.At(int(x) + dx, y) = 0;
  }
  cases.push_back({"an arc near the edge", arc});
  // A straight line leaning more than any clock error, and a band of dark
  // land far from the edges.
  image::GreyImage leaning = without_frame();
  for (int y = 0; y < leaning.height; ++y) {
    for (int dx = -1; dx <= 1; ++dx) leaning.At(80 + y / 4 + dx, y) = 0;
    for (int x = 800; x < 900; ++x) leaning.At(x, y) = 0;
  }
  cases.push_back({"a leaning line and a dark column", leaning});
  // Too few rows to measure a clock on.
  image::GreyImage short_chart = slanted;
  short_chart.height = 100;
  short_chart.pixels.resize(std::size_t(short_chart.width) * 100);
  for (const Case& c : cases) {
    const std::optional<SlantFit> fit = FindSlant(c.picture);
    EXPECT_FALSE(fit) << c.what << ": " << SlantPpm(fit->px_per_row, c.picture.width) << " ppm at column " << fit->column;
  }
  EXPECT_FALSE(FindSlant(short_chart));
  EXPECT_FALSE(FindSlant(image::GreyImage()));
}

}  // namespace
}  // namespace talvo::fax
