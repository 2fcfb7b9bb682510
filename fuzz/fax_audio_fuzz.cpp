// Sound input through to the decoder: the first byte picks raw PCM or a sound
// file libsndfile parses from the rest, and the decoder's options; every
// chart the decoder reports must be well formed.  Bad input may only end in
// a refusal or a read's error, never in an exception.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fax/audio_file.h"
#include "fax/decoder.h"
#include "fax/fax_signal.h"

using namespace talvo::fax;

namespace {

class Checker : public DecoderListener {
 public:
  void ImageStarted(const ImageInfo& info) override {
    if (open_ || info.width != PixelsPerLine(info.ioc)) std::abort();
    open_ = true;
    width_ = info.width;
  }
  void RowDecoded(std::span<const std::uint8_t> row) override {
    if (!open_ || int(row.size()) != width_) std::abort();
  }
  void ImageEnded(ImageEnd) override {
    if (!open_) std::abort();
    open_ = false;
  }

 private:
  bool open_ = false;
  int width_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t mode = data[0];
  std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  DecoderOptions options;
  options.wait_for_start = !(mode & 1);
  if (mode & 2) options.lpm = kLineRates[(mode >> 2) & 3];
  if (mode & 16) options.ioc = 288;
  Opened<AudioInput> audio;
  int fd = -1;
  if (mode & 32) {
    fd = memfd_create("pcm", 0);
    if (fd < 0 || write(fd, rest.data(), rest.size()) != ssize_t(rest.size()) || lseek(fd, 0, SEEK_SET) != 0) std::abort();
    audio = OpenRawPcm(fd, (mode & 64) ? 8000 : 11025, "standard input");
  } else {
    audio = OpenAudioBytes(rest, "input.wav");
  }
  if (!audio && audio.error.empty()) std::abort();
  // Higher rates run the same code, only slower.
  if (audio && audio->Rate() <= 48000) {
    options.sample_rate = audio->Rate();
    Checker checker;
    Decoder decoder(options, checker);
    std::vector<float> block(std::size_t(1024) * std::size_t(audio->Channels()));
    for (;;) {
      const ReadResult read = audio->Read(block);
      if (read.samples % std::size_t(audio->Channels()) != 0) std::abort();
      decoder.PushFrames(std::span<const float>(block.data(), read.samples), audio->Channels());
      if (read.samples == 0) break;
    }
    decoder.Finish();
    (void)audio->CutShort();
  }
  if (fd >= 0) close(fd);
  return 0;
}
