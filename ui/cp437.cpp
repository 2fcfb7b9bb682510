/*
 * Converts between code page 437 bytes and UTF-8 through the kGlyph table, one character at a
 * time. Going out, a byte's glyph is encoded by AppendUtf8; coming in, a decoded character is
 * looked up by FromUnicode.
 */
#include "ui/cp437.h"

namespace talvo::cp437 {

namespace {
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    // Three bytes: U+2502, the single vertical line, becomes E2 94 82.
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}
}  // namespace

std::string GlyphUtf8(unsigned char code) {
  std::string out;
  AppendUtf8(out, kGlyph[code]);
  return out;
}

std::string ToUtf8(std::string_view cp437Text) {
  std::string out;
  out.reserve(cp437Text.size() * 2);
  // Without the cast, codes from 128 up would be negative indexes where char is signed.
  for (char ch : cp437Text) AppendUtf8(out, kGlyph[static_cast<unsigned char>(ch)]);
  return out;
}

std::string FromUtf8(std::string_view text) {
  std::string out;
  while (!text.empty()) {
    const utf8::Decoded d = utf8::DecodeFront(text);
    // Malformed input and control characters such as a line feed also end up as '?'.
    const int code = d.status == utf8::Status::Ok ? FromUnicode(d.code) : -1;
    out += code < 0 ? '?' : static_cast<char>(code);
    text.remove_prefix(d.length);
  }
  return out;
}

}  // namespace talvo::cp437
