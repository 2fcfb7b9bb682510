/*
 * Treats a whole transmission as one function of time, the luminance sent at second t, and
 * frequency-modulates a sine with it. Encode checks the options, fits the picture to the line
 * width, then steps through time sample by sample and hands finished blocks to the sink. The
 * recording clock's error enters only through the time between samples, so the parts keep their
 * seconds while their sample counts stretch. PictureStartSample repeats Encode's timing sums, so
 * the two must change together.
 */
#include "fax/encoder.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <string>

#include "fax/fax_signal.h"

namespace talvo::fax {

namespace {

constexpr double kNoiseBandHz = 3000;

// Whole lines only, so that the picture starts on a line boundary: 0.7 s at 120 lpm is 1.4 lines
// and becomes one.
double PhasingLines(const EncoderOptions& o) { return std::round(o.phasing_seconds * o.lpm / 60.0); }

}  // namespace

std::string CheckEncoderOptions(const EncoderOptions& o) {
  // The range tests negate being inside, so that a NaN, which fails ordered comparisons, is
  // refused too.
  if (!(o.sample_rate >= kMinSampleRate && o.sample_rate <= kMaxSampleRate))
    return "sample rate " + std::to_string(std::lround(o.sample_rate)) + " Hz is outside " +
                                std::to_string(int(kMinSampleRate)) + " to " + std::to_string(int(kMaxSampleRate)) + " Hz";
  if (!IsLineRate(o.lpm)) return "line rate " + std::to_string(o.lpm) + ": use " + LineRateList();
  if (!IsIoc(o.ioc)) return "IOC " + std::to_string(o.ioc) + ": use 288 or 576";
  if (!(std::abs(o.ppm) <= 10000)) return "clock error out of range: use -10000 to 10000 ppm";
  if (!(std::abs(o.offset_hz) <= 1000)) return "offset out of range: use -1000 to 1000 Hz";
  if (!(o.shift_hz >= 700 && o.shift_hz <= 950)) return "shift out of range: use 700 to 950 Hz";
  if (o.noise_db && !(*o.noise_db >= -20 && *o.noise_db <= 100))
    return "noise out of range: use an SNR of -20 to 100 dB";
  for (double s : {o.start_seconds, o.phasing_seconds, o.stop_seconds, o.black_seconds})
    if (!(s >= 0 && s <= 600)) return "signal part out of range: 0 to 600 seconds";
  return {};
}

image::GreyImage ScaleToLine(const image::GreyImage& picture, int ioc) {
  image::GreyImage out(PixelsPerLine(ioc), picture.height, 0);
  // Without columns the scale would be 0 and the mean below 0/0.
  if (picture.width <= 0) return out;
  const double scale = double(picture.width) / out.width;
  for (int y = 0; y < picture.height; ++y) {
    const std::uint8_t* src = &picture.pixels[std::size_t(y) * std::size_t(picture.width)];
    for (int x = 0; x < out.width; ++x) {
      // The source span under pixel x, its ends weighted by overlap: at scale 1.5, pixel 1 spans
      // 1.5 to 3, half of source pixel 1 and all of pixel 2.
      const double a = x * scale, b = (x + 1) * scale;
      double sum = 0;
      for (int i = int(a); i < picture.width && i < b; ++i) sum += src[i] * (std::min<double>(b, i + 1) - std::max<double>(a, i));
      out.pixels[std::size_t(y) * std::size_t(out.width) + std::size_t(x)] = std::uint8_t(std::lround(sum / scale));
    }
  }
  return out;
}

double PictureStartSample(const EncoderOptions& o) {
  // With 5 s of start and 30 s of phasing this is 35 s, 385875 samples at 11025 Hz and 0 ppm.
  const double seconds = o.start_seconds + PhasingLines(o) * 60.0 / o.lpm;
  return seconds * o.sample_rate * (1 + o.ppm * 1e-6);
}

std::string Encode(const image::GreyImage& source, const EncoderOptions& o,
                   const std::function<void(std::span<const float>)>& sink) {
  if (std::string error = CheckEncoderOptions(o); !error.empty()) return error;
  if (source.channels != image::kGrey) return "a colour picture cannot be sent as a grey fax";
  const image::GreyImage picture = source.width == PixelsPerLine(o.ioc) ? source : ScaleToLine(source, o.ioc);
  const double line = 60.0 / o.lpm;
  const double phasing_end = o.start_seconds + PhasingLines(o) * line;
  const double picture_end = phasing_end + picture.height * line;
  const double stop_end = picture_end + o.stop_seconds;
  const double end = stop_end + o.black_seconds;
  // The recording clock: sample n was taken at n / (rate (1 + ppm)).
  const double dt = 1.0 / (o.sample_rate * (1 + o.ppm * 1e-6));
  const std::int64_t total = std::int64_t(std::ceil(end / dt));
  const double start_hz = StartToneHz(o.ioc);
  const double pulse_lum = o.pulse == PhasingPulse::White ? 1 : 0;

  double amplitude = 0.5, sigma = 0;
  if (o.noise_db) {
    // Noise power in 3 kHz = signal power / SNR, spread evenly to half the rate.
    const double k = std::sqrt(0.5 / std::pow(10, *o.noise_db / 10) * (o.sample_rate / 2) / kNoiseBandHz);
    // Leaves room for 3.5 deviations of noise below full scale: 0 dB at 11025 Hz gives k of about
    // 0.96, amplitude 0.23 and sigma 0.22.
    amplitude = std::min(0.5, 0.99 / (1 + 3.5 * k));
    sigma = amplitude * k;
  }
  std::mt19937 random(o.seed);
  std::normal_distribution<double> gauss(0, 1);

  // The luminance from t on, and when it next changes.
  struct Piece {
    // The luminance holds unchanged up to until, which lets the integral go from edge to edge.
    double luminance, until;
  };
  // Each cycle is black, then white: 1.3 cycles in, the piece is black and lasts to 1.5 cycles, or
  // to the part's end if sooner.
  auto square = [](double t, double from, double hz, double to) {
    const double cycles = (t - from) * hz;
    const double whole = std::floor(cycles);
    if (cycles - whole < 0.5) return Piece{0, std::min(to, from + (whole + 0.5) / hz)};
    return Piece{1, std::min(to, from + (whole + 1) / hz)};
  };
  auto piece = [&](double t) -> Piece {
    if (t < o.start_seconds) return square(t, 0, start_hz, o.start_seconds);
    if (t < phasing_end) {
      // As the stations send it: the pulse ends each phasing line, so that
      // its end is where the next line, and so the picture, begins.
      const double lines = std::floor((t - o.start_seconds) / line);
      const double pulse_from = o.start_seconds + (lines + 1 - kPhasingPulseShare) * line;
      if (t < pulse_from) return {1 - pulse_lum, pulse_from};
      return {pulse_lum, std::min(phasing_end, o.start_seconds + (lines + 1) * line)};
    }
    if (t < picture_end) {
      // At 120 lpm and 1809 pixels, 0.75 s into the picture is row 1.5: y is 1, x is 904, and the
      // piece ends at 905/1809 of that row.
      const double rows = (t - phasing_end) / line;
      const int y = std::min(picture.height - 1, int(rows));
      const int x = std::min(picture.width - 1, int((rows - y) * picture.width));
      const double until = phasing_end + (y + double(x + 1) / picture.width) * line;
      return {picture.pixels[std::size_t(y) * std::size_t(picture.width) + std::size_t(x)] / 255.0, std::min(picture_end, until)};
    }
    if (t < stop_end) return square(t, picture_end, kStopHz, stop_end);
    return {0, 1e300};
  };
  // The luminance's integral over [a, b]: each sample's phase step holds
  // what happened between samples, so that an edge falls between them as
  // it does on the air, not on the sample after it.
  auto integral = [&](double a, double b) {
    double sum = 0;
    while (a < b) {
      const Piece p = piece(a);
      // Rounding may put a piece's end on its start: step past it.
      const double until = std::min(b, p.until > a ? p.until : std::nextafter(a, b));
      sum += p.luminance * (until - a);
      a = until;
    }
    return sum;
  };

  std::vector<float> block(4096);
  double phase = 0;  // in cycles
  for (std::int64_t n = 0; n < total;) {
    const std::size_t count = std::size_t(std::min<std::int64_t>(std::int64_t(block.size()), total - n));
    for (std::size_t i = 0; i < count; ++i, ++n) {
      const double t = double(n) * dt;
      // Luminance 0 gives the lower frequency and 1 adds the whole shift; a sample half black,
      // half white advances by the mean of both. The phase carries over between blocks, so the
      // tone has no jumps.
      phase += (kCentreHz - o.shift_hz / 2 + o.offset_hz) * dt + o.shift_hz * integral(t - dt, t);
      // Only the fraction matters to the sine, and keeping it small preserves precision over long
      // signals.
      phase -= std::floor(phase);
      double v = amplitude * std::sin(2 * std::numbers::pi * phase);
      if (sigma > 0) v += sigma * gauss(random);
      block[i] = float(std::clamp(v, -1.0, 1.0));
    }
    // The next block overwrites this buffer, so a sink must copy what it keeps.
    sink(std::span<const float>(block.data(), count));
  }
  return {};
}

// The reason for a refusal is dropped; a signal of zero length also comes back empty.
std::vector<float> EncodeToSamples(const image::GreyImage& picture, const EncoderOptions& options) {
  std::vector<float> out;
  if (!Encode(picture, options, [&](std::span<const float> block) { out.insert(out.end(), block.begin(), block.end()); })
           .empty())
    out.clear();
  return out;
}

}  // namespace talvo::fax
