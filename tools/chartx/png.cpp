#include "png.h"

#include <algorithm>
#include <array>

namespace chartx {

namespace {

std::array<std::uint32_t, 256> CrcTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

void PutBig32(std::string& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out += char((v >> shift) & 0xFF);
}

void PutChunk(std::string& out, std::string_view type, std::string_view data) {
  PutBig32(out, std::uint32_t(data.size()));
  std::string typed(type);
  typed += data;
  out += typed;
  PutBig32(out, Crc32(typed));
}

}  // namespace

std::uint32_t Crc32(std::string_view bytes) {
  static const std::array<std::uint32_t, 256> table = CrcTable();
  std::uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : bytes) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

std::uint32_t Adler32(std::string_view bytes) {
  std::uint32_t a = 1, b = 0;
  for (unsigned char byte : bytes) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  return (b << 16) | a;
}

std::string EncodePng(const Bitmap& bitmap) {
  // The scanlines: a filter byte (none), then the pixels eight to a byte.
  std::string raw;
  const int rowBytes = (bitmap.Width() + 7) / 8;
  for (int y = 0; y < bitmap.Height(); ++y) {
    raw += '\0';
    for (int b = 0; b < rowBytes; ++b) {
      unsigned char byte = 0;
      for (int bit = 0; bit < 8; ++bit) {
        const int x = b * 8 + bit;
        // White is 1; the padding bits after the last pixel stay 0.
        if (x < bitmap.Width() && !bitmap.Black(x, y)) byte |= 0x80 >> bit;
      }
      raw += char(byte);
    }
  }

  // zlib: a header without a preset dictionary, stored blocks of at most
  // 65535 bytes, the Adler-32 of the scanlines.
  std::string zlib = "\x78\x01";
  std::size_t done = 0;
  do {
    const std::size_t length = std::min<std::size_t>(raw.size() - done, 65535);
    const bool last = done + length == raw.size();
    zlib += char(last ? 1 : 0);
    zlib += char(length & 0xFF);
    zlib += char(length >> 8);
    zlib += char(~length & 0xFF);
    zlib += char((~length >> 8) & 0xFF);
    zlib.append(raw, done, length);
    done += length;
  } while (done < raw.size());
  PutBig32(zlib, Adler32(raw));

  std::string header;
  PutBig32(header, std::uint32_t(bitmap.Width()));
  PutBig32(header, std::uint32_t(bitmap.Height()));
  header += std::string("\x01\x00\x00\x00\x00", 5);  // 1 bit, greyscale, deflate, adaptive filters, no interlace

  std::string png = "\x89PNG\r\n\x1a\n";
  PutChunk(png, "IHDR", header);
  PutChunk(png, "IDAT", zlib);
  PutChunk(png, "IEND", "");
  return png;
}

}  // namespace chartx
