// Makes a radiofax signal from a picture: start signal, phasing lines, the
// picture line by line, stop signal and black, with the faults of a real
// reception (noise, mistuning, a sound card's clock error) added on request.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "image/grey_image.h"

namespace talvo::fax {

enum class PhasingPulse { White, Black };  // white pulse on black lines, or the reverse

struct EncoderOptions {
  double sample_rate = 11025;
  int lpm = 120;
  int ioc = 576;
  double ppm = 0;           // the recording clock's error: positive, more samples a line
  double offset_hz = 0;     // the whole signal moved by this much (mistuning)
  double shift_hz = 800;    // between black and white: 800, or 850 as several stations send
  std::optional<double> noise_db;  // white noise at this SNR in 3 kHz
  double start_seconds = 5, phasing_seconds = 30, stop_seconds = 5, black_seconds = 3;
  PhasingPulse pulse = PhasingPulse::White;
  std::uint32_t seed = 1;   // of the noise
};

// "" when the options are sound, else what is out of range.
[[nodiscard]] std::string CheckEncoderOptions(const EncoderOptions& options);

// A grey picture's rows scaled to IOC x pi pixels, each pixel the mean of
// the picture's pixels under it.
image::GreyImage ScaleToLine(const image::GreyImage& picture, int ioc);

// Calls `sink` with successive blocks of samples (full scale +-1) until the
// whole signal of a grey picture is out, and returns ""; with options out of
// range or a colour picture, returns what is wrong and sends nothing.
[[nodiscard]] std::string Encode(const image::GreyImage& picture, const EncoderOptions& options,
                                 const std::function<void(std::span<const float>)>& sink);

// The same, gathered (none when Encode would refuse).
std::vector<float> EncodeToSamples(const image::GreyImage& picture, const EncoderOptions& options);

// Where the picture's first row begins in the output, in samples.
double PictureStartSample(const EncoderOptions& options);

}  // namespace talvo::fax
