/*
 * Turns sound files, sound held in memory and a raw PCM descriptor into float samples behind one
 * AudioInput interface, and writes mono WAV files. The opening functions hand out an object only
 * once it is ready; when Open fails, the half-made object is destroyed and its destructor closes
 * what was opened. Both inputs keep their first error in error_ and repeat it on later Reads,
 * while end_ marks a normal end. WavWriter goes through Create, Write and Close in that order, and
 * its temporary file takes the target's name only in Close, if nothing failed.
 */
#include "fax/audio_file.h"

#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "fax/fax_signal.h"

namespace talvo::fax {

namespace {

constexpr int kMaxChannels = 64;
// How libsndfile begins the text of an error met while reading.
constexpr std::string_view kLibraryErrorPrefix = "Error : ";

// For in-memory input the library's callbacks get this object's address, so it must not move while
// file_ is open; OpenAudioBytes puts it on the heap before calling Open.
class SndfileInput : public AudioInput {
 public:
  // Takes `bytes` as the file's contents when `in_memory`.
  SndfileInput(const std::string& path, std::string bytes) : name_(path), bytes_(std::move(bytes)) {}

  // "" when the file is open for reading, else why not.
  std::string Open(bool in_memory) {
    // libsndfile wants the format field zero when it opens a file for reading.
    SF_INFO info{};
    if (in_memory) {
      SF_VIRTUAL_IO io{};
      io.get_filelen = [](void* self) -> sf_count_t { return sf_count_t(static_cast<SndfileInput*>(self)->bytes_.size()); };
      io.seek = [](sf_count_t offset, int whence, void* self) -> sf_count_t {
        auto* me = static_cast<SndfileInput*>(self);
        const sf_count_t size = sf_count_t(me->bytes_.size());
        sf_count_t to = whence == SEEK_SET ? offset : whence == SEEK_CUR ? me->at_ + offset : size + offset;
        // Keeps at_ within the bytes, so the read callback never starts outside them: with 100
        // bytes and at_ at 90, a seek of +20 from the current place lands on 100.
        me->at_ = std::clamp<sf_count_t>(to, 0, size);
        return me->at_;
      };
      io.read = [](void* out, sf_count_t count, void* self) -> sf_count_t {
        auto* me = static_cast<SndfileInput*>(self);
        const sf_count_t n = std::clamp<sf_count_t>(sf_count_t(me->bytes_.size()) - me->at_, 0, count);
        std::memcpy(out, me->bytes_.data() + me->at_, std::size_t(n));
        me->at_ += n;
        return n;
      };
      io.write = [](const void*, sf_count_t, void*) -> sf_count_t { return 0; };
      io.tell = [](void* self) -> sf_count_t { return static_cast<SndfileInput*>(self)->at_; };
      file_ = sf_open_virtual(&io, SFM_READ, &info, this);
    } else {
      file_ = sf_open(name_.c_str(), SFM_READ, &info);
    }
    if (!file_) return name_ + ": not a sound file that can be read (" + sf_strerror(nullptr) + ")";
    if (info.channels < 1 || info.channels > kMaxChannels)
      return name_ + ": " + std::to_string(info.channels) + " channels: 1 to " + std::to_string(kMaxChannels) +
             " are read";
    if (std::string refused = CheckRate(info.samplerate, name_); !refused.empty()) return refused;
    rate_ = info.samplerate;
    channels_ = info.channels;
    frames_ = info.frames;
    // libsndfile reads a cut file as far as it goes and notes in its log
    // how much sound the header promised.
    char log[4096] = {};
    sf_command(file_, SFC_GET_LOG_INFO, log, sizeof log);
    if (const char* data = std::strstr(log, "\ndata : ")) {
      long long promised = 0, held = 0;
      // The log gives the header's byte count first, then the count really there; their ratio
      // scales the frames found. With 320000 promised, 80000 held and 40000 frames at 8000 Hz, the
      // header meant 160000 frames, or 20 s.
      if (std::sscanf(data, "\ndata : %lld (should be %lld)", &promised, &held) == 2 && held > 0 && promised > held)
        promised_seconds_ = double(frames_) * double(promised) / double(held) / rate_;
    }
    return {};
  }
  ~SndfileInput() override {
    if (file_) sf_close(file_);
  }

