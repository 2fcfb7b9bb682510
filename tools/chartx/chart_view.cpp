/*
 * Render builds one string of terminal bytes: the paper first, then either the sample chart or the
 * grey picture, in the form the picture kind asks for. AddRows extends the grey picture, and the
 * next Render fits the whole of it to the screen again. The sample is held by pointer, so it must
 * outlive the view.
 */
#include "chart_view.h"

#include <algorithm>
#include <string_view>

#include "chafa_picture.h"
#include "grey_picture.h"
#include "terminal_picture.h"

namespace chartx {

namespace {

bool IsPixelKind(PictureKind kind) { return kind == PictureKind::Sixel || kind == PictureKind::Kitty || kind == PictureKind::Iterm; }

// The lines at `column` of rows 0, 1, ..., blanks at their ends left off.
std::string PlaceLines(const Screen& screen, const std::vector<std::string>& lines, int column) {
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string_view line = lines[i];
    while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
    // Blank lines send nothing, which works because Render has already put the paper on the
    // screen.
    if (!line.empty()) out += screen.moveTo(int(i), column) + std::string(line);
  }
  return out;
}

// The kitty protocol keeps pictures over a cleared screen: the old ones go first.
constexpr std::string_view kKittyDeleteAll = "\x1b_Ga=d\x1b\\";

}  // namespace

void ChartView::AddRows(const std::uint8_t* pixels, int width, int count) {
  if (count <= 0 || width <= 0) return;
  // Width 0 marks a picture without rows yet; from here on its width is fixed.
  if (picture_.width == 0) picture_ = image::GreyImage(width, 0);
  const int own = picture_.width;
  for (int row = 0; row < count; ++row) {
    const std::uint8_t* from = pixels + std::size_t(row) * std::size_t(width);
    // In a picture 100 wide, a row of 120 loses its last 20 pixels and a row of 80 gains 20 white
    // ones.
    picture_.pixels.insert(picture_.pixels.end(), from, from + std::min(width, own));
    if (width < own) picture_.pixels.insert(picture_.pixels.end(), std::size_t(own - width), 255);
  }
  // Height grows by as many rows as were appended, keeping the pixel count equal to width times
  // height.
  picture_.height += count;
}

std::string ChartView::Render(PictureKind kind, const Screen& screen) const {
  std::string out = kind == PictureKind::Kitty ? std::string(kKittyDeleteAll) : std::string();
  out += screen.paper;
  // A picture reaching the last row would scroll the screen: pictures keep it free.
  const int rows = IsPixelKind(kind) ? std::max(screen.rows - 1, 1) : screen.rows;
  if (sample_) {
    if (kind == PictureKind::Braille) return out + PlaceLines(screen, BrailleChart(*sample_, screen.columns, screen.rows), 0);
    // Drawn at the size it is shown, so nothing is scaled.
    const CellArea area{screen.columns, rows, screen.cellWidth, screen.cellHeight};
    // With 10 x 20 pixel cells, 80 columns and 23 usable rows give a chart of 800 x 460 pixels.
    const Bitmap chart = DrawSampleChart(*sample_, area.columns * area.cellWidth, area.rows * area.cellHeight);
    const std::vector<std::string> drawn = ChafaPicture(ToGreyImage(chart), kind, area);
    if (kind == PictureKind::Symbols) return out + PlaceLines(screen, drawn, 0);
    return out + screen.moveTo(0, 0) + (drawn.empty() ? "" : drawn[0]);
  }
  // Before the first rows arrive only the paper is drawn.
  if (picture_.width <= 0 || picture_.height <= 0) return out;
  const Extent source{picture_.width, picture_.height};
  if (kind == PictureKind::Braille) {
    // Two dots across a cell and four down.
    const double dotAspect = (screen.cellHeight / 4.0) / (screen.cellWidth / 2.0);
    // A 10 x 20 cell makes each dot 5 x 5 pixels, an aspect of 1.
    const Extent dots = FitInside(source, {screen.columns * 2, rows * 4}, dotAspect);
    const std::vector<std::string> lines = BrailleLines(Dithered(Scaled(picture_, dots)));
    // An odd dot still takes up a whole cell: 101 dots need 51 cells, which start at column 14 of
    // 80.
    return out + PlaceLines(screen, lines, (screen.columns - (dots.width + 1) / 2) / 2);
  }
  const Extent cells = FitInside(source, {screen.columns, rows}, double(screen.cellHeight) / screen.cellWidth);
  const int column = (screen.columns - cells.width) / 2;
  const std::vector<std::string> drawn =
      ChafaPicture(picture_, kind, {cells.width, cells.height, screen.cellWidth, screen.cellHeight});
  if (kind == PictureKind::Symbols) return out + PlaceLines(screen, drawn, column);
  return out + screen.moveTo(0, column) + (drawn.empty() ? "" : drawn[0]);
}

}  // namespace chartx
