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

// Passing false corresponds to --no-start: decoding begins at once instead of waiting for a start.
// The other options keep their defaults, so the decoder is still left to find the IOC and line
// rate itself.
DecoderOptions Options(bool wait_for_start = true) {
  DecoderOptions o;
  o.wait_for_start = wait_for_start;
  return o;
}

// One transmission to recognise: the mode the encoder sends and the noise laid over it. The test
// name is built from all three fields, so two equal rows in the table would collide.
struct ModeCase {
  int ioc, lpm;
  double noise_db;  // 0: clean
};

class ModeFromSignal : public ::testing::TestWithParam<ModeCase> {};

TEST_P(ModeFromSignal, IocAndLineRateComeFromTheStartAndPhasingSignals) {
  const ModeCase c = GetParam();
  // Integer division drops a part line: 100 lpm gives 4000 / 60 = 66 rows, 240 lpm gives 160.
  // Scaling by the rate keeps the picture equally long in time for each mode.
  const int rows = c.lpm * 40 / 60;  // 40 s of picture
  const image::GreyImage sent = testing::SampleChartRows(500, rows);
  EncoderOptions encode;
  encode.ioc = c.ioc;
  encode.lpm = c.lpm;
  // In the table 0 means clean, so it must not reach the encoder as a level in dB; the encoder's
  // own default stays in place instead.
  if (c.noise_db != 0) encode.noise_db = c.noise_db;
  const auto images = testing::DecodeSamples(EncodeToSamples(sent, encode), Options());
  // An ASSERT leaves the test on failure, which keeps images[0] below from being read out of an
  // empty vector.
  ASSERT_EQ(images.size(), 1u);
  const Received& got = images[0];
  EXPECT_EQ(got.info.ioc, c.ioc);
  EXPECT_EQ(got.info.lpm, c.lpm);
  // The values alone would not prove detection: 576 is also what the decoder takes when no start
  // signal tells it the IOC. The flags tell a measured value from an assumed one.
  EXPECT_TRUE(got.info.ioc_from_signal && got.info.lpm_from_signal);
  EXPECT_EQ(got.picture.width, PixelsPerLine(c.ioc));
  EXPECT_EQ(got.end, ImageEnd::StopSignal);
  const image::GreyImage reference = testing::ScaledReference(sent, got.picture.width);
  // One row of misplacement is tolerated in noise, and the correlation is then taken at the shift
  // found. A chart one row off is thus judged by its content, not failed a second time for its
  // position.
  const int shift = testing::BestRowShift(got.picture, reference);
  EXPECT_LE(std::abs(shift), 1);
  EXPECT_GE(testing::Correlation(got.picture, reference, shift), 0.9);
}

INSTANTIATE_TEST_SUITE_P(Fax, ModeFromSignal,
                         ::testing::Values(ModeCase{288, 60, 0}, ModeCase{288, 60, 6}, ModeCase{288, 120, 3},
                                           ModeCase{576, 90, 6}, ModeCase{576, 100, 6}, ModeCase{576, 180, 10},
                                           ModeCase{288, 180, 6}, ModeCase{576, 240, 10}),
                         [](const ::testing::TestParamInfo<ModeCase>& info) {
                           // GoogleTest accepts only letters, digits and underscores here, and
                           // each name must be unique. The cast to int keeps the decimal point of
                           // a double out: {288, 60, 6} becomes Ioc288Lpm60Noise6dB. Levels that
                           // differ only after the point would get the same name.
                           return "Ioc" + std::to_string(info.param.ioc) + "Lpm" + std::to_string(info.param.lpm) +
                                  (info.param.noise_db ? "Noise" + std::to_string(int(info.param.noise_db)) + "dB" : "Clean");
                         });

