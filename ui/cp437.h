// Code page 437: the character set of every text the program shows or prints.
// Source literals stay readable UTF-8 and become code page 437 bytes at compile
// time through the _cp suffix:  PutText(p, 3, 20, "◄ MAIN MENU ►"_cp, 15).
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "ui/utf8.h"

namespace talvo::cp437 {

// Unicode glyph of each code, as the PC's text mode draws it: codes 0x00-0x1F
// and 0x7F are pictures (☺ ► ▲ ⌂ …), never control characters.
inline constexpr std::array<char32_t, 256> kGlyph = {
    U' ',    U'☺', U'☻', U'♥', U'♦', U'♣', U'♠', U'•', U'◘', U'○', U'◙', U'♂', U'♀', U'♪', U'♫', U'☼',
    U'►',    U'◄', U'↕', U'‼', U'¶', U'§', U'▬', U'↨', U'↑', U'↓', U'→', U'←', U'∟', U'↔', U'▲', U'▼',
    U' ',    U'!', U'"', U'#', U'$', U'%', U'&', U'\'', U'(', U')', U'*', U'+', U',', U'-', U'.', U'/',
    U'0',    U'1', U'2', U'3', U'4', U'5', U'6', U'7', U'8', U'9', U':', U';', U'<', U'=', U'>', U'?',
    U'@',    U'A', U'B', U'C', U'D', U'E', U'F', U'G', U'H', U'I', U'J', U'K', U'L', U'M', U'N', U'O',
    U'P',    U'Q', U'R', U'S', U'T', U'U', U'V', U'W', U'X', U'Y', U'Z', U'[', U'\\', U']', U'^', U'_',
    U'`',    U'a', U'b', U'c', U'd', U'e', U'f', U'g', U'h', U'i', U'j', U'k', U'l', U'm', U'n', U'o',
    U'p',    U'q', U'r', U's', U't', U'u', U'v', U'w', U'x', U'y', U'z', U'{', U'|', U'}', U'~', U'⌂',
    U'Ç',    U'ü', U'é', U'â', U'ä', U'à', U'å', U'ç', U'ê', U'ë', U'è', U'ï', U'î', U'ì', U'Ä', U'Å',
    U'É',    U'æ', U'Æ', U'ô', U'ö', U'ò', U'û', U'ù', U'ÿ', U'Ö', U'Ü', U'¢', U'£', U'¥', U'₧', U'ƒ',
    U'á',    U'í', U'ó', U'ú', U'ñ', U'Ñ', U'ª', U'º', U'¿', U'⌐', U'¬', U'½', U'¼', U'¡', U'«', U'»',
    U'░',    U'▒', U'▓', U'│', U'┤', U'╡', U'╢', U'╖', U'╕', U'╣', U'║', U'╗', U'╝', U'╜', U'╛', U'┐',
    U'└',    U'┴', U'┬', U'├', U'─', U'┼', U'╞', U'╟', U'╚', U'╔', U'╩', U'╦', U'╠', U'═', U'╬', U'╧',
    U'╨',    U'╤', U'╥', U'╙', U'╘', U'╒', U'╓', U'╫', U'╪', U'┘', U'┌', U'█', U'▄', U'▌', U'▐', U'▀',
    U'α',    U'ß', U'Γ', U'π', U'Σ', U'σ', U'µ', U'τ', U'Φ', U'Θ', U'Ω', U'δ', U'∞', U'φ', U'ε', U'∩',
    U'≡',    U'±', U'≥', U'≤', U'⌠', U'⌡', U'÷', U'≈', U'°', U'∙', U'·', U'√', U'ⁿ', U'²', U'■', U'\u00A0',
};

// The code of a Unicode character, or -1 when code page 437 has none.
// Code 0 and code 255 also look blank; a blank maps to 32.
constexpr int FromUnicode(char32_t c) {
  if (c >= 0x20 && c < 0x7F) return static_cast<int>(c);
  for (int code = 1; code < 256; ++code)
    if (kGlyph[code] == c) return code;
  return -1;
}

// UTF-8 encoding of one code's glyph.
std::string GlyphUtf8(unsigned char code);

// A whole code page 437 text as UTF-8 (for tests, messages and diffs).
std::string ToUtf8(std::string_view cp437Text);

// A UTF-8 text as code page 437; characters it lacks become '?'.
std::string FromUtf8(std::string_view utf8);

template <std::size_t N>
struct Utf8Literal {
  char bytes[N]{};
  constexpr Utf8Literal(const char (&s)[N]) {
    for (std::size_t i = 0; i < N; ++i) bytes[i] = s[i];
  }
};

// A converted literal: at most as many bytes as its UTF-8 source.
template <std::size_t N>
struct Text {
  char bytes[N]{};
  std::size_t size = 0;
  constexpr std::string_view view() const { return {bytes, size}; }
};

template <Utf8Literal S>
consteval auto Convert() {
  Text<sizeof(S.bytes)> out;
  constexpr std::size_t n = sizeof(S.bytes) - 1;  // without the terminating NUL
  std::size_t i = 0;
  while (i < n) {
    const utf8::Decoded d = utf8::DecodeFront(std::string_view(S.bytes + i, n - i));
    if (d.status == utf8::Status::Truncated) throw "truncated UTF-8 in a code page 437 literal";
    if (d.status != utf8::Status::Ok) throw "invalid UTF-8 in a code page 437 literal";
    const char32_t c = d.code;
    i += d.length;
    int code = c < 0x80 ? static_cast<int>(c) : FromUnicode(c);
    if (code < 0) throw "character not in code page 437";
    out.bytes[out.size++] = static_cast<char>(code);
  }
  return out;
}

}  // namespace talvo::cp437

namespace talvo::cp437 {
template <Utf8Literal S>
inline constexpr auto kConverted = Convert<S>();
}  // namespace talvo::cp437

namespace talvo {
// "◄ MAIN MENU ►"_cp is a view of the 13 code page 437 bytes 17 … 16, with
// static lifetime.
template <cp437::Utf8Literal S>
consteval std::string_view operator""_cp() {
  return cp437::kConverted<S>.view();
}
}  // namespace talvo
