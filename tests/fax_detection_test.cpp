// What the decoder finds out from the signal alone: the IOC, the line rate,
// where the picture starts, where a chart ends; and that it makes no chart
// out of noise or speech.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

#include "fax/audio_file.h"
#include "fax/fax_signal.h"
#include "tests/fax_test_support.h"

namespace talvo::fax {
namespace {

using testing::Received;

DecoderOptions Options(bool wait_for_start = true) {
  DecoderOptions o;
  o.wait_for_start = wait_for_start;
  return o;
}

struct ModeCase {
  int ioc, lpm;
  double noise_db;  // 0: clean
};

class ModeFromSignal : public ::testing::TestWithParam<ModeCase> {};

TEST_P(ModeFromSignal, IocAndLineRateComeFromTheStartAndPhasingSignals) {
  const ModeCase c = GetParam();
  const int rows = c.lpm * 40 / 60;  // 40 s of picture
  const image::GreyImage sent = testing::SampleChartRows(500, rows);
  EncoderOptions encode;
  encode.ioc = c.ioc;
  encode.lpm = c.lpm;
  if (c.noise_db != 0) encode.noise_db = c.noise_db;
  const auto images = testing::DecodeSamples(EncodeToSamples(sent, encode), Options());
  ASSERT_EQ(images.size(), 1u);
  const Received& got = images[0];
  EXPECT_EQ(got.info.ioc, c.ioc);
  EXPECT_EQ(got.info.lpm, c.lpm);
  EXPECT_TRUE(got.info.ioc_from_signal && got.info.lpm_from_signal);
  EXPECT_EQ(got.picture.width, PixelsPerLine(c.ioc));
  EXPECT_EQ(got.end, ImageEnd::StopSignal);
  const image::GreyImage reference = testing::ScaledReference(sent, got.picture.width);
  const int shift = testing::BestRowShift(got.picture, reference);
  EXPECT_LE(std::abs(shift), 1);
  EXPECT_GE(testing::Correlation(got.picture, reference, shift), 0.9);
}

INSTANTIATE_TEST_SUITE_P(Fax, ModeFromSignal,
                         ::testing::Values(ModeCase{288, 60, 0}, ModeCase{288, 60, 6}, ModeCase{288, 120, 3},
                                           ModeCase{576, 90, 6}, ModeCase{576, 240, 10}),
                         [](const ::testing::TestParamInfo<ModeCase>& info) {
                           return "Ioc" + std::to_string(info.param.ioc) + "Lpm" + std::to_string(info.param.lpm) +
                                  (info.param.noise_db ? "Noise" + std::to_string(int(info.param.noise_db)) + "dB" : "Clean");
                         });

TEST(FaxDecoder, OptionsOverrideTheSignal) {
  const image::GreyImage sent = testing::SampleChartRows(500, 60);
  EncoderOptions encode;
  encode.ioc = 288;
  DecoderOptions options;
  options.ioc = 576;
  options.lpm = 120;
  const auto images = testing::DecodeSamples(EncodeToSamples(sent, encode), options);
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0].picture.width, 1809);
  EXPECT_FALSE(images[0].info.ioc_from_signal || images[0].info.lpm_from_signal);
}

TEST(FaxDecoder, ClockErrorGivenByHandSetsTheSlant) {
  const image::GreyImage sent = testing::SampleChartRows(500, 120);
  EncoderOptions encode;
  encode.ppm = 300;
  const std::vector<float> signal = EncodeToSamples(sent, encode);
  for (double ppm : {300.0, 0.0}) {
    DecoderOptions options;
    options.ppm = ppm;
    const auto images = testing::DecodeSamples(signal, options);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_NEAR(images[0].info.ppm, ppm, 1e-6);
    const image::GreyImage reference = testing::ScaledReference(sent, 1809);
    const double slant = testing::ColumnShift(images[0].picture, reference, 90, 118) -
                         testing::ColumnShift(images[0].picture, reference, 0, 30);
    // 300 ppm left uncorrected: 90 lines x 1809 pixels x 300e-6 = 49 pixels.
    if (ppm == 300) EXPECT_LE(std::abs(slant), 1.0);
    else EXPECT_GT(std::abs(slant), 20.0);
  }
}

// A recording joined after the start signal: in the phasing, or in the picture.
TEST(FaxDecoder, WithoutStartSignalPhasingStillAlignsThePicture) {
  const image::GreyImage sent = testing::SampleChartRows(500, 100);
  const std::vector<float> signal = EncodeToSamples(sent, {});
  const std::span<const float> joined = std::span(signal).subspan(std::size_t(8 * 11025));
  EXPECT_TRUE(testing::DecodeSamples(joined, Options(true)).empty());
  const auto images = testing::DecodeSamples(joined, Options(false));
  ASSERT_EQ(images.size(), 1u);
  EXPECT_TRUE(images[0].info.phased);
  EXPECT_EQ(images[0].end, ImageEnd::StopSignal);
  const image::GreyImage reference = testing::ScaledReference(sent, 1809);
  EXPECT_EQ(testing::BestRowShift(images[0].picture, reference), 0);
  EXPECT_GE(testing::Correlation(images[0].picture, reference), 0.99);

  const double picture_start = PictureStartSample({});
  const auto late = testing::DecodeSamples(std::span(signal).subspan(std::size_t(picture_start) + 20 * 5512),
                                           Options(false));
  ASSERT_EQ(late.size(), 1u);
  EXPECT_FALSE(late[0].info.phased);
  EXPECT_NEAR(late[0].picture.height, 80, 2);
}

