// A greyscale picture, 8 bits a pixel, rows top down: 0 is black, 255 white.
// The form every PNG is read into and the one written out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace image {

struct GreyImage {
  int width = 0, height = 0;
  std::vector<std::uint8_t> pixels;  // width * height, row after row

  GreyImage() = default;
  GreyImage(int w, int h, std::uint8_t fill = 255)
      : width(w), height(h), pixels(std::size_t(w > 0 ? w : 0) * std::size_t(h > 0 ? h : 0), fill) {}

  std::uint8_t At(int x, int y) const { return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
  std::uint8_t& At(int x, int y) { return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
  const std::uint8_t* Row(int y) const { return pixels.data() + std::size_t(y) * std::size_t(width); }
};

}  // namespace image
