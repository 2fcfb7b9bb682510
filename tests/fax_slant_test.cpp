// The clock read from the chart's frame: found on charts that slant by a
// known clock error, straightened by it, and refused where the chart has no
// frame to read, so that a curve or a lone line of the chart is never taken
// for one; and a chart joined after its phasing, whose line start is taken
// from its frame line, or from nothing where it has none.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "fax/decoder.h"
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

  image::GreyImage straight = got;
  Deslant(straight, fit->px_per_row);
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
    // Looked for anywhere in the line, as for a chart joined late: what
    // is found there is no frame line to start the lines at.
    if (const std::optional<SlantFit> anywhere = FindSlant(c.picture, FrameSearch::Anywhere)) {
      EXPECT_FALSE(FrameLineColumn(c.picture, *anywhere)) << c.what << ": a frame line at column " << anywhere->column;
    }
  }
  EXPECT_FALSE(FindSlant(short_chart));
  EXPECT_FALSE(FindSlant(image::GreyImage()));
}

std::vector<CompletedImage> Decode(std::span<const float> samples, const DecoderOptions& options) {
  testing::CompletedCharts completed;
  Decoder decoder(options, completed);
  decoder.Push(samples);
  decoder.Finish();
  return completed.charts;
}

// Rows [first, first + rows) of the sample chart sent, the recording joined
// a third of the way into row `joined`, after the phasing; the charts it
// gives, and the rows from the first whole one on as sent.
struct Joined {
  std::vector<CompletedImage> charts;
  image::GreyImage sent;
};

Joined JoinedLate(image::GreyImage picture, int joined, bool frame, std::optional<double> ppm = std::nullopt) {
  if (!frame)
    for (int y = 0; y < picture.height; ++y)
      for (int x = 0; x < picture.width; ++x)
        if (x < 12 || x >= picture.width - 12) picture.At(x, y) = 255;
  EncoderOptions encode;
  encode.sample_rate = kRate;
  const std::vector<float> signal = EncodeToSamples(picture, encode);
  const auto from = std::size_t(PictureStartSample(encode) + (joined + 1 / 3.0) * kRate * 60 / encode.lpm);
  DecoderOptions options = testing::AtRate(kRate);
  options.ppm = ppm;
  Joined j{Decode(std::span(signal).subspan(from), options), image::GreyImage(picture.width, 0)};
  for (int y = joined + 1; y < picture.height; ++y) j.sent.AppendRow({picture.Row(y), picture.RowSamples()});
  j.sent = testing::ScaledReference(j.sent, 1809);
  return j;
}

// Joined after the phasing, the line start is taken from the chart's frame
// line: the picture stands where it was sent, not a third of a line over.
TEST(FrameLineStart, JoinedLateTakesTheLineStartFromTheFrame) {
  const Joined j = JoinedLate(testing::SampleChartRows(300, 200), 10, true);
  ASSERT_EQ(j.charts.size(), 1u);
  const CompletedImage& chart = j.charts[0];
  EXPECT_FALSE(chart.info.phased);
  EXPECT_TRUE(chart.info.line_start_from_frame);
  EXPECT_TRUE(chart.info.clock_from_picture);
  ASSERT_GE(chart.picture.height, 150);
  const int shift = testing::BestRowShift(chart.picture, j.sent, 20);
  EXPECT_LE(std::abs(testing::ColumnShift(chart.picture, j.sent, 0, chart.picture.height, shift)), 0.3);
  EXPECT_GE(testing::Correlation(chart.picture, j.sent, shift), 0.97);

  // With the clock set, the rows are only turned to the frame.
  const Joined set = JoinedLate(testing::SampleChartRows(300, 200), 10, true, 0.0);
  ASSERT_EQ(set.charts.size(), 1u);
  EXPECT_TRUE(set.charts[0].info.line_start_from_frame);
  EXPECT_FALSE(set.charts[0].info.clock_from_picture);
  EXPECT_LE(std::abs(testing::ColumnShift(set.charts[0].picture, set.sent, 0, 150, shift)), 1.0);
}

// Without a frame the chart stays as it came: no meridian, isobar or dark
// coast is taken for the line start.
TEST(FrameLineStart, JoinedLateWithoutAFrameIsNotPhased) {
  for (const int first : {300, 600}) {
    const Joined j = JoinedLate(testing::SampleChartRows(first, 200), 10, false);
    ASSERT_EQ(j.charts.size(), 1u) << first;
    EXPECT_FALSE(j.charts[0].info.phased) << first;
    EXPECT_FALSE(j.charts[0].info.line_start_from_frame) << first;
    EXPECT_FALSE(j.charts[0].info.picture_ppm) << first;
  }
}

// A clock the user set is kept: the frame's figure is only reported.
TEST(FrameClock, ClockSetByTheUserIsKept) {
  const image::GreyImage sent = testing::SampleChartRows(0, kRows);
  EncoderOptions encode;
  encode.sample_rate = kRate;
  encode.ppm = 12;
  DecoderOptions decode = testing::AtRate(kRate);
  decode.ppm = 0;
  const std::vector<CompletedImage> charts = Decode(EncodeToSamples(sent, encode), decode);
  ASSERT_EQ(charts.size(), 1u);
  ASSERT_TRUE(charts[0].info.picture_ppm);
  EXPECT_NEAR(*charts[0].info.picture_ppm, 12, 1.5);
  EXPECT_FALSE(charts[0].info.clock_from_picture);
  EXPECT_EQ(ClockSummary(charts[0].info), "clock +0 ppm as set (frame +" + std::to_string(std::lround(*charts[0].info.picture_ppm)) + ")");
}

TEST(FrameClock, SummaryNamesBothFiguresAndTheOneUsed) {
  ImageInfo frame;
  frame.phased = true, frame.ppm = -23.4, frame.picture_ppm = -19.2, frame.clock_from_picture = true;
  ImageInfo none;
  none.phased = true, none.ppm = -0.3;
  ImageInfo joined;
  joined.ppm = 4, joined.picture_ppm = 6.6;
  joined.clock_from_picture = true;
  EXPECT_EQ(ClockSummary(frame), "clock -19 ppm from the frame (phasing -23)");
  EXPECT_EQ(ClockSummary(none), "clock +0 ppm from the phasing (no frame to read)");
  EXPECT_EQ(ClockSummary(joined), "clock +7 ppm from the frame (line rate +4)");
}

}  // namespace
}  // namespace talvo::fax
