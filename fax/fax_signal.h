// The radiofax signal's conventions: an FM audio subcarrier centred on
// 1900 Hz, 1500 Hz black and 2300 Hz white, lines at a fixed rate, and the
// start and stop signals that frame each chart.
#pragma once

#include <algorithm>
#include <iterator>
#include <string>

namespace talvo::fax {

inline constexpr double kCentreHz = 1900;
inline constexpr double kDeviationHz = 400;  // black = centre - deviation, white = centre + deviation
inline constexpr double kBlackHz = kCentreHz - kDeviationHz;
inline constexpr double kWhiteHz = kCentreHz + kDeviationHz;

// The start signal alternates black and white at a rate that names the index
// of cooperation; the stop signal does the same at one rate for both.
inline constexpr double kStartHzIoc576 = 300;
inline constexpr double kStartHzIoc288 = 675;
inline constexpr double kStopHz = 450;

// The phasing pulse's share of a phasing line.
inline constexpr double kPhasingPulseShare = 0.05;

inline constexpr int kLineRates[] = {60, 90, 100, 120, 180, 240};  // lines per minute
inline constexpr int kIocs[] = {288, 576};

// Below this rate the 2300 Hz white tone (2320 Hz as some stations send it)
// comes too close to half the rate to be told from its mirror.
inline constexpr double kMinSampleRate = 5000;
inline constexpr double kMaxSampleRate = 1'000'000;

// A line of IOC x pi pixels, rounded down: 1809 for IOC 576, 904 for IOC 288.
int PixelsPerLine(int ioc);
double StartToneHz(int ioc);

// In the header, so that a command that only checks its options (georef)
// needs no link to the decoder.
inline bool IsLineRate(int lpm) { return std::ranges::find(kLineRates, lpm) != std::end(kLineRates); }
// "60, 90, 100, 120, 180 or 240", for messages.
inline std::string LineRateList() {
  std::string list;
  for (std::size_t i = 0; i < std::size(kLineRates); ++i)
    list += (i == 0 ? "" : i + 1 == std::size(kLineRates) ? " or " : ", ") + std::to_string(kLineRates[i]);
  return list;
}
inline bool IsIoc(int ioc) { return std::ranges::find(kIocs, ioc) != std::end(kIocs); }

}  // namespace talvo::fax
