// The one picture type: 8 bits a sample, rows top down, 0 dark and 255
// light. A picture has one channel (grey, what every chart and fax is
// today) or three (red, green, blue, each pixel's samples together), so a
// colour fax mode or a colour chart is a new producer, not a new type.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace image {

inline constexpr int kGrey = 1;  // channels of a grey picture
inline constexpr int kRgb = 3;   // of a colour one

struct GreyImage {
  int width = 0, height = 0;
  int channels = kGrey;
  std::vector<std::uint8_t> pixels;  // width * channels samples a row, row after row

  GreyImage() = default;
  GreyImage(int w, int h, std::uint8_t fill = 255, int channelCount = kGrey)
      : width(w), height(h), channels(channelCount),
        pixels(std::size_t(w > 0 ? w : 0) * std::size_t(h > 0 ? h : 0) * std::size_t(channelCount), fill) {}

  std::size_t RowSamples() const { return std::size_t(width) * std::size_t(channels); }
  // Sample `c` of pixel (x, y); a grey picture's only one by default.
  std::uint8_t At(int x, int y, int c = 0) const { return pixels[Index(x, y, c)]; }
  std::uint8_t& At(int x, int y, int c = 0) { return pixels[Index(x, y, c)]; }
  const std::uint8_t* Row(int y) const { return pixels.data() + std::size_t(y) * RowSamples(); }

  // A row of RowSamples() samples added at the bottom (the decoder's rows
  // arrive one by one).
  void AppendRow(std::span<const std::uint8_t> row) {
    pixels.insert(pixels.end(), row.begin(), row.end());
    ++height;
  }

 private:
  std::size_t Index(int x, int y, int c) const {
    return (std::size_t(y) * std::size_t(width) + std::size_t(x)) * std::size_t(channels) + std::size_t(c);
  }
};

}  // namespace image
