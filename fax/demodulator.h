// The FM discriminators: the audio is mixed down from the 1900 Hz centre to
// baseband, low-pass filtered to the width the shift needs (noise outside it
// would break the discriminator up long before the signal fades), kept at
// only the rate that width needs, and the phase step between successive
// samples gives the frequency.  Two filters run on the same mixed samples: a
// narrow one that stays above the FM threshold in noise, and a wide one that
// keeps a clean chart's detail; both have the same delay.
#pragma once

#include <complex>
#include <span>
#include <vector>

#include "fax/fir.h"

namespace talvo::fax {

// The two discriminators' filters: a narrow one for the start, stop and
// phasing signals and for pictures in noise (it keeps clear of the threshold
// where an FM discriminator breaks up), a wide one for the full detail of a
// clean picture.
inline constexpr double kNarrowCutoffHz = 700;
inline constexpr double kWideCutoffHz = 1300;

class FmDemodulator {
 public:
  // The cutoffs: the low-pass filters' edges at baseband (each side of the
  // centre), brought down near 5 kHz where the band's mirror comes close.
  FmDemodulator(double sample_rate, double narrow_cutoff_hz, double wide_cutoff_hz);
  // One output for every Factor() inputs.
  int Factor() const { return factor_; }
  double OutputRate() const { return rate_ / factor_; }
  // The filters' delay, in output samples.
  double Delay() const { return double(taps_narrow_.size() / 2) / factor_; }

  struct Frequencies {
    std::span<const float> narrow, wide;  // Hz from the centre, one each per output sample
  };
  // Valid until the next call.
  Frequencies Process(std::span<const float> in);

 private:
  double rate_;
  int factor_;
  std::vector<float> taps_narrow_, taps_wide_;
  SlidingWindow re_, im_;
  int phase_ = 0;
  std::complex<double> oscillator_{1, 0}, step_;
  int since_normalise_ = 0;
  std::complex<float> previous_narrow_{1, 0}, previous_wide_{1, 0};
  std::vector<float> narrow_, wide_;
};

// Takes a high sample rate down by a whole factor to 8 kHz or more, the
// radiofax band (up to 3.2 kHz with sidebands) low-pass filtered first, so
// that the decoder's cost stays that of a low rate.
class Decimator {
 public:
  explicit Decimator(double sample_rate);
  int Factor() const { return factor_; }
  double OutputRate() const { return rate_ / factor_; }
  // The output for `in`: `in` itself when there is nothing to take down.
  // Valid until the next call.
  std::span<const float> Process(std::span<const float> in);

 private:
  double rate_;
  int factor_;
  std::vector<float> taps_;
  SlidingWindow history_;
  int phase_ = 0;
  std::vector<float> out_;
};

}  // namespace talvo::fax
