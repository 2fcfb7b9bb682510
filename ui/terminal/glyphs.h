// How a screen cell looks on a terminal: its code page 437 code as a glyph and
// its attribute byte as colours, each in tiers chosen by what the terminal can
// do.  Pure tables, so tests check them without a terminal.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace talvo::ui {

enum class GlyphTier {
  Unicode,  // every code as its own glyph, sent as UTF-8
  Ascii,    // ASCII stand-ins where ASCII lacks the glyph
};

// UTF-8 under a UTF-8 locale, ASCII stand-ins under any other.
GlyphTier GlyphTierForCodeset(std::string_view codeset);

// What each code shows as where only ASCII can be sent: itself for ASCII,
// + - | = for frames, < > ^ v for arrows and triangles, the base letter for an
// accented one, a look-alike for the rest.
extern const std::array<char, 256> kAsciiStandIn;

// The character a cell with this code shows.
char32_t CellGlyph(uint8_t code, GlyphTier tier);

enum class ColourTier {
  Sixteen,        // 16 foregrounds, the bright ones the terminal's colours 8-15
  EightWithBold,  // 8 colours; a bright foreground is bold
  Monochrome,     // no colours (or NO_COLOR): light backgrounds are reverse video
};

// The tier a terminal of these terminfo colours and pairs takes, as a curses
// screen would pick it: a tier needs a colour pair for each of its
// combinations of foreground and background.
ColourTier ColourTierFor(int colours, int colourPairs, bool noColour);

// The terminal's colour numbers (ANSI order: 0 black, 1 red, 2 green,
// 3 yellow, 4 blue, 5 magenta, 6 cyan, 7 white, 8-15 the bright ones) of the
// PC's 16 colours (0 black, 1 blue, 2 green, 3 cyan, 4 red, 5 magenta,
// 6 brown, 7 light grey, 8-15 the bright ones).
extern const std::array<int, 16> kTerminalColourOfPc;

struct CellStyle {
  int foreground = -1;  // terminal colour number; -1 on a monochrome terminal
  int background = -1;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
  bool operator==(const CellStyle&) const = default;
};

// Attribute bits 0-3 foreground, 4-6 background, 7 blink.
CellStyle StyleOfAttribute(uint8_t attribute, ColourTier tier);

}  // namespace talvo::ui
