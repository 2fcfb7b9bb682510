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
  explicit FmDemodulator(double sample_rate);
  // Each output is the instantaneous frequency minus 1900 Hz; out.size() must
  // equal in.size().  The filter delays the output by Delay() samples.
  void Process(std::span<const float> in, std::span<float> out);
  int Delay() const { return int(taps_.size() / 2); }

 private:
  double rate_;
  std::vector<float> taps_;
  std::vector<std::complex<float>> history_;  // twice the taps, so a window is contiguous
  std::size_t pos_ = 0;
  std::complex<double> oscillator_{1, 0}, step_;
  std::complex<float> previous_{1, 0};
  int since_normalise_ = 0;
};

}  // namespace talvo::fax
