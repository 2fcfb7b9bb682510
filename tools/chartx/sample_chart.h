// The sample surface forecast chart, sent on 26 October 1992 for noon the
// next day: the North Atlantic and Europe with its highs and lows, fronts and
// the hurricane Frances.
// Everything is placed once in chart units and can then be drawn at any size.
#pragma once

#include <string>
#include <vector>

#include "bitmap.h"
#include "isobars.h"
#include "lettering.h"
#include "projection.h"

namespace chartx {

enum class FrontKind { Warm, Cold, Occluded };

// A front's symbols stand on the left of its path, the side it moves to.
struct Front {
  FrontKind kind;
  std::vector<Point> path;
};

struct Centre {
  bool high;
  Point at;
  int hPa;
};

struct SampleChart {
  std::vector<std::vector<Point>> coastlines;
  std::vector<std::vector<Point>> parallels, meridians;  // every 10 degrees
  std::vector<Isobar> isobars;
  std::vector<Centre> centres;
  std::vector<Front> fronts;
  Point hurricane;
};

// The pressure field the isobars are traced from.
PressureField SamplePressure();

// Reads the embedded coastlines and lays out the chart; fails (with the
// reason in `error`) only if the embedded data are damaged.
bool BuildSampleChart(SampleChart& chart, std::string& error);

// The chart drawn black on white, as large as fits in width x height pixels
// and centred; lettering too small to read is left out.
Bitmap DrawSampleChart(const SampleChart& chart, int width, int height);

// The same for a picture of character cells: lettering too small to draw in
// dots is handed back in `labels` instead, most important first, each on
// cells of its own inside the chart's frame.
Bitmap DrawSampleChart(const SampleChart& chart, int width, int height, TextCells cells, std::vector<CellLabel>& labels);

}  // namespace chartx