  ReadResult Read(std::span<float> frames) override {
    if (!error_.empty()) return {.error = error_};
    // Rounds down to whole frames: room for 4096 samples with 3 channels asks for 1365 frames,
    // 4095 samples.
    const sf_count_t want = sf_count_t(frames.size() / std::size_t(channels_));
    const sf_count_t got = std::max<sf_count_t>(0, sf_readf_float(file_, frames.data(), want));
    read_ += got;
    // A short read is the end, unless the library says the rest is
    // damaged (a FLAC that lost its sync): then the samples before it
    // come first, the error with the next Read.
    if (got < want) {
      if (sf_error(file_) == SF_ERR_NO_ERROR) {
        end_ = true;
      } else {
        std::string why = sf_strerror(file_);
        if (why.starts_with(kLibraryErrorPrefix)) why.erase(0, kLibraryErrorPrefix.size());
        char past[48];
        std::snprintf(past, sizeof past, ": cannot be read past %.1f s (", double(read_) / rate_);
        error_ = name_ + past + why + ")";
        if (got == 0) return {.error = error_};
      }
    }
    return {.samples = std::size_t(got) * std::size_t(channels_)};
  }
  bool AtEnd() const override { return end_; }
  std::string CutShort() const override {
    // An input that stopped with an error never sets end_, so it is not also reported as cut
    // short.
    if (!end_ || promised_seconds_ == 0) return {};
    char text[80];
    std::snprintf(text, sizeof text, ": cut short: %.1f s of the %.1f s its header gives", double(read_) / rate_,
                  promised_seconds_);
    return name_ + text;
  }

 private:
  std::string name_;
  std::string bytes_;
  // Read position in bytes_, moved by the seek and read callbacks; a file on disk leaves it at 0.
  sf_count_t at_ = 0;
  SNDFILE* file_ = nullptr;
  // Both count frames, not samples: frames_ as the library gave it at opening, read_ as delivered
  // so far.
  sf_count_t frames_ = 0, read_ = 0;
  // Stays 0 unless the header promised more than the file holds.
  double promised_seconds_ = 0;
  bool end_ = false;
  std::string error_;
};

// Has no destructor of its own because the descriptor is not its to close; channels_ keeps its
// default of 1.
class RawPcmInput : public AudioInput {
 public:
  RawPcmInput(int fd, double rate, const std::string& name) : fd_(fd), name_(name) { rate_ = rate; }
  ReadResult Read(std::span<float> frames) override {
    if (!error_.empty()) return {.error = error_};
    bytes_.resize(frames.size() * 2);
    // A read can end in the middle of a sample, so the odd byte goes first in the next buffer.
    // With one byte carried and 4 more read, have is 5: two samples come out and byte 4 is carried
    // on.
    std::size_t have = carry_ ? 1 : 0;
    if (carry_) bytes_[0] = carried_;
    const ssize_t got = ::read(fd_, bytes_.data() + have, bytes_.size() - have);
    if (got < 0) {
      // Returns before carry_ is touched, so a byte held over survives the interrupted read.
      if (errno == EINTR) return {};
      error_ = name_ + ": " + std::strerror(errno);
      return {.error = error_};
    }
    if (got == 0) end_ = true;
    have += std::size_t(got);
    const std::size_t samples = have / 2;
    for (std::size_t i = 0; i < samples; ++i) {
      // The bytes go through uint8_t first, since a signed char would spread its sign over the
      // other byte. Bytes 00 80 give -32768, which becomes -1.0.
      const auto v = std::int16_t(std::uint16_t(std::uint8_t(bytes_[2 * i])) | std::uint16_t(std::uint8_t(bytes_[2 * i + 1]) << 8));
      frames[i] = float(v) / 32768.0f;
    }
    carry_ = have % 2 == 1;
    if (carry_) carried_ = bytes_[have - 1];
    return {.samples = samples};
  }
  bool AtEnd() const override { return end_; }

