// Audio in and out: sound files through libsndfile (WAV, FLAC, OGG and the
// rest it reads), raw signed 16-bit little-endian PCM from a descriptor, and
// WAV files written for the encoder.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>

namespace talvo::fax {

// The message names the file (or "standard input") and what is wrong.
struct AudioError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class AudioInput {
 public:
  virtual ~AudioInput() = default;
  double Rate() const { return rate_; }
  int Channels() const { return channels_; }
  // Fills whole frames (channels interleaved) into `frames`; returns the
  // samples read, 0 at the end.  A read cut short by a signal returns what
  // it has, possibly 0 before the end: check the caller's flag then.
  virtual std::size_t Read(std::span<float> frames) = 0;
  virtual bool AtEnd() const = 0;
  // After the end: why the input ended before its header said it would
  // ("" when it did not).
  virtual std::string CutShort() const { return {}; }

 protected:
  double rate_ = 0;
  int channels_ = 1;
};

// Throws AudioError when the file cannot be read as sound, or its rate or
// channels are out of range.
std::unique_ptr<AudioInput> OpenAudioFile(const std::string& path);
// The same on a file's contents in memory (`name` for messages).
std::unique_ptr<AudioInput> OpenAudioBytes(std::string bytes, const std::string& name);
// Raw mono s16le from a descriptor that stays the caller's.
std::unique_ptr<AudioInput> OpenRawPcm(int fd, double rate, const std::string& name);

// Throws AudioError naming `name` unless the rate is one the decoder takes.
void CheckRate(double rate, const std::string& name);

class WavWriter {
 public:
  // 16-bit PCM mono; throws AudioError naming the file.
  WavWriter(const std::string& path, double rate);
  ~WavWriter();
  void Write(std::span<const float> samples);
  void Close();  // throws when the file could not be completed

 private:
  std::string path_;
  void* file_ = nullptr;
};

}  // namespace talvo::fax
