// The one UTF-8 decoder, for the terminal's keys, texts from outside and the
// code page 437 literals alike.  It is strict: no overlong forms, no
// surrogates, nothing past U+10FFFF.
#pragma once

#include <cstddef>
#include <string_view>

namespace talvo::utf8 {

enum class Status { Ok, Invalid, Truncated };

struct Decoded {
  Status status;
  // Bytes taken: the character's; of a broken sequence, those before the byte
  // that breaks it (at least one), which then starts afresh; of a sequence
  // the bytes end in, all of them.
  std::size_t length;
  char32_t code;  // the character, when Ok
};

// The character at the front of bytes, which must not be empty.
constexpr Decoded DecodeFront(std::string_view bytes) {
  const unsigned char lead = static_cast<unsigned char>(bytes[0]);
  if (lead < 0x80) return {Status::Ok, 1, lead};
  std::size_t length = 0;
  char32_t c = 0;
  unsigned char low = 0x80, high = 0xBF;  // the second byte's range
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    c = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    c = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;   // overlong
    if (lead == 0xED) high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    c = lead & 0x07;
    if (lead == 0xF0) low = 0x90;   // overlong
    if (lead == 0xF4) high = 0x8F;  // beyond U+10FFFF
  } else {
    return {Status::Invalid, 1, 0};  // a stray continuation byte, C0, C1, F5-FF
  }
  for (std::size_t k = 1; k < length; ++k) {
    if (k == bytes.size()) return {Status::Truncated, k, 0};
    const unsigned char b = static_cast<unsigned char>(bytes[k]);
    const bool fits = k == 1 ? b >= low && b <= high : b >= 0x80 && b <= 0xBF;
    if (!fits) return {Status::Invalid, k, 0};
    c = (c << 6) | (b & 0x3F);
  }
  return {Status::Ok, length, c};
}

}  // namespace talvo::utf8
