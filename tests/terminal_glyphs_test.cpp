/*
 * Checks the tables and choices that turn a PC video cell into something a terminal can show. A
 * codeset name picks the glyph tier and the terminal's colour abilities pick the colour tier; each
 * tier then maps a character code to a glyph or an attribute byte to a style. The functions are
 * called with plain values, so no terminal is needed.
 */
#include "ui/terminal/glyphs.h"

#include <gtest/gtest.h>

#include <utility>

#include "ui/cp437.h"

namespace talvo::ui {
namespace {

// Takes the first byte only, so the text must not be empty. A _cp literal holds one byte for each
// character.
uint8_t Code(std::string_view cp437Text) { return uint8_t(cp437Text[0]); }

TEST(TerminalGlyphs, UnicodeTierShowsEveryCodeAsItsGlyphAndNeverAControlCharacter) {
  // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would not end.
  for (int code = 0; code < 256; ++code) {
    const char32_t glyph = CellGlyph(uint8_t(code), GlyphTier::Unicode);
    EXPECT_EQ(glyph, cp437::kGlyph[code]) << code;
    // The ranges are the control characters below blank, then DEL and the block up to 0x9F. A
    // terminal would act on these instead of drawing them.
    EXPECT_FALSE(glyph < 0x20 || (glyph >= 0x7F && glyph < 0xA0)) << "code " << code << " is sent raw";
  }
  EXPECT_EQ(CellGlyph(Code("►"_cp), GlyphTier::Unicode), U'►');
  EXPECT_EQ(CellGlyph(Code("╬"_cp), GlyphTier::Unicode), U'╬');
}

TEST(TerminalGlyphs, AsciiTierKeepsAsciiAndStandsInForTheRest) {
  for (int code = 0; code < 256; ++code) {
    const char32_t glyph = CellGlyph(uint8_t(code), GlyphTier::Ascii);
    EXPECT_TRUE(glyph >= 0x20 && glyph < 0x7F) << "code " << code;
    if (code >= 0x20 && code < 0x7F) {
      EXPECT_EQ(glyph, char32_t(code));
    }
  }
  // Every frame piece is one of + - | =.
  for (int code = 0xB3; code <= 0xDA; ++code)
    EXPECT_NE(std::string_view("+-|=").find(kAsciiStandIn[code]), std::string_view::npos) << code;
  // The NUL case gives its length, since a view made from the bare literal would be empty and Code
  // would have no byte to read.
  const std::pair<std::string_view, char> cases[] = {
      {"╔"_cp, '+'}, {"═"_cp, '='}, {"║"_cp, '|'}, {"─"_cp, '-'}, {"│"_cp, '|'}, {"┼"_cp, '+'},
      {"╝"_cp, '+'}, {"►"_cp, '>'}, {"◄"_cp, '<'}, {"▲"_cp, '^'}, {"▼"_cp, 'v'}, {"↑"_cp, '^'},
      {"↓"_cp, 'v'}, {"→"_cp, '>'}, {"←"_cp, '<'}, {"ö"_cp, 'o'}, {"Ä"_cp, 'A'}, {"é"_cp, 'e'},
      {"█"_cp, '#'}, {"°"_cp, 'o'}, {"±"_cp, '+'}, {"\xff", ' '}, {std::string_view("\0", 1), ' '},
  };
  for (auto [code, standIn] : cases) EXPECT_EQ(CellGlyph(Code(code), GlyphTier::Ascii), char32_t(standIn)) << int(Code(code));
}

TEST(TerminalGlyphs, OnlyAUtf8CodesetGetsTheUnicodeTier) {
  EXPECT_EQ(GlyphTierForCodeset("UTF-8"), GlyphTier::Unicode);
  EXPECT_EQ(GlyphTierForCodeset("utf8"), GlyphTier::Unicode);
  // This is the name the C library on Linux reports for the plain C locale.
  EXPECT_EQ(GlyphTierForCodeset("ANSI_X3.4-1968"), GlyphTier::Ascii);
  EXPECT_EQ(GlyphTierForCodeset("ISO-8859-1"), GlyphTier::Ascii);
  EXPECT_EQ(GlyphTierForCodeset(""), GlyphTier::Ascii);
}

TEST(TerminalColours, TierFollowsWhatTheTerminalCanDo) {
  // Eight foregrounds on eight backgrounds need 64 pairs, so 32 pairs fall back to monochrome even
  // with 8 colours. With 16 colours, 64 pairs are too few for the sixteen-colour tier and 256 are
  // enough. The no-colour flag overrides both numbers, and -1 counts as no ability.
  const struct {
    int colours, pairs;
    bool noColour;
    ColourTier tier;
  } cases[] = {
      {256, 65536, false, ColourTier::Sixteen},      {16, 256, false, ColourTier::Sixteen},
      {16, 64, false, ColourTier::EightWithBold},    {8, 64, false, ColourTier::EightWithBold},
      {256, 65536, true, ColourTier::Monochrome},    {8, 64, true, ColourTier::Monochrome},
      {0, -1, false, ColourTier::Monochrome},        {-1, -1, false, ColourTier::Monochrome},
      {8, 32, false, ColourTier::Monochrome},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ColourTierFor(c.colours, c.pairs, c.noColour), c.tier) << c.colours << " " << c.pairs << " " << c.noColour;
}

TEST(TerminalColours, PcPaletteOrderBecomesTheTerminalsOrder) {
  // PC: 1 blue, 3 cyan, 4 red, 6 brown; the terminal: 4 blue, 6 cyan, 1 red, 3 yellow.
  EXPECT_EQ(kTerminalColourOfPc, (std::array<int, 16>{0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15}));
}

CellStyle Style(int foreground, int background, bool bold = false, bool blink = false, bool reverse = false) {
  // The order must match the fields of CellStyle, as the values are assigned by position.
  return {foreground, background, bold, blink, reverse};
}

TEST(TerminalColours, AttributesOnEachTier) {
  // The low four bits are the foreground, bits 4 to 6 the background and bit 7 blink. 0x1E is 14
  // on 1: with sixteen colours that is 11 on 4, with eight it is colour 6 made bold, so 3 on 4. In
  // monochrome both colours are -1, and only bold, blink and reverse carry the attribute.
  const struct {
    uint8_t attribute;
    ColourTier tier;
    CellStyle style;
  } cases[] = {
      {0x07, ColourTier::Sixteen, Style(7, 0)},
      {0x0F, ColourTier::Sixteen, Style(15, 0)},  // bright white is colour 15, not bold
      {0x70, ColourTier::Sixteen, Style(0, 7)},
      {0x78, ColourTier::Sixteen, Style(8, 7)},
      {0x7F, ColourTier::Sixteen, Style(15, 7)},
      {0xF0, ColourTier::Sixteen, Style(0, 7, false, true)},
      {0xFF, ColourTier::Sixteen, Style(15, 7, false, true)},
      {0x1E, ColourTier::Sixteen, Style(11, 4)},  // yellow on blue
      {0x4C, ColourTier::Sixteen, Style(9, 1)},   // light red on red
      {0x36, ColourTier::Sixteen, Style(3, 6)},   // brown on cyan
      {0x0F, ColourTier::EightWithBold, Style(7, 0, true)},
      {0x07, ColourTier::EightWithBold, Style(7, 0)},
      {0x78, ColourTier::EightWithBold, Style(0, 7, true)},
      {0x1E, ColourTier::EightWithBold, Style(3, 4, true)},
      {0xF0, ColourTier::EightWithBold, Style(0, 7, false, true)},
      {0x07, ColourTier::Monochrome, Style(-1, -1)},
      {0x0F, ColourTier::Monochrome, Style(-1, -1, true)},
      {0x1F, ColourTier::Monochrome, Style(-1, -1, true)},  // blue is dark: no reverse
      {0x70, ColourTier::Monochrome, Style(-1, -1, false, false, true)},
      {0x7F, ColourTier::Monochrome, Style(-1, -1, true, false, true)},
      {0x30, ColourTier::Monochrome, Style(-1, -1, false, false, true)},
      {0x40, ColourTier::Monochrome, Style(-1, -1)},
      {0xF0, ColourTier::Monochrome, Style(-1, -1, false, true, true)},
  };
  // The cast prints the attribute as a number; a uint8_t would print as a character.
  for (const auto& c : cases) EXPECT_EQ(StyleOfAttribute(c.attribute, c.tier), c.style) << int(c.attribute);
}

}  // namespace
}  // namespace talvo::ui
