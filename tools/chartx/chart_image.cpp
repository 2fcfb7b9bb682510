#include "chart_image.h"

#include <algorithm>
#include <cctype>

namespace chartx {

namespace {

// Netpbm headers: whitespace-separated numbers, '#' comments to the line end.
struct HeaderReader {
  const std::string& bytes;
  std::size_t pos = 2;
  std::optional<long> Number() {
    for (;;) {
      while (pos < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[pos]))) ++pos;
      if (pos < bytes.size() && bytes[pos] == '#') {
        while (pos < bytes.size() && bytes[pos] != '\n') ++pos;
        continue;
      }
      break;
    }
    if (pos >= bytes.size() || !std::isdigit(static_cast<unsigned char>(bytes[pos]))) return std::nullopt;
    long value = 0;
    while (pos < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[pos])) && value < 1000000)
      value = value * 10 + (bytes[pos++] - '0');
    return value;
  }
};

}  // namespace

std::optional<ChartImage> ParseNetpbm(const std::string& bytes, std::string& error) {
  if (bytes.size() < 2 || bytes[0] != 'P' || std::string("1245").find(bytes[1]) == std::string::npos) {
    error = "not a PBM or PGM image";
    return std::nullopt;
  }
  const char kind = bytes[1];
  const bool bitmap = kind == '1' || kind == '4';
  HeaderReader header{bytes};
  auto width = header.Number(), height = header.Number();
  std::optional<long> maxGrey = bitmap ? std::optional<long>(1) : header.Number();
  if (!width || !height || !maxGrey || *width < 1 || *height < 1 || *width > 20000 || *height > 20000 ||
      *maxGrey < 1 || *maxGrey > 255) {
    error = "damaged or unsupported image header";
    return std::nullopt;
  }
  ChartImage image;
  image.width = int(*width);
  image.height = int(*height);
  image.black.reserve(std::size_t(image.width) * image.height);
  const std::size_t pixels = std::size_t(image.width) * image.height;

  if (kind == '1' || kind == '2') {  // plain: numbers
    while (image.black.size() < pixels) {
      std::optional<long> v;
      if (kind == '1') {  // bits may stand without blanks between them
        while (header.pos < bytes.size() && !std::isdigit(static_cast<unsigned char>(bytes[header.pos]))) ++header.pos;
        if (header.pos < bytes.size()) v = bytes[header.pos++] - '0';
      } else {
        v = header.Number();
      }
      if (!v) break;
      image.black.push_back(kind == '1' ? *v != 0 : *v * 2 < *maxGrey);
    }
  } else {  // raw: one whitespace byte, then the samples
    std::size_t pos = header.pos + 1;
    if (kind == '4') {
      const std::size_t rowBytes = (std::size_t(image.width) + 7) / 8;
      for (int y = 0; y < image.height && pos + rowBytes <= bytes.size(); ++y, pos += rowBytes)
        for (int x = 0; x < image.width; ++x)
          image.black.push_back((static_cast<unsigned char>(bytes[pos + x / 8]) >> (7 - x % 8)) & 1);
    } else {
      for (; image.black.size() < pixels && pos < bytes.size(); ++pos)
        image.black.push_back(static_cast<unsigned char>(bytes[pos]) * 2 < *maxGrey);
    }
  }
  if (image.black.size() < pixels) {
    error = "the image data ends early";
    return std::nullopt;
  }
  return image;
}

std::vector<std::string> RenderHalfBlocks(const ChartImage& image, int columns, int rows) {
  // One cell is one pixel wide and two high; a cell of a text screen is about
  // twice as high as wide, so that keeps the chart's proportions.
  const double scale = std::max({1.0, double(image.width) / columns, double(image.height) / (2.0 * rows)});
  const int cellsWide = std::max(1, int(image.width / scale));
  const int cellsHigh = std::max(1, int(image.height / (2 * scale)));
  // A screen pixel is black when any image pixel it covers is: thin lines stay.
  auto black = [&](int sx, int sy) {
    const int x0 = int(sx * scale), x1 = std::max(x0 + 1, int((sx + 1) * scale));
    const int y0 = int(sy * scale), y1 = std::max(y0 + 1, int((sy + 1) * scale));
    for (int y = y0; y < std::min(y1, image.height); ++y)
      for (int x = x0; x < std::min(x1, image.width); ++x)
        if (image.Black(x, y)) return true;
    return false;
  };
  std::vector<std::string> lines;
  for (int cy = 0; cy < cellsHigh; ++cy) {
    std::string line;
    for (int cx = 0; cx < cellsWide; ++cx) {
      const bool top = black(cx, 2 * cy), bottom = black(cx, 2 * cy + 1);
      // Black ink on white paper: the blocks are drawn in black on a white ground.
      line += top && bottom ? "█" : top ? "▀" : bottom ? "▄" : " ";
    }
    lines.push_back(line);
  }
  return lines;
}

}  // namespace chartx
