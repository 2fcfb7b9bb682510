// A real station's broadcast, as a WebSDR recorded it (tests/fixtures/realfax/
// README.md gives its provenance): what our own encoder cannot judge, the
// line start the stations use, a rate of 7119 Hz and tones of 1470-2320 Hz.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fax/audio_file.h"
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

// The column, counted from the line start (negative: left of it, at the end
// of the line before), that is darkest over rows [from, to), taken over five
// columns so that a frame line a few pixels wide counts as one.
double DarkestColumn(const image::GreyImage& p, int from, int to) {
  const int w = p.width;
  std::vector<double> dark(std::size_t(w), 0);
  for (int y = from; y < to; ++y)
    for (int x = 0; x < w; ++x) dark[std::size_t(x)] += 255 - p.pixels[std::size_t(y) * std::size_t(w) + std::size_t(x)];
  int best = 0;
  double best_sum = -1;
  for (int x = 0; x < w; ++x) {
    double sum = 0;
    for (int d = -2; d <= 2; ++d) sum += dark[std::size_t((x + d + w) % w)];
    if (sum > best_sum) best = x, best_sum = sum;
  }
  return best > w / 2 ? best - w : best;
}

TEST(FaxRealRecording, DecodesWithNoOptionsItsFrameLineAtTheLineStart) {
  const auto input = OpenAudioFile(kRecording);
  ASSERT_TRUE(input) << input.error;
  ASSERT_EQ(input->Rate(), 7119);
  const std::vector<float> samples = ReadAll(*input);
  const std::vector<testing::Received> images = testing::DecodeSamples(samples, testing::AtRate(input->Rate()));
  ASSERT_EQ(images.size(), 1u);
  const testing::Received& got = images[0];
  EXPECT_TRUE(got.info.phased);
  EXPECT_TRUE(got.info.ioc_from_signal && got.info.lpm_from_signal);
  EXPECT_EQ(got.info.ioc, 576);
  EXPECT_EQ(got.info.lpm, 120);
  EXPECT_EQ(got.end, ImageEnd::EndOfInput);
  ASSERT_EQ(got.picture.width, 1809);
  EXPECT_NEAR(got.picture.height, 300, 15);
  // The frame line is the chart's darkest column, in the first rows and in
  // the last: at the line start, not 5 % of a line (90 pixels) from it.
  const int h = got.picture.height;
  EXPECT_LE(std::abs(DarkestColumn(got.picture, 0, h / 3)), 3);
  EXPECT_LE(std::abs(DarkestColumn(got.picture, 2 * h / 3, h)), 3);
}

// Joined after its phasing, 30 s in: the picture's own line rate starts it.
TEST(FaxRealRecording, JoinedInThePictureDecodesWithNoOptions) {
  const auto input = OpenAudioFile(kRecording);
  ASSERT_TRUE(input) << input.error;
  const std::vector<float> samples = ReadAll(*input);
  const std::size_t joined = std::size_t(30 * input->Rate());
  ASSERT_GT(samples.size(), joined);
  const std::vector<testing::Received> images =
      testing::DecodeSamples(std::span(samples).subspan(joined), testing::AtRate(input->Rate()));
  ASSERT_EQ(images.size(), 1u);
  EXPECT_FALSE(images[0].info.phased);
  EXPECT_TRUE(images[0].info.lpm_from_signal);
  EXPECT_EQ(images[0].info.lpm, 120);
  // The 147 s after the join, at two lines a second.
  EXPECT_NEAR(images[0].picture.height, 295, 10);
}

}  // namespace
}  // namespace talvo::fax
