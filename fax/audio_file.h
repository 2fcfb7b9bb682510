// Audio in and out: sound files through libsndfile (WAV, FLAC, OGG and the
// rest it reads), raw signed 16-bit little-endian PCM from a descriptor, and
// WAV files written for the encoder.  Every failure comes back as a message
// that names the file (or "standard input") and what is wrong.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>

namespace talvo::fax {

// An input or a writer opened, or why it could not be.
template <typename T>
struct [[nodiscard]] Opened {
  std::unique_ptr<T> value{};
  std::string error{};  // set exactly when value is null

  explicit operator bool() const { return value != nullptr; }
  T& operator*() const { return *value; }
  T* operator->() const { return value.get(); }
};

// What one Read gave.
struct [[nodiscard]] ReadResult {
  std::size_t samples = 0;  // whole frames, channels interleaved
  std::string error{};      // set when the input failed: nothing more comes
};

class AudioInput {
 public:
  virtual ~AudioInput() = default;
  double Rate() const { return rate_; }
  int Channels() const { return channels_; }
  // Fills whole frames into `frames`: the samples read, 0 at the end.  A
  // read cut short by a signal gives what it has, possibly 0 before the
  // end: check the caller's flag then.  A failure (a read error, the sound
  // server gone) gives its error, and so does every Read after it; the
  // samples before it have come in earlier Reads.
  virtual ReadResult Read(std::span<float> frames) = 0;
  virtual bool AtEnd() const = 0;
  // After the end: why the input ended before its header said it would
  // ("" when it did not).
  virtual std::string CutShort() const { return {}; }

 protected:
  double rate_ = 0;
  int channels_ = 1;
};

// A sound file, refused when it cannot be read as sound, or its rate or
// channels are out of range.
Opened<AudioInput> OpenAudioFile(const std::string& path);
// The same on a file's contents in memory (`name` for messages).
Opened<AudioInput> OpenAudioBytes(std::string bytes, const std::string& name);
// Raw mono s16le from a descriptor that stays the caller's.
Opened<AudioInput> OpenRawPcm(int fd, double rate, const std::string& name);

// "" when the rate is one the decoder takes, else the message naming `name`.
[[nodiscard]] std::string CheckRate(double rate, const std::string& name);

// A 16-bit PCM mono WAV file, written aside and put in place whole by Close:
// a failure leaves no part of it, and any old file of the name as it was.
class WavWriter {
 public:
  static Opened<WavWriter> Create(const std::string& path, double rate);
  ~WavWriter();
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;
  // After a failure nothing more is written; Close says what it was.
  void Write(std::span<const float> samples);
  // "" when every sample is in the finished file, else the first failure.
  [[nodiscard]] std::string Close();

 private:
  WavWriter(std::string path, std::string temporary, void* file)
      : path_(std::move(path)), temporary_(std::move(temporary)), file_(file) {}
  std::string path_;
  std::string temporary_;  // removed unless Close put it in place
  void* file_ = nullptr;
  std::string error_;
};

}  // namespace talvo::fax
