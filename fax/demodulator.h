// The FM discriminator: the audio is mixed down from the 1900 Hz centre to
// baseband, low-pass filtered to the width the 800 Hz shift needs (noise
// outside it would break the discriminator up long before the signal fades),
// and the phase step between successive samples gives the frequency.
#pragma once

#include <complex>
#include <span>
#include <vector>

namespace talvo::fax {

class FmDemodulator {
 public:
  // cutoff_hz: the low-pass filter's edge at baseband (each side of 1900 Hz).
  FmDemodulator(double sample_rate, double cutoff_hz);
  // Each output is the instantaneous frequency minus 1900 Hz; out.size() must
  // equal in.size().  The filter delays the output by Delay() samples, the
  // same for every cutoff.
  void Process(std::span<const float> in, std::span<float> out);
  int Delay() const { return int(taps_.size() / 2); }

 private:
  double rate_;
  std::vector<float> taps_;
  // The mixed samples, each written twice so that a window is contiguous.
  std::vector<float> re_, im_;
  std::size_t pos_ = 0;
  std::complex<double> oscillator_{1, 0}, step_;
  std::complex<float> previous_{1, 0};
  int since_normalise_ = 0;
};

// Takes a high sample rate down by a whole factor to 8 kHz or more, the
// radiofax band (up to 3.2 kHz with sidebands) low-pass filtered first, so
// that the decoder's cost stays that of a low rate.
class Decimator {
 public:
  explicit Decimator(double sample_rate);
  int Factor() const { return factor_; }
  double OutputRate() const { return rate_ / factor_; }
  // Appends the output samples to `out`.
  void Process(std::span<const float> in, std::vector<float>& out);

 private:
  double rate_;
  int factor_;
  std::vector<float> taps_, history_;
  std::size_t pos_ = 0;
  int phase_ = 0;
};

}  // namespace talvo::fax
