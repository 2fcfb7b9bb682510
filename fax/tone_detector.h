// Finds the start and stop signals in the discriminator's output: there they
// are square waves (black and white alternating) at 300, 675 or 450 Hz, so
// each short block is measured for the share of its variance at those rates.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace talvo::fax {

enum class Tone { Start576, Start288, Stop };
inline constexpr int kToneCount = 3;

struct ToneBlock {
  std::int64_t first_sample = 0;  // of the discriminator output
  int length = 0;
  double mean_hz = 0;             // mean discriminator output (0 = on the centre)
  bool present[kToneCount] = {};  // the block carries that tone
};

// A run of blocks carrying one tone, with short dropouts bridged.
struct ToneRun {
  bool active = false;     // blocks are still coming
  bool confirmed = false;  // long enough to count
  std::int64_t first_sample = 0, end_sample = 0;
  double hz_sum = 0;  // of the blocks' means, for the tuning offset
  int blocks = 0;
};

class ToneDetector {
 public:
  explicit ToneDetector(double sample_rate);
  // Feeds discriminator output; returns the blocks completed by it.
  const std::vector<ToneBlock>& Process(std::span<const float> hz, std::int64_t first_sample);
  int BlockLength() const { return block_; }

 private:
  int block_;
  double coeff_[kToneCount], cosw_[kToneCount], sinw_[kToneCount];
  double s1_[kToneCount] = {}, s2_[kToneCount] = {};
  double sum_ = 0, sum_sq_ = 0;
  int filled_ = 0;
  std::int64_t block_start_ = 0;
  std::vector<ToneBlock> done_;
};

// Follows one tone's runs block by block.
class ToneTracker {
 public:
  ToneTracker(Tone tone, double confirm_seconds, int block_length, double sample_rate);
  // Returns true when this block confirms the run.
  bool Add(const ToneBlock& block);
  const ToneRun& Run() const { return run_; }
  void Reset() { run_ = {}; gap_ = 0; }
  // True once the run has ended (dropout longer than the bridge).
  bool Ended() const { return run_.confirmed && !run_.active; }

 private:
  Tone tone_;
  std::int64_t confirm_samples_;
  int max_gap_;
  int gap_ = 0;
  ToneRun run_;
};

}  // namespace talvo::fax
