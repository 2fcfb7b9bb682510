// A real station's broadcast, as a WebSDR recorded it (tests/fixtures/realfax/
// README.md gives its provenance): what our own encoder cannot judge, the
// line start the stations use, a rate of 7119 Hz, tones of 1470-2320 Hz, a
// clock some ppm off and timing that wanders by a pixel or two.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "fax/audio_file.h"
#include "fax/decoder.h"
#include "fax/slant.h"
#include "tests/fax_test_support.h"

namespace talvo::fax {
namespace {

const std::string kRecording = std::string(TALVO_SOURCE_DIR) + "/tests/fixtures/realfax/gya-4610-20251025-0748.flac";

std::vector<float> ReadAll(AudioInput& input) {
  std::vector<float> samples, block(8192);
  for (ReadResult read; (read = input.Read(block)).samples != 0;)
    samples.insert(samples.end(), block.begin(), block.begin() + std::ptrdiff_t(read.samples));
  return samples;
}

std::vector<CompletedImage> Decode(std::span<const float> samples, double rate) {
  testing::CompletedCharts kept;
  Decoder decoder(testing::AtRate(rate), kept);
  for (std::size_t at = 0; at < samples.size(); at += 4096) decoder.Push(samples.subspan(at, std::min<std::size_t>(4096, samples.size() - at)));
  decoder.Finish();
  return kept.charts;
}

// The middle of the frame line over the whole chart, counted from the line
// start (negative: left of it, at the end of the line before): the ink
// within 20 columns of the line start darker than half way from the paper
// to the darkest column, weighed.
std::vector<double> FrameProfile(const image::GreyImage& p, int from, int to) {
  std::vector<double> dark(41, 0);
  for (int y = from; y < to; ++y)
    for (int i = 0; i < 41; ++i) dark[std::size_t(i)] += 255 - p.At((i - 20 + p.width) % p.width, y);
  return dark;
}

double FrameColumn(const image::GreyImage& p) {
  const std::vector<double> dark = FrameProfile(p, 0, p.height);
  const auto peak = std::size_t(std::max_element(dark.begin(), dark.end()) - dark.begin());
  const double half = (dark[peak] + *std::min_element(dark.begin(), dark.end())) / 2;
  std::size_t a = peak, b = peak;
  while (a > 0 && dark[a - 1] >= half) --a;
  while (b < 40 && dark[b + 1] >= half) ++b;
  double sum = 0, weight = 0;
  for (std::size_t i = a; i <= b; ++i) sum += (dark[i] - half) * (double(i) - 20), weight += dark[i] - half;
  return sum / weight;
}

// How far right the frame stands in rows [from, to) against the whole
// chart, to a fraction of a pixel: their darkness across the line start
// matched, so that ink beside the frame in a few rows does not move it.
double FrameMoves(const image::GreyImage& p, int from, int to) {
  const std::vector<double> all = FrameProfile(p, 0, p.height), some = FrameProfile(p, from, to);
  auto match = [&](int s) {
    double sum = 0;
    for (int i = 8; i < 33; ++i) sum += all[std::size_t(i)] * some[std::size_t(i + s)];
    return sum;
  };
  int best = 0;
  for (int s = -6; s <= 6; ++s)
    if (match(s) > match(best)) best = s;
  const double l = match(best - 1), c = match(best), r = match(best + 1);
  return best + (l - 2 * c + r < 0 ? 0.5 * (l - r) / (l - 2 * c + r) : 0);
}

// The real broadcast with no options, from its start and joined 30 s in,
// after its phasing: the frame line of the chart kept stands at the line
// start and upright, within a pixel per 300 lines from its top third to its
// bottom third; the frame's clock is the one used.
TEST(FaxRealRecording, DecodesWithNoOptionsItsFrameLineUprightAtTheLineStart) {
  const auto input = OpenAudioFile(kRecording);
  ASSERT_TRUE(input) << input.error;
  ASSERT_EQ(input->Rate(), 7119);
  const std::vector<float> samples = ReadAll(*input);
  struct Case {
    const char* what;
    double joined_seconds;
    int rows;  // the 177.5 s at two lines a second, less what came before the picture or the join
  };
  for (const Case c : {Case{"from the start", 0, 300}, Case{"joined 30 s in", 30, 295}}) {
    const std::vector<CompletedImage> charts =
        Decode(std::span(samples).subspan(std::size_t(c.joined_seconds * input->Rate())), input->Rate());
    ASSERT_EQ(charts.size(), 1u) << c.what;
    const ImageInfo& info = charts[0].info;
    const image::GreyImage& got = charts[0].picture;
    const bool joined = c.joined_seconds > 0;
    EXPECT_EQ(info.phased, !joined) << c.what;
    EXPECT_EQ(info.line_start_from_frame, joined) << c.what;
    EXPECT_EQ(info.ioc_from_signal, !joined) << c.what;
    EXPECT_TRUE(info.lpm_from_signal) << c.what;
    EXPECT_EQ(info.ioc, 576) << c.what;
    EXPECT_EQ(info.lpm, 120) << c.what;
    EXPECT_TRUE(info.picture_ppm && info.clock_from_picture) << c.what;
    EXPECT_NE(ClockSummary(info).find(" ppm from the frame ("), std::string::npos) << ClockSummary(info);
    ASSERT_EQ(got.width, 1809) << c.what;
    ASSERT_NEAR(got.height, c.rows, 10) << c.what;
    const int h = got.height;
    const double column = FrameColumn(got);
    const double top = FrameMoves(got, 0, h / 3), bottom = FrameMoves(got, 2 * h / 3, h);
    const double per_300_lines = (bottom - top) * 300 / (2 * h / 3);
    // Nor does it wander on the way: a WebSDR's timing moved it 1-3 px
    // over some tens of lines.  (A coast crossing the frame puts a band a
    // pixel off.)
    double wander = 0;
    for (int y = 0; y + 32 <= h; y += 32) wander = std::max(wander, std::abs(FrameMoves(got, y, y + 32)));
    std::printf("%s: clock %+.2f ppm (%s %+.2f); frame at column %+.2f, %+.2f px per 300 lines, bands of 32 rows within %.2f px\n",
                c.what, info.picture_ppm.value_or(0), joined ? "line rate" : "phasing", info.ppm, column, per_300_lines, wander);
    EXPECT_LE(std::abs(column), 1.0) << c.what;
    EXPECT_LE(std::abs(per_300_lines), 1.0) << c.what;
    EXPECT_LE(wander, 1.25) << c.what;
  }
}

}  // namespace
}  // namespace talvo::fax
