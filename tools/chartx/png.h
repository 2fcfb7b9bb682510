// The chart as a PNG file: one bit a pixel, black 0, white 1, in stored
// (uncompressed) deflate blocks, so no compression library is needed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "bitmap.h"

namespace chartx {

std::uint32_t Crc32(std::string_view bytes);
std::uint32_t Adler32(std::string_view bytes);
std::string EncodePng(const Bitmap& bitmap);

}  // namespace chartx
