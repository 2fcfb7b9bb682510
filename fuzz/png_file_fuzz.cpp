// A PNG file as chartx and talvo-fax encode read it: any bytes, read as
// greyscale, then fitted to a small terminal in chartx's own braille dots
// (libchafa's symbols are libchafa's to fuzz, and glib under it keeps memory
// past an input, which the leak check takes for a leak of ours). A picture
// read must be as large as it says; anything else may only be refused with
// a message naming the file.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "image/png.h"
#include "tools/chartx/chart_view.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  image::GreyImage picture;
  std::string error;
  if (!image::DecodePng(bytes, "chart.png", picture, error)) {
    if (error.rfind("chart.png: ", 0) != 0 || picture.width != 0 || !picture.pixels.empty()) std::abort();
    return 0;
  }
  if (picture.width <= 0 || picture.height <= 0 ||
      (long long)picture.width * picture.height > image::kMaxPixels ||
      picture.pixels.size() != std::size_t(picture.width) * std::size_t(picture.height))
    std::abort();
  // Pictures of any proportions, down to one pixel wide or one row high.
  chartx::Screen screen;
  screen.columns = 40;
  screen.rows = 12;
  screen.moveTo = [](int row, int column) { return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H"; };
  const chartx::ChartView view(std::move(picture));
  (void)view.Render(chartx::PictureKind::Braille, screen);
  return 0;
}
