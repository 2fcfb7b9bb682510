/*
 * Walks the text one decoded piece at a time, copying printable characters and escaping the rest.
 * A backslash already in the text is copied unchanged, so the result cannot be reliably turned
 * back.
 */
#include "ui/shown_text.h"

#include <cstdio>

#include "ui/utf8.h"

namespace talvo {

namespace {

std::string Hex(const char* format, unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

}  // namespace

std::string ShownText(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  while (!text.empty()) {
    const utf8::Decoded d = utf8::DecodeFront(text);
    if (d.status != utf8::Status::Ok) {
      // Without the cast, a byte such as 0xFF would be sign-extended where char is signed.
      for (std::size_t i = 0; i < d.length; ++i) shown += Hex("\\x%02x", static_cast<unsigned char>(text[i]));
    } else if (d.code >= 0x80 && d.code < 0xA0) {
      shown += Hex("\\u%04x", unsigned(d.code));
    } else if (d.code < 0x20 || d.code == 0x7F) {
      switch (d.code) {
        case 0: shown += "\\0"; break;
        case '\t': shown += "\\t"; break;
        case '\n': shown += "\\n"; break;
        case '\r': shown += "\\r"; break;
        case 0x1B: shown += "\\e"; break;
        default: shown += Hex("\\x%02x", unsigned(d.code));
      }
    } else {
      shown.append(text.substr(0, d.length));
    }
    text.remove_prefix(d.length);
  }
  return shown;
}

}  // namespace talvo
