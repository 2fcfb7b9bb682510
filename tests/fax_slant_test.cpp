// The clock read from the chart's frame: found on charts that slant by a
// known clock error, straightened by it, and refused where the chart has no
// frame to read, so that a curve or a lone line of the chart is never taken
// for one.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "fax/audio_file.h"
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
  }
  EXPECT_FALSE(FindSlant(short_chart));
  EXPECT_FALSE(FindSlant(image::GreyImage()));
}

// What the decoder hands on at each chart's end: the picture to keep.
class Completed : public DecoderListener {
 public:
  std::vector<CompletedImage> charts;
  void ImageStarted(const ImageInfo&) override {}
  void RowDecoded(std::span<const std::uint8_t>) override {}
  void ImageCompleted(const CompletedImage& chart) override { charts.push_back(chart); }
  void ImageEnded(ImageEnd) override {}
};

std::vector<CompletedImage> Decode(std::span<const float> samples, const DecoderOptions& options) {
  Completed completed;
  Decoder decoder(options, completed);
  decoder.Push(samples);
  decoder.Finish();
  return completed.charts;
}

// How far right the frame (within 20 columns of the line start) stands in
// rows [b0, b1) against rows [a0, a1), to a tenth of a pixel: their darkness
// across those columns matched.
double FrameMoves(const image::GreyImage& p, int a0, int a1, int b0, int b1) {
  auto profile = [&](int from, int to) {
    std::vector<double> d(41, 0);
    for (int y = from; y < to; ++y)
      for (int i = 0; i < 41; ++i) d[std::size_t(i)] += 255 - p.At((i - 20 + p.width) % p.width, y);
    return d;
  };
  const std::vector<double> a = profile(a0, a1), b = profile(b0, b1);
  auto match = [&](int s) {
    double sum = 0;
    for (int i = 8; i < 33; ++i) sum += a[std::size_t(i)] * b[std::size_t(i + s)];
    return sum;
  };
  int best = 0;
  for (int s = -6; s <= 6; ++s)
    if (match(s) > match(best)) best = s;
  const double l = match(best - 1), c = match(best), r = match(best + 1);
  return best + (l - 2 * c + r < 0 ? 0.5 * (l - r) / (l - 2 * c + r) : 0);
}

// The real broadcast: its frame read, the chart re-cut by it, and the frame
// line it keeps upright.  Its frame wanders a pixel or two from one band of
// rows to the next (the recording's timing), so that over its 307 lines
// the lean can be told to about a pixel per 300 lines: the limit is that
// goal with that margin.
TEST(FrameClock, RealRecordingKeptWithItsFrameStraight) {
  const auto input = OpenAudioFile(std::string(TALVO_SOURCE_DIR) + "/tests/fixtures/realfax/gya-4610-20251025-0748.flac");
  ASSERT_TRUE(input) << input.error;
  std::vector<float> samples, block(8192);
  for (ReadResult read; (read = input->Read(block)).samples != 0;)
    samples.insert(samples.end(), block.begin(), block.begin() + std::ptrdiff_t(read.samples));
  const std::vector<CompletedImage> charts = Decode(samples, testing::AtRate(input->Rate()));
  ASSERT_EQ(charts.size(), 1u);
  const CompletedImage& chart = charts[0];
  ASSERT_TRUE(chart.info.picture_ppm);
  EXPECT_TRUE(chart.info.clock_from_picture);
  const int h = chart.picture.height;
  ASSERT_GE(h, 280);
  const double moved = FrameMoves(chart.picture, 0, h / 3, 2 * h / 3, h);
  const double per_300_lines = moved * 300 / (2 * h / 3);
  std::printf("phasing %+.2f ppm, frame %+.2f ppm; kept frame leans %.2f px per 300 lines\n", chart.info.ppm,
              *chart.info.picture_ppm, per_300_lines);
  EXPECT_LE(std::abs(per_300_lines), 1.5);
  EXPECT_EQ(ClockSummary(chart.info).rfind("clock ", 0), 0u);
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
