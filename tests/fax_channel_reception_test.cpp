// The decoder with no options, as a user runs it, on charts that came over
// the air: through static crashes and a drifting receiver.  Each must give
// one chart close to the one sent.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "fax/encoder.h"
#include "tests/fax_channel/channel.h"
#include "tests/fax_channel/picture_match.h"
#include "tests/fax_test_support.h"

namespace talvo::fax {
namespace {

using channel::Channel;

// A few hundred lines at a modest rate keep each case to seconds.
constexpr double kRate = 8000;
constexpr int kRows = 300;

struct Case {
  const char* name;
  Channel channel;
  double min_correlation;
};

Channel WithStatic() {
  Channel c;
  c.snr_db = 25;
  c.crashes = channel::StaticCrashes{};
  return c;
}

Channel Drifting() {
  Channel c;
  c.snr_db = 25;
  c.drift = channel::Drift{0, 60};
  return c;
}

const Case kCases[] = {
    {"StaticCrashes", WithStatic(), 0.95},
    {"Drift60Hz", Drifting(), 0.95},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class OverTheAir : public ::testing::TestWithParam<Case> {};

TEST_P(OverTheAir, ChartComesThroughWithNoOptions) {
  const Case& c = GetParam();
  const image::GreyImage sent = ScaleToLine(testing::SampleChartRows(300, kRows), 576);
  EncoderOptions encode;
  encode.sample_rate = kRate;
  const std::vector<float> heard = channel::Transmit(EncodeToSamples(sent, encode), kRate, c.channel);

  const std::vector<testing::Received> images = testing::DecodeSamples(heard, testing::AtRate(kRate));
  ASSERT_EQ(images.size(), 1u);
  // The chart as it is written, not the rows as they came: the file is what the user reads.
  const image::GreyImage& kept = images[0].kept;
  ASSERT_EQ(kept.width, 1809);
  const channel::Match match = channel::MatchPicture(channel::RowsOf(kept), channel::RowsOf(sent));
  std::printf("%s: correlation %.4f (row shift %d), %d rows, ppm %.2f\n", c.name, match.correlation, match.row_shift,
              kept.height, images[0].info.ppm);
  EXPECT_GE(match.correlation, c.min_correlation);
}

INSTANTIATE_TEST_SUITE_P(Fax, OverTheAir, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace talvo::fax