 private:
  int fd_;
  std::string name_;
  std::vector<char> bytes_;
  bool carry_ = false, end_ = false;
  char carried_ = 0;
  std::string error_;
};

}  // namespace

std::string CheckRate(double rate, const std::string& name) {
  if (rate >= kMinSampleRate && rate <= kMaxSampleRate) return {};
  // The clamp keeps a huge or infinite rate within what llround can return.
  return name + ": sample rate " + std::to_string(std::llround(std::clamp(rate, -1e12, 1e12))) + " Hz: from " +
         std::to_string(int(kMinSampleRate)) + " to " + std::to_string(int(kMaxSampleRate)) + " Hz are decoded";
}

Opened<AudioInput> OpenAudioFile(const std::string& path) {
  auto input = std::make_unique<SndfileInput>(path, std::string());
  if (std::string error = input->Open(false); !error.empty()) return {.error = std::move(error)};
  return {.value = std::move(input)};
}

Opened<AudioInput> OpenAudioBytes(std::string bytes, const std::string& name) {
  auto input = std::make_unique<SndfileInput>(name, std::move(bytes));
  if (std::string error = input->Open(true); !error.empty()) return {.error = std::move(error)};
  return {.value = std::move(input)};
}

Opened<AudioInput> OpenRawPcm(int fd, double rate, const std::string& name) {
  if (std::string refused = CheckRate(rate, name); !refused.empty()) return {.error = std::move(refused)};
  return {.value = std::make_unique<RawPcmInput>(fd, rate, name)};
}

Opened<WavWriter> WavWriter::Create(const std::string& path, double rate) {
  if (std::string refused = CheckRate(rate, path); !refused.empty()) return {.error = std::move(refused)};
  struct stat old {};
  const bool existed = ::stat(path.c_str(), &old) == 0;
  // Refused here because the rename onto a directory would otherwise fail only in Close, after all
  // samples were written.
  if (existed && S_ISDIR(old.st_mode)) return {.error = path + ": cannot be written (" + std::strerror(EISDIR) + ")"};
  // Beside the file, so that the rename stays on one file system.
  const auto slash = path.find_last_of('/');
  // For out/chart.wav this is out/.chart.wav.XXXXXX; mkstemp replaces the X's in place.
  std::string temporary = (slash == std::string::npos ? "" : path.substr(0, slash + 1)) + "." +
                          path.substr(slash == std::string::npos ? 0 : slash + 1) + ".XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) return {.error = path + ": cannot be written (" + std::strerror(errno) + ")"};
  // mkstemp makes the file for its owner alone: an old file's permissions, else a new file's.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, existed && S_ISREG(old.st_mode) ? old.st_mode & 07777 : 0666 & ~mask);
  SF_INFO info{};
  info.samplerate = int(std::lround(rate));
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  // SF_TRUE hands the descriptor to the library, so sf_close closes it too.
  SNDFILE* file = sf_open_fd(fd, SFM_WRITE, &info, SF_TRUE);
  if (!file) {
    ::close(fd);
    ::unlink(temporary.c_str());
    return {.error = path + ": cannot be written (" + sf_strerror(nullptr) + ")"};
  }
  // Without clipping, samples beyond full scale would wrap to the opposite sign in 16 bits.
  sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  return {.value = std::unique_ptr<WavWriter>(new WavWriter(path, std::move(temporary), file))};
}

WavWriter::~WavWriter() {
  if (file_) sf_close(static_cast<SNDFILE*>(file_));
  // Still named here when Close was not called or failed; the unfinished file is then removed.
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

void WavWriter::Write(std::span<const float> samples) {
  if (!error_.empty() || !file_) return;
  // One channel makes frames and samples the same count; a lower count is a failure.
  if (sf_writef_float(static_cast<SNDFILE*>(file_), samples.data(), sf_count_t(samples.size())) != sf_count_t(samples.size()))
    error_ = path_ + ": " + sf_strerror(static_cast<SNDFILE*>(file_));
}

std::string WavWriter::Close() {
  SNDFILE* f = static_cast<SNDFILE*>(file_);
  // Cleared first, so a second Close returns the stored result and the destructor does not close
  // the file again.
  file_ = nullptr;
  if (!f) return error_;
  // On the disk before the rename, so that a crash leaves one file or the other.
  sf_write_sync(f);
  if (sf_close(f) != 0 && error_.empty()) error_ = path_ + ": could not be completed";
  if (error_.empty() && ::rename(temporary_.c_str(), path_.c_str()) != 0)
    error_ = path_ + ": could not be completed (" + std::strerror(errno) + ")";
  // From here the file belongs under its final name, and the destructor has nothing to remove.
  if (error_.empty()) temporary_.clear();
  return error_;
}

}  // namespace talvo::fax
