// Makes a radiofax signal from a picture: start signal, phasing lines, the
// picture line by line, stop signal and black, with the faults of a real
// reception (noise, mistuning, a sound card's clock error) added on request.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace talvo::fax {

// 8-bit grey, 0 black, row after row.
struct GreyPicture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> pixels;
};

enum class PhasingPulse { White, Black };  // white pulse on black lines, or the reverse

struct EncoderOptions {
  double sample_rate = 11025;
  int lpm = 120;
  int ioc = 576;
  double ppm = 0;           // the recording clock's error: positive, more samples a line
  double offset_hz = 0;     // the whole signal moved by this much (mistuning)
  std::optional<double> noise_db;  // white noise at this SNR in 3 kHz
  double start_seconds = 5, phasing_seconds = 30, stop_seconds = 5, black_seconds = 3;
  PhasingPulse pulse = PhasingPulse::White;
  std::uint32_t seed = 1;   // of the noise
};

// Throws std::invalid_argument for options out of range.
void CheckEncoderOptions(const EncoderOptions& options);

// Rows scaled to IOC x pi pixels, each pixel the mean of the picture's pixels
// under it.
GreyPicture ScaleToLine(const GreyPicture& picture, int ioc);

// Calls `sink` with successive blocks of samples (full scale +-1) until the
// whole signal is out.
void Encode(const GreyPicture& picture, const EncoderOptions& options,
            const std::function<void(std::span<const float>)>& sink);

// The same, gathered.
std::vector<float> EncodeToSamples(const GreyPicture& picture, const EncoderOptions& options);

// Where the picture's first row begins in the output, in samples.
double PictureStartSample(const EncoderOptions& options);

}  // namespace talvo::fax
