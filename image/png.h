// PNG files through libpng: any PNG read as 8-bit greyscale (or, on
// request, as colour where the file has colour), grey and colour PNGs
// written. Errors come back as text that names the file.
#pragma once

#include <string>
#include <string_view>

#include "image/grey_image.h"

namespace image {

enum class PngDepth {
  Grey8,    // 8 bits a sample, as the picture holds them (grey or colour)
  Bilevel,  // 1 bit a pixel: below 128 black, else white (a chart drawn in ink only; grey pictures only)
};

// What a PNG is read into.
enum class PngChannels {
  Grey,      // one channel whatever the file holds
  AsStored,  // three where the file has colour, else one
};

// The PNG file's bytes; false with `error` set when the picture cannot be
// encoded (an empty one, one larger than PNG allows, a colour one asked to
// be bilevel).
bool EncodePng(const GreyImage& picture, std::string& bytes, std::string& error, PngDepth depth = PngDepth::Grey8);

// Writes the picture to `path` (replaced); the error names the file.
bool WritePng(const std::string& path, const GreyImage& picture, std::string& error,
              PngDepth depth = PngDepth::Grey8);

// Any PNG as greyscale: colour converted to its luminance, transparency laid
// on white paper, 16-bit samples reduced to 8, palettes and low bit depths
// expanded; with PngChannels::AsStored colour stays colour. `name` is what the error calls the file, e.g. "chart.png: not a
// PNG file". Pictures of more than kMaxPixels pixels are refused, and files
// of more than kMaxFileBytes (a chart's PNG is a few megabytes) before they
// are read.
inline constexpr long long kMaxPixels = 1LL << 26;
inline constexpr long long kMaxFileBytes = 1LL << 28;
bool DecodePng(std::string_view bytes, std::string_view name, GreyImage& picture, std::string& error,
               PngChannels channels = PngChannels::Grey);
bool ReadPng(const std::string& path, GreyImage& picture, std::string& error,
             PngChannels channels = PngChannels::Grey);

}  // namespace image