// The chart is sent at IOC 288 with its start signal intact, so signal and options contradict each
// other. The full 1809 pixel width shows that the option won, and the cleared flags that neither
// value is reported as measured.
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
  // Both passes decode the same 300 ppm signal. The second shows that a 0 given by hand is a
  // setting like another, not a request to measure: info.ppm must stay 0 although the phasing
  // lines would show the error.
  for (double ppm : {300.0, 0.0}) {
    DecoderOptions options;
    options.ppm = ppm;
    const auto images = testing::DecodeSamples(signal, options);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_NEAR(images[0].info.ppm, ppm, 1e-6);
    const image::GreyImage reference = testing::ScaledReference(sent, 1809);
    // Taking the top's shift from the bottom's cancels an offset common to the whole chart and
    // leaves the slant alone. The bands centre on rows 104 and 15, about 90 lines apart.
    const double slant = testing::ColumnShift(images[0].picture, reference, 90, 118) -
                         testing::ColumnShift(images[0].picture, reference, 0, 30);
    // 300 ppm left uncorrected: 90 lines x 1809 pixels x 300e-6 = 49 pixels.
    if (ppm == 300) EXPECT_LE(std::abs(slant), 1.0);
    else EXPECT_GT(std::abs(slant), 20.0);
  }
}

// Phasing lines start a chart without a start signal before them: one
// missed, too short to count, or before the recording began.
TEST(FaxDecoder, PhasingWithoutAStartSignalStartsAChart) {
  const image::GreyImage sent = testing::SampleChartRows(500, 100);
  const image::GreyImage reference = testing::ScaledReference(sent, 1809);
  // The first two cases cut the recording after the 5 s start signal; the last two keep it whole
  // but send a start signal that is short or absent. The second also shows that not waiting for a
  // start does not keep phasing lines from being used.
  const struct {
    const char* name;
    double start_seconds, joined_at_seconds;
    bool wait_for_start;
  } kCases[] = {
      {"joined in the phasing", 5, 8, true},
      {"joined in the phasing, --no-start", 5, 8, false},
      {"a start signal of 1 s", 1, 0, true},
      {"no start signal", 0, 0, true},
  };
  for (const auto& c : kCases) {
    EncoderOptions encode;
    encode.ioc = 288;  // not told by any start signal heard: 576 is taken
    encode.start_seconds = c.start_seconds;
    const std::vector<float> signal = EncodeToSamples(sent, encode);
    // The span drops the samples before the join without copying: 8 s x 11025 Hz = 88200 of them.
    // It only views the vector, so signal has to outlive the call.
    const auto images = testing::DecodeSamples(std::span(signal).subspan(std::size_t(c.joined_at_seconds * 11025)),
                                               Options(c.wait_for_start));
    ASSERT_EQ(images.size(), 1u) << c.name;
    EXPECT_TRUE(images[0].info.phased) << c.name;
    // The sender used 288, so 576 here is the fallback and not a detection; the next check holds
    // the decoder to saying so.
    EXPECT_EQ(images[0].info.ioc, 576) << c.name;
    EXPECT_FALSE(images[0].info.ioc_from_signal) << c.name;
    EXPECT_EQ(images[0].end, ImageEnd::StopSignal) << c.name;
    // Sent with half the pixels a line: the same picture, less detail.
    EXPECT_EQ(testing::BestRowShift(images[0].picture, reference), 0) << c.name;
    EXPECT_GE(testing::Correlation(images[0].picture, reference), 0.97) << c.name;
  }
}

// Joined in the picture, with no options: the picture's own line rate
// starts the chart, not phased; noise, speech and silence start none (the
// tests below).
TEST(FaxDecoder, JoinedInThePictureDecodesFromItsOwnLineRate) {
  // Half as many rows as lines per minute makes 30 s of picture at each rate: 30, 60 and 120 rows.
  for (int lpm : {60, 120, 240}) {
    const image::GreyImage sent = testing::SampleChartRows(300, lpm / 2);  // 30 s
    EncoderOptions encode;
    encode.lpm = lpm;
    const std::vector<float> signal = EncodeToSamples(sent, encode);
    // Cutting at the picture's first sample removes both the start signal and the phasing but
    // leaves the stop signal, which the check on the end relies on.
    const auto images = testing::DecodeSamples(std::span(signal).subspan(std::size_t(PictureStartSample(encode))), {});
    ASSERT_EQ(images.size(), 1u) << lpm;
    EXPECT_FALSE(images[0].info.phased) << lpm;
    EXPECT_EQ(images[0].info.lpm, lpm);
    EXPECT_TRUE(images[0].info.lpm_from_signal) << lpm;
    EXPECT_EQ(images[0].end, ImageEnd::StopSignal) << lpm;
    // From the first line the 8 s it takes to tell the rate.
    EXPECT_NEAR(images[0].picture.height, lpm / 2, 2) << lpm;
  }
}

