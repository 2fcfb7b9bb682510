// The line rate of a picture heard without its start signal and phasing:
// a chart's lines are alike (its frame, coasts and isobars run on from line
// to line), so the discriminator's output repeats at the line period and at
// no other; noise, speech and other modes repeat at none of the rates.
#pragma once

#include <cstdint>
#include <optional>

#include "fax/phasing.h"
#include "fax/sample_ring.h"

namespace talvo::fax {

struct PictureRate {
  int lpm = 0;
  double correlation = 0;  // of the output with itself a line later
};

// The rate whose line period the output of samples [from, to) repeats at,
// when it looks like a picture's (within the band, black and white both
// there) and the repetition stands out of the other rates'; none else.
std::optional<PictureRate> PictureLineRate(const SampleRing& ring, const PhasingSettings& settings, std::int64_t from,
                                           std::int64_t to);

// How strongly the output must repeat, and by how much more than at the
// other rates' median: a chart's lines correlate at 0.3-0.6 from line to
// line as a WebSDR hears it (0.8 clean), at other rates' periods near 0.
inline constexpr double kMinPictureRepetition = 0.25;

}  // namespace talvo::fax
