// Whether a reception holds a fax signal at all, and how far it stands above
// the noise: the power in the fax band (black 1500 Hz to white 2300 Hz, with
// 50 Hz of tuning either side) against the noise density beside it, below
// the band and above it as far as the sample rate reaches.
#pragma once

#include <complex>
#include <optional>
#include <span>
#include <vector>

namespace talvo::onair {

class BandMeter {
 public:
  explicit BandMeter(double rate);
  void Push(std::span<const float> samples);
  // Whether the band stood clearly above the noise beside it for some
  // seconds together (a fax signal, also one joined late); once seen, it stays.
  bool SignalSeen() const { return seen_; }
  // The signal in the fax band against the noise in 3 kHz, in dB, over
  // everything pushed; nullopt before a whole block.
  std::optional<double> SnrDb() const;

 private:
  void Measure();

  std::vector<float> window_;
  std::vector<float> block_;
  std::vector<std::complex<float>> spectrum_;
  double binHz_ = 1;
  int bandFrom_ = 0, bandTo_ = 0;                // bins of the fax band
  std::vector<std::pair<int, int>> beside_;      // bins of the noise beside it
  double bandSum_ = 0;                           // per bin, summed over blocks
  std::vector<long> noiseHistogram_ = std::vector<long>(880);  // blocks by noise density, in quarter dB
  long blocks_ = 0;
  int run_ = 0;  // blocks in a row with the band above the noise
  int signalBlocks_ = 1;
  bool seen_ = false;
};

}  // namespace talvo::onair