// Joined in the picture, --no-start takes it from the first sample.
TEST(FaxDecoder, JoinedInThePictureNoStartDecodesItUnphased) {
  const image::GreyImage sent = testing::SampleChartRows(500, 100);
  const std::vector<float> signal = EncodeToSamples(sent, {});
  const double picture_start = PictureStartSample({});
  // A line at 120 lpm and 11025 Hz lasts 5512.5 samples. Skipping 20 x 5512 falls 10 samples short
  // of 20 whole lines, which does not matter here; 80 of the 100 rows remain.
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
  // The second transmission is cut 30 lines into its 50 line picture, so it has no stop signal. It
  // follows the first without a gap: the decoder must go back to looking for a start after a stop.
  signal.insert(signal.end(), second.begin(), second.begin() + std::ptrdiff_t(PictureStartSample({}) + 30 * 5512.5));
  const auto images = testing::DecodeSamples(signal, Options());
  ASSERT_EQ(images.size(), 2u);
  EXPECT_EQ(images[0].end, ImageEnd::StopSignal);
  EXPECT_NEAR(images[0].picture.height, 40, 1);
  EXPECT_EQ(images[1].end, ImageEnd::EndOfInput);
  EXPECT_NEAR(images[1].picture.height, 30, 1);
  EXPECT_GE(testing::Correlation(images[1].picture, testing::ScaledReference(b, 1809)), 0.98);
}

// When no chart comes, the message says what of one was there.
TEST(FaxDecoder, WhatWasMissingWhenNoChartCame) {
  const image::GreyImage sent = testing::SampleChartRows(500, 20);
  const std::vector<float> full = EncodeToSamples(sent, {});
  std::vector<float> start_alone(full.begin(), full.begin() + 5 * 11025);
  // The resize appends 25 s of silence to the 5 s kept, time in which phasing lines could have
  // come but do not.
  start_alone.resize(30 * 11025, 0.0f);
  const struct {
    const char* name;
    std::vector<float> signal;
    const char* message;
  } kCases[] = {
      {"cut in the phasing", std::vector<float>(full.begin(), full.begin() + 15 * 11025),
       "no chart: the input ended in the phasing, after the start signal ("},
      {"a start signal alone", start_alone, "no chart: a start signal, but no phasing lines after it"},
      {"silence", std::vector<float>(30 * 11025, 0.0f), "no fax signal found: no start signal and no phasing lines"},
  };
  for (const auto& c : kCases) {
    // Collector and decoder are set up by hand because the search status is read from the decoder
    // itself, after Finish has told it that the input is over.
    testing::Collector collector;
    Decoder decoder({}, collector);
    decoder.Push(c.signal);
    decoder.Finish();
    // A chart that was begun but got no row counts as no chart here, so such entries are removed
    // before the check.
    std::erase_if(collector.images, [](const Received& r) { return r.picture.height == 0; });
    EXPECT_TRUE(collector.images.empty()) << c.name;
    // rfind with position 0 can match only at the beginning, which makes this a prefix test. The
    // expected texts can therefore stop before the details that follow, as the first one does at
    // its bracket.
    EXPECT_EQ(NoChartMessage(decoder.Status().search).rfind(c.message, 0), 0u)
        << c.name << ": " << NoChartMessage(decoder.Status().search);
  }
}

// Of several channels the stronger is decoded: two in opposite phase (a
// sound card's balanced input) would average to nothing.
TEST(FaxDecoder, StereoTakesTheStrongerChannel) {
  const image::GreyImage sent = testing::SampleChartRows(500, 30);
  const std::vector<float> mono = EncodeToSamples(sent, {});
  const struct {
    const char* name;
    float left, right;  // of the signal in each channel
  } kCases[] = {{"alike", 1, 1}, {"opposite phase", 1, -1}, {"right only", 0, 1}, {"left stronger", 1, 0.1f}};
  for (const auto& c : kCases) {
    std::vector<float> stereo;
    // Samples are interleaved, left then right for each frame. In the opposite phase case each
    // pair is v and -v, whose mean is zero.
    for (float v : mono) stereo.insert(stereo.end(), {c.left * v, c.right * v});
    testing::Collector collector;
    Decoder decoder({}, collector);
    // 4096 values are 2048 whole stereo frames, so no block splits a pair. The minimum shortens
    // the last block to what is left.
    for (std::size_t at = 0; at < stereo.size(); at += 4096)
      decoder.PushFrames(std::span(stereo).subspan(at, std::min<std::size_t>(4096, stereo.size() - at)), 2);
    decoder.Finish();
    ASSERT_EQ(collector.images.size(), 1u) << c.name;
    EXPECT_GE(testing::Correlation(collector.images[0].picture, testing::ScaledReference(sent, 1809)), 0.98) << c.name;
  }
}