TEST(FaxDecoder, EachStartToStopIsAChartAndACutOneEndsWithTheInput) {
  const image::GreyImage a = testing::SampleChartRows(300, 40), b = testing::SampleChartRows(700, 50);
  std::vector<float> signal = EncodeToSamples(a, {});
  const std::vector<float> second = EncodeToSamples(b, {});
  signal.insert(signal.end(), second.begin(), second.begin() + std::ptrdiff_t(PictureStartSample({}) + 30 * 5512.5));
  const auto images = testing::DecodeSamples(signal, Options());
  ASSERT_EQ(images.size(), 2u);
  EXPECT_EQ(images[0].end, ImageEnd::StopSignal);
  EXPECT_NEAR(images[0].picture.height, 40, 1);
  EXPECT_EQ(images[1].end, ImageEnd::EndOfInput);
  EXPECT_NEAR(images[1].picture.height, 30, 1);
  EXPECT_GE(testing::Correlation(images[1].picture, testing::ScaledReference(b, 1809)), 0.98);
}

TEST(FaxDecoder, StereoIsTheMeanOfItsChannels) {
  const image::GreyImage sent = testing::SampleChartRows(500, 30);
  const std::vector<float> mono = EncodeToSamples(sent, {});
  std::vector<float> stereo;
  for (float v : mono) stereo.insert(stereo.end(), {v, v});
  testing::Collector collector;
  Decoder decoder({}, collector);
  decoder.PushFrames(stereo, 2);
  decoder.Finish();
  ASSERT_EQ(collector.images.size(), 1u);
  EXPECT_GE(testing::Correlation(collector.images[0].picture, testing::ScaledReference(sent, 1809)), 0.99);
}

// A float recording or pipe can carry samples that are no numbers (a glitch
// of the source); each is a click, never the end of the chart.
TEST(FaxDecoder, SamplesThatAreNoNumbersAreClicks) {
  const image::GreyImage sent = testing::SampleChartRows(500, 30);
  std::vector<float> signal = EncodeToSamples(sent, {});
  const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity()};
  for (std::size_t i = 0; i < signal.size(); i += 40000) signal[i] = bad[(i / 40000) % 3];
  const auto images = testing::DecodeSamples(signal, {});
  ASSERT_EQ(images.size(), 1u);
  EXPECT_TRUE(images[0].info.phased);
  EXPECT_EQ(images[0].end, ImageEnd::StopSignal);
  EXPECT_GE(testing::Correlation(images[0].picture, testing::ScaledReference(sent, 1809)), 0.98);
}

// WebSDRs record at 7119 and 8000 Hz, sound cards up to 96000 Hz; from 7 kHz
// up a chart comes as clean as at 11025 Hz, at 5 kHz as the band allows.
TEST(FaxDecoder, AnyRateFrom5kHzUp) {
  const image::GreyImage sent = testing::SampleChartRows(500, 30);
  const image::GreyImage reference = testing::ScaledReference(sent, 1809);
  const struct {
    double rate, min_correlation;
  } kRates[] = {{5000, 0.95}, {6000, 0.98}, {7119, 0.99}, {8000, 0.99}, {22050, 0.99}, {48000, 0.99}, {96000, 0.99}};
  for (const auto& [rate, min_correlation] : kRates) {
    EncoderOptions encode;
    encode.sample_rate = rate;
    const auto images = testing::DecodeSamples(EncodeToSamples(sent, encode), testing::AtRate(rate));
    ASSERT_EQ(images.size(), 1u) << rate;
    EXPECT_TRUE(images[0].info.phased) << rate;
    const double correlation = testing::Correlation(images[0].picture, reference);
    EXPECT_GE(correlation, min_correlation) << rate;
    std::printf("%.0f Hz: correlation %.4f\n", rate, correlation);
  }
  testing::Collector collector;
  EXPECT_THROW(Decoder(testing::AtRate(4999), collector), std::invalid_argument);
  EXPECT_THROW(Decoder(testing::AtRate(1), collector), std::invalid_argument);
}

// Ten minutes each: white noise, and speech as it would come from the receiver.
TEST(FaxDecoder, NoChartFromNoise) {
  std::mt19937 random(7);
  std::normal_distribution<float> gauss(0, 0.2f);
  testing::Collector collector;
  Decoder decoder(testing::AtRate(8000), collector);
  std::vector<float> block(8000);
  for (int second = 0; second < 600; ++second) {
    for (float& v : block) v = gauss(random);
    decoder.Push(block);
  }
  decoder.Finish();
  EXPECT_TRUE(collector.images.empty());
  EXPECT_EQ(decoder.Status().stage, Stage::WaitingForStart);
}

TEST(FaxDecoder, NoChartFromSpeech) {
  const std::string wav = ::testing::TempDir() + "/fax_speech.wav";
  const std::string command =
      "espeak-ng -s 160 -w " + wav +
      " 'Securite, securite, securite. This is the coast station with the weather bulletin for shipping. "
      "A deep low three hundred miles west of the coast, nine hundred and seventy two, expected to move "
      "slowly north east and fill. Wind south west seven to severe gale nine, veering west later. "
      "Sea state very rough or high. Rain then showers. Visibility moderate or poor, occasionally good.'";
  ASSERT_EQ(std::system(command.c_str()), 0) << "espeak-ng is needed: " << command;
  const auto input = OpenAudioFile(wav);
  std::vector<float> speech(std::size_t(30 * input->Rate()));
  speech.resize(input->Read(speech));
  ASSERT_GT(speech.size(), std::size_t(10 * input->Rate()));
  std::remove(wav.c_str());
  testing::Collector collector;
  Decoder decoder(testing::AtRate(input->Rate()), collector);
  const double needed = 600 * input->Rate();
  for (double fed = 0; fed < needed; fed += double(speech.size())) decoder.Push(speech);
  decoder.Finish();
  EXPECT_TRUE(collector.images.empty());
}

}  // namespace
}  // namespace talvo::fax
