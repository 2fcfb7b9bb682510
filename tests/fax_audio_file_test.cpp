// Sound in and out: what is refused and why, in the words the user sees; a
// failure in the middle of an input, after the samples before it; the WAV
// writer's file as it is read back.
#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fax/audio_file.h"
#include "tests/file_text.h"

namespace talvo::fax {
namespace {

const std::string kRecording = std::string(TALVO_SOURCE_DIR) + "/tests/fixtures/realfax/gya-4610-20251025-0748.flac";

std::string LittleEndian(std::uint32_t v, int bytes) {
  std::string s;
  for (int i = 0; i < bytes; ++i) s += char((v >> (8 * i)) & 0xff);
  return s;
}

// A 16-bit PCM WAV file's bytes: one frame of silence.
std::string Wav(std::uint32_t rate, std::uint16_t channels) {
  const std::uint32_t data = 2u * channels;
  return "RIFF" + LittleEndian(36 + data, 4) + "WAVEfmt " + LittleEndian(16, 4) + LittleEndian(1, 2) +
         LittleEndian(channels, 2) + LittleEndian(rate, 4) + LittleEndian(rate * data, 4) + LittleEndian(data, 2) +
         LittleEndian(16, 2) + "data" + LittleEndian(data, 4) + std::string(data, '\0');
}

// Every sample up to the end or the first failure, and that failure.
struct ReadAll {
  std::vector<float> samples;
  std::string error;
};
ReadAll ReadToTheEnd(AudioInput& input) {
  ReadAll all;
  std::vector<float> block(4096);
  for (;;) {
    const ReadResult read = input.Read(block);
    all.samples.insert(all.samples.end(), block.begin(), block.begin() + std::ptrdiff_t(read.samples));
    if (!read.error.empty()) {
      EXPECT_EQ(read.samples, 0u) << "samples given with the error";
      all.error = read.error;
      return all;
    }
    if (read.samples == 0 && input.AtEnd()) return all;
  }
}

TEST(AudioInput, RefusedWithTheReasonNamingTheInput) {
  const std::string rates = " Hz: from 5000 to 1000000 Hz are decoded";
  struct Case {
    const char* what;
    Opened<AudioInput> opened;
    std::string error;  // the whole message, or its beginning up to "("
  };
  Case cases[] = {
      {"text", OpenAudioBytes("No sound here, only a few words of text.\n", "text.wav"),
       "text.wav: not a sound file that can be read ("},
      {"1 Hz", OpenAudioBytes(Wav(1, 1), "slow.wav"), "slow.wav: sample rate 1" + rates},
      {"65 channels", OpenAudioBytes(Wav(11025, 65), "many.wav"), "many.wav: 65 channels: 1 to 64 are read"},
      {"no file", OpenAudioFile("/nonexistent/fax.flac"), "/nonexistent/fax.flac: not a sound file that can be read ("},
      {"raw at 4000 Hz", OpenRawPcm(STDIN_FILENO, 4000, "standard input"), "standard input: sample rate 4000" + rates},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(c.opened) << c.what;
    if (c.error.ends_with("(")) {
      EXPECT_EQ(c.opened.error.rfind(c.error, 0), 0u) << c.what << ": " << c.opened.error;
      EXPECT_TRUE(c.opened.error.ends_with(")")) << c.what << ": " << c.opened.error;
    } else {
      EXPECT_EQ(c.opened.error, c.error) << c.what;
    }
  }
  EXPECT_EQ(CheckRate(5000, "x"), "");
  EXPECT_EQ(CheckRate(4999.4, "--rate"), "--rate: sample rate 4999" + rates);
}

// A FLAC cut in the middle of a frame loses its decoder's sync: what came
// before is given whole, then the error, at every Read after it too.
TEST(AudioInput, ADamagedFileGivesItsSamplesThenTheError) {
  const std::string whole = talvo::testing::FileText(kRecording);
  const Opened<AudioInput> full = OpenAudioBytes(whole, "whole.flac");
  ASSERT_TRUE(full) << full.error;
  const ReadAll expected = ReadToTheEnd(*full);
  EXPECT_EQ(expected.error, "");

  const Opened<AudioInput> half = OpenAudioBytes(whole.substr(0, whole.size() / 2), "half.flac");
  ASSERT_TRUE(half) << half.error;
  const ReadAll got = ReadToTheEnd(*half);
  ASSERT_GT(got.samples.size(), expected.samples.size() / 3);
  ASSERT_LT(got.samples.size(), expected.samples.size());
  EXPECT_TRUE(std::equal(got.samples.begin(), got.samples.end(), expected.samples.begin()));
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.1f", double(got.samples.size()) / half->Rate());
  EXPECT_EQ(got.error, "half.flac: cannot be read past " + std::string(seconds) + " s (flac decoder lost sync.)");
  std::vector<float> block(64);
  const ReadResult again = half->Read(block);
  EXPECT_EQ(again.samples, 0u);
  EXPECT_EQ(again.error, got.error);
  EXPECT_FALSE(half->AtEnd());
  EXPECT_EQ(half->CutShort(), "");
}

// A terminal's master side gives what was written, then an I/O error once
// the other side has gone: a read error in the middle of raw input.
TEST(AudioInput, RawPcmReadErrorAfterItsSamples) {
  int master = -1, other = -1;
  ASSERT_EQ(openpty(&master, &other, nullptr, nullptr, nullptr), 0);
  termios raw{};
  ASSERT_EQ(tcgetattr(other, &raw), 0);
  cfmakeraw(&raw);
  ASSERT_EQ(tcsetattr(other, TCSANOW, &raw), 0);
  std::string bytes;
  for (int i = 0; i < 300; ++i) bytes += LittleEndian(std::uint32_t(std::int16_t(i * 100 - 15000)), 2);
  bytes += '\x7f';  // half a sample: never given
  ASSERT_EQ(write(other, bytes.data(), bytes.size()), ssize_t(bytes.size()));
  close(other);

  const Opened<AudioInput> input = OpenRawPcm(master, 8000, "standard input");
  ASSERT_TRUE(input) << input.error;
  const ReadAll got = ReadToTheEnd(*input);
  close(master);
  ASSERT_EQ(got.samples.size(), 300u);
  for (int i = 0; i < 300; ++i) EXPECT_EQ(got.samples[std::size_t(i)], float(i * 100 - 15000) / 32768.0f) << i;
  EXPECT_EQ(got.error, "standard input: Input/output error");
  std::vector<float> block(64);
  EXPECT_EQ(input->Read(block).error, got.error);
}

TEST(WavWriter, WritesWhatIsReadBackAndSaysWhyNot) {
  const std::string path = ::testing::TempDir() + "/wav_writer_" + std::to_string(getpid()) + ".wav";
  const Opened<WavWriter> wav = WavWriter::Create(path, 8000);
  ASSERT_TRUE(wav) << wav.error;
  const std::vector<float> sent = {-2.0f, -1.0f, -0.5f, 0.0f, 0.25f, 0.999f, 3.0f};
  wav->Write(sent);
  wav->Write(std::span(sent).first(2));
  EXPECT_EQ(wav->Close(), "");

  const Opened<AudioInput> back = OpenAudioFile(path);
  ASSERT_TRUE(back) << back.error;
  EXPECT_EQ(back->Rate(), 8000);
  EXPECT_EQ(back->Channels(), 1);
  const ReadAll got = ReadToTheEnd(*back);
  std::remove(path.c_str());
  EXPECT_EQ(got.error, "");
  // Full scale clipped, not wrapped round.
  const std::vector<float> expected = {-1.0f, -1.0f, -0.5f, 0.0f, 0.25f, 0.999f, 1.0f, -1.0f, -1.0f};
  ASSERT_EQ(got.samples.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(got.samples[i], expected[i], 1.0 / 32768) << i;

  const Opened<WavWriter> nowhere = WavWriter::Create("/nonexistent/x.wav", 8000);
  EXPECT_FALSE(nowhere);
  EXPECT_EQ(nowhere.error.rfind("/nonexistent/x.wav: cannot be written (", 0), 0u) << nowhere.error;
  EXPECT_EQ(WavWriter::Create(path, 100).error, path + ": sample rate 100 Hz: from 5000 to 1000000 Hz are decoded");
}

}  // namespace
}  // namespace talvo::fax
