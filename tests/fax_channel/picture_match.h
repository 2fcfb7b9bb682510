// How close a decoded chart is to the picture sent, as one figure: the
// Pearson correlation over the whole sent picture.
#pragma once

#include <cstdint>
#include <span>

namespace talvo::fax::channel {

// Rows of 8-bit grey, 0 black, row after row.
struct PictureRows {
  int width = 0, height = 0;
  std::span<const std::uint8_t> pixels;
};

// Anything with width, height and pixels.
template <class Picture>
PictureRows RowsOf(const Picture& p) {
  return {p.width, p.height, {p.pixels.data(), p.pixels.size()}};
}

struct Match {
  double correlation = -1;  // -1: nothing to compare
  int row_shift = 0;        // decoded row y is sent row y + row_shift
};

// Each decoded row scaled by area to the sent picture's width, its first
// pixel at the sent row's first (the line start is not searched for), and
// compared with sent row y + row_shift for the shift within +-max_row_shift
// that fits best.  The whole sent picture counts: a sent row with no decoded
// row beside it is taken as the decoded picture's mean grey, so a chart cut
// short or started late scores lower; decoded rows past the sent ones (the
// stop signal) are left out.
Match MatchPicture(PictureRows decoded, PictureRows sent, int max_row_shift = 2);

template <class Decoded, class Sent>
double PictureCorrelation(const Decoded& decoded, const Sent& sent) {
  return MatchPicture(RowsOf(decoded), RowsOf(sent)).correlation;
}

}  // namespace talvo::fax::channel
