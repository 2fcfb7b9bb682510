// The sound card's clock error read from the chart itself: a feature that
// nearly every line shows (the frame line at the chart's edge) should stand
// straight down; if it leans, the lines were cut at the wrong period.  The
// phasing lines give the clock only from the first half minute and can be a
// few ppm off; the frame gives it over the whole chart.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "fax/decoder.h"
#include "image/grey_image.h"

namespace talvo::fax {

struct SlantFit {
  double px_per_row = 0;   // the feature moves this far right from one row to the next
  double column = 0;       // where the line stands in row 0, from 0 to the width
  double residual_px = 0;  // the bands' RMS distance from the fitted line
  int bands = 0;           // bands of rows looked at
  int bands_on_line = 0;   // of them, those whose feature lies on the line
  int band_rows = 0;       // rows in a band
  // Per band, how far right of the line the feature stands (a band it was
  // missing from: as its neighbours).  A recording's timing wanders by a
  // pixel or two over some lines (a WebSDR's audio stream most of all),
  // moving whole lines, the frame with them.
  std::vector<double> wander;
};

// Where the frame is looked for: near the line's ends, as a phased chart
// has it, or at any column, for a chart joined without its phasing.
enum class FrameSearch { NearEdges, Anywhere };

// The straight, near-vertical dark line that nearly every band of rows
// shows, fitted; none when the chart has no such feature (too few rows, a
// frame missing, a curve, a lone column of dark).
std::optional<SlantFit> FindSlant(const image::GreyImage& picture, FrameSearch where = FrameSearch::NearEdges);

// The middle of the frame line the fit followed, where the fitted line
// stands in row 0 (from 0 to the width): where the stations put the line
// start.  None when what the fit followed is no solid line of ink: the edge
// of a wider dark area, a dashed line.
std::optional<double> FrameLineColumn(const image::GreyImage& picture, const SlantFit& fit);

// The clock correction a slant stands for, in ppm, to add to the clock the
// rows were cut with.
double SlantPpm(double px_per_row, int width);

// The picture re-cut in place from its own pixels at the corrected period:
// row k is taken px_per_row * k pixels further along the stream of rows, so
// that the feature stands where row 0 has it; what runs past the last row
// is white.
void Deslant(image::GreyImage& picture, double px_per_row);

// The picture re-cut so that the feature the fit followed stands straight
// in every row where row 0's line has it, its wander taken out too; with
// `line_start` (a column of row 0's line, e.g. FrameLineColumn's), the
// lines re-cut to start there.
void Straighten(image::GreyImage& picture, const SlantFit& fit, std::optional<double> line_start = std::nullopt);

// At a chart's end: the clock its frame shows, when it shows a sound one,
// into chart.info.picture_ppm, and the picture re-cut at it, unless the
// user set the clock (then it is only reported).
void UsePictureClock(CompletedImage& chart, bool clock_set);

// The summary line's clock: "clock -19 ppm from the frame (phasing -23)",
// "clock -23 ppm from the phasing (no frame to read)", "clock +5 ppm as set
// (frame -19)".
std::string ClockSummary(const ImageInfo& info);

}  // namespace talvo::fax
