// What the viewer shows, as the bytes that put it on a terminal: the sample
// chart, drawn afresh for the terminal's size, or a grey picture (a PNG file,
// or a chart still being received, whose rows come as they are decoded),
// fitted to the terminal in its proportions.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "image/grey_image.h"
#include "picture_choice.h"
#include "sample_chart.h"

namespace chartx {

// The terminal as the view is drawn on it.
struct Screen {
  int columns = 80, rows = 24;
  int cellWidth = 10, cellHeight = 20;  // a cell's pixels, as the terminal says or as is usual
  std::string paper;                    // ink on paper over the whole screen, the cursor at the top left
  std::function<std::string(int row, int column)> moveTo;
};

class ChartView {
 public:
  explicit ChartView(const SampleChart& sample) : sample_(&sample) {}
  explicit ChartView(image::GreyImage picture) : picture_(std::move(picture)) {}

  // Rows of `width` pixels added under the picture's last; the first rows of
  // an empty picture set its width, later ones are cut or padded with white.
  void AddRows(const std::uint8_t* pixels, int width, int count);
  const image::GreyImage& Picture() const { return picture_; }
  bool IsSample() const { return sample_ != nullptr; }

  // Everything that draws the view on `screen` as `kind`, paper first.
  std::string Render(PictureKind kind, const Screen& screen) const;

 private:
  const SampleChart* sample_ = nullptr;
  image::GreyImage picture_;
};

}  // namespace chartx
