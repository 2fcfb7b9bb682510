// A fax chart as the viewer holds it: a grid of black and white pixels, read
// from a PBM or PGM file (the forms fax decoders commonly save).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace chartx {

struct ChartImage {
  int width = 0;
  int height = 0;
  std::vector<bool> black;  // row by row
  bool Black(int x, int y) const { return black[std::size_t(y) * width + x]; }
};

// Reads a PBM (P1, P4) or PGM (P2, P5) image; grey levels below half are black.
// On failure gives nullopt and says why in `error`.
std::optional<ChartImage> ParseNetpbm(const std::string& bytes, std::string& error);

// The picture in text cells of at most `columns` x `rows`, two pixel rows per
// cell (▀ ▄ █ and blank), scaled down to fit and keeping its proportions.
std::vector<std::string> RenderHalfBlocks(const ChartImage& image, int columns, int rows);

}  // namespace chartx
