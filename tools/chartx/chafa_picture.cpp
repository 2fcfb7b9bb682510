#include "chafa_picture.h"

#include <chafa.h>

#include <memory>

namespace chartx {

namespace {

template <typename T, void (*Free)(T*)>
struct Freer {
  void operator()(T* p) const { Free(p); }
};
using Config = std::unique_ptr<ChafaCanvasConfig, Freer<ChafaCanvasConfig, chafa_canvas_config_unref>>;
using Canvas = std::unique_ptr<ChafaCanvas, Freer<ChafaCanvas, chafa_canvas_unref>>;
using SymbolMap = std::unique_ptr<ChafaSymbolMap, Freer<ChafaSymbolMap, chafa_symbol_map_unref>>;
using TermInfo = std::unique_ptr<ChafaTermInfo, Freer<ChafaTermInfo, chafa_term_info_unref>>;

ChafaPixelMode PixelModeOf(PictureKind kind) {
  switch (kind) {
    case PictureKind::Sixel: return CHAFA_PIXEL_MODE_SIXELS;
    case PictureKind::Kitty: return CHAFA_PIXEL_MODE_KITTY;
    case PictureKind::Iterm: return CHAFA_PIXEL_MODE_ITERM2;
    default: return CHAFA_PIXEL_MODE_SYMBOLS;
  }
}

}  // namespace

std::vector<std::string> ChafaPicture(const image::GreyImage& picture, PictureKind kind, CellArea area) {
  if (area.columns <= 0 || area.rows <= 0 || picture.width <= 0 || picture.height <= 0) return {};
  Config config(chafa_canvas_config_new());
  chafa_canvas_config_set_geometry(config.get(), area.columns, area.rows);
  chafa_canvas_config_set_cell_geometry(config.get(), area.cellWidth, area.cellHeight);
  chafa_canvas_config_set_pixel_mode(config.get(), PixelModeOf(kind));
  SymbolMap symbols(chafa_symbol_map_new());
  if (kind == PictureKind::Symbols) {
    // Ink on paper, as the screen around the picture is: the symbols carry
    // the shapes, without colours of their own. Of libchafa's symbols the
    // braille dots show a chart's thin lines and small lettering best (blocks
    // and box lines make them ragged, dithering makes them noise).
    chafa_canvas_config_set_canvas_mode(config.get(), CHAFA_CANVAS_MODE_FGBG);
    chafa_canvas_config_set_fg_color(config.get(), 0x000000);
    chafa_canvas_config_set_bg_color(config.get(), 0xffffff);
    chafa_symbol_map_add_by_tags(symbols.get(), ChafaSymbolTags(CHAFA_SYMBOL_TAG_BRAILLE | CHAFA_SYMBOL_TAG_SPACE));
    chafa_canvas_config_set_symbol_map(config.get(), symbols.get());
    chafa_canvas_config_set_dither_mode(config.get(), CHAFA_DITHER_MODE_NONE);
    chafa_canvas_config_set_work_factor(config.get(), 1.0f);
  } else {
    chafa_canvas_config_set_canvas_mode(config.get(), CHAFA_CANVAS_MODE_TRUECOLOR);
  }
  Canvas canvas(chafa_canvas_new(config.get()));
  // libchafa takes colour pixels: the grey three times, each row starting on
  // a multiple of four bytes (libchafa 1.12 misreads rows that do not, such
  // as a received chart's 1809 pixels: their left edge comes out as a
  // diagonal).
  const std::size_t width = std::size_t(picture.width), stride = (width * 3 + 3) / 4 * 4;
  std::vector<std::uint8_t> rgb(stride * std::size_t(picture.height));
  for (int y = 0; y < picture.height; ++y) {
    const std::uint8_t* grey = picture.Row(y);
    std::uint8_t* out = rgb.data() + stride * std::size_t(y);
    for (std::size_t x = 0; x < width; ++x) out[3 * x] = out[3 * x + 1] = out[3 * x + 2] = grey[x];
  }
  chafa_canvas_draw_all_pixels(canvas.get(), CHAFA_PIXEL_RGB8, rgb.data(), picture.width, picture.height, int(stride));
  // The fallback entry knows every sequence; the terminal was chosen already.
  TermInfo terms(chafa_term_db_get_fallback_info(chafa_term_db_get_default()));
  GString* printed = chafa_canvas_print(canvas.get(), terms.get());
  std::string all(printed->str, printed->len);
  g_string_free(printed, TRUE);
  if (kind != PictureKind::Symbols) return {all};
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < all.size();) {
    const std::size_t end = std::min(all.find('\n', start), all.size());
    lines.push_back(all.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

}  // namespace chartx