// A float recording or pipe can carry samples that are no numbers (a glitch
// of the source); each is a click, never the end of the chart.
TEST(FaxDecoder, SamplesThatAreNoNumbersAreClicks) {
  const image::GreyImage sent = testing::SampleChartRows(500, 30);
  std::vector<float> signal = EncodeToSamples(sent, {});
  const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity()};
  // One bad sample comes every 40000, about 3.6 s apart, in the order NaN, plus infinity, minus
  // infinity. The first is sample 0: a NaN that entered a running sum or recursive filter there
  // would stay in it for the rest of the input.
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
    // Encoder and decoder are both told the rate; the decoder is not expected to find it from the
    // samples.
    encode.sample_rate = rate;
    const auto images = testing::DecodeSamples(EncodeToSamples(sent, encode), testing::AtRate(rate));
    ASSERT_EQ(images.size(), 1u) << rate;
    EXPECT_TRUE(images[0].info.phased) << rate;
    const double correlation = testing::Correlation(images[0].picture, reference);
    EXPECT_GE(correlation, min_correlation) << rate;
    std::printf("%.0f Hz: correlation %.4f\n", rate, correlation);
  }
  EXPECT_EQ(CheckDecoderOptions(testing::AtRate(5000)), "");
  // 5000 itself is accepted and 4999 refused, so the lower limit is inclusive. The text is
  // compared in full, and a change to its wording or to either limit has to be made here as well.
  EXPECT_EQ(CheckDecoderOptions(testing::AtRate(4999)), "sample rate 4999 Hz is outside 5000 to 1000000 Hz");
  EXPECT_NE(CheckDecoderOptions(testing::AtRate(1)), "");
}

// Ten minutes each: white noise, and speech as it would come from the receiver.
TEST(FaxDecoder, NoChartFromNoise) {
  // The fixed seed makes each run repeat the same noise. The standard leaves the algorithm of
  // normal_distribution open, so another library may produce a different sequence from it.
  std::mt19937 random(7);
  std::normal_distribution<float> gauss(0, 0.2f);
  testing::Collector collector;
  Decoder decoder(testing::AtRate(8000), collector);
  // One second at 8000 Hz, refilled with new noise for each of the 600 pushes.
  std::vector<float> block(8000);
  for (int second = 0; second < 600; ++second) {
    for (float& v : block) v = gauss(random);
    decoder.Push(block);
  }
  decoder.Finish();
  // Unlike the test for missing charts, this one does not filter out empty images: even a chart
  // begun and dropped without a row fails it.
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
  // The speech is synthesised when the test runs, so espeak-ng must be on the path; without it the
  // test fails and is not skipped.
  ASSERT_EQ(std::system(command.c_str()), 0) << "espeak-ng is needed: " << command;
  const auto input = OpenAudioFile(wav);
  ASSERT_TRUE(input) << input.error;
  std::vector<float> speech(std::size_t(30 * input->Rate()));
  // Read fills the 30 s buffer as far as the file goes, and the resize cuts off the unused rest,
  // which would otherwise be fed as silence.
  speech.resize(input->Read(speech).samples);
  // Besides asking for enough speech, this protects the loop below: with an empty buffer, fed
  // would stay at 0 and the loop would not end.
  ASSERT_GT(speech.size(), std::size_t(10 * input->Rate()));
  std::remove(wav.c_str());
  testing::Collector collector;
  Decoder decoder(testing::AtRate(input->Rate()), collector);
  const double needed = 600 * input->Rate();
  // The passage is pushed whole, again and again, until ten minutes are reached; 20 s of speech
  // would take 30 passes. The last pass may run past the mark.
  for (double fed = 0; fed < needed; fed += double(speech.size())) decoder.Push(speech);
  decoder.Finish();
  EXPECT_TRUE(collector.images.empty());
}

}  // namespace
}  // namespace talvo::fax
