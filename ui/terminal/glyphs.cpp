#include "ui/terminal/glyphs.h"

#include <cctype>
#include <string>

#include "ui/cp437.h"

namespace talvo::ui {

namespace {

// Stand-ins for codes 0-31, 127 and 128-255, sixteen codes a line.
constexpr std::string_view kLowStandIns =
    " oO****oooo*****"   // ☺ ☻ ♥ ♦ ♣ ♠ • ◘ ○ ◙ ♂ ♀ ♪ ♫ ☼
    "><|!PS-|^v><L-^v";  // ► ◄ ↕ ‼ ¶ § ▬ ↨ ↑ ↓ → ← ∟ ↔ ▲ ▼
constexpr char kHouseStandIn = '^';  // ⌂
constexpr std::string_view kHighStandIns =
    "CueaaaaceeeiiiAA"   // Ç ü é â ä à å ç ê ë è ï î ì Ä Å
    "EaAooouuyOUcLYPf"   // É æ Æ ô ö ò û ù ÿ Ö Ü ¢ £ ¥ ₧ ƒ
    "aiounNao?--//!<>"   // á í ó ú ñ Ñ ª º ¿ ⌐ ¬ ½ ¼ ¡ « »
    ".:#|++++++|+++++"   // ░ ▒ ▓ │ ┤ ╡ ╢ ╖ ╕ ╣ ║ ╗ ╝ ╜ ╛ ┐
    "++++-++++++++=++"   // └ ┴ ┬ ├ ─ ┼ ╞ ╟ ╚ ╔ ╩ ╦ ╠ ═ ╬ ╧
    "+++++++++++#####"   // ╨ ╤ ╥ ╙ ╘ ╒ ╓ ╫ ╪ ┘ ┌ █ ▄ ▌ ▐ ▀
    "aBGpSsutFOOd8fen"   // α ß Γ π Σ σ µ τ Φ Θ Ω δ ∞ φ ε ∩
    "=+><()/~o..vn2# ";  // ≡ ± ≥ ≤ ⌠ ⌡ ÷ ≈ ° ∙ · √ ⁿ ² ■ (no-break space)
static_assert(kLowStandIns.size() == 32 && kHighStandIns.size() == 128);

constexpr std::array<char, 256> MakeAsciiStandIns() {
  std::array<char, 256> table{};
  for (int code = 0; code < 256; ++code) {
    if (code < 32) table[code] = kLowStandIns[code];
    else if (code < 127) table[code] = char(code);
    else if (code == 127) table[code] = kHouseStandIn;
    else table[code] = kHighStandIns[code - 128];
  }
  return table;
}

// Backgrounds a monochrome terminal shows as reverse video: the light ones
// (green, cyan, brown, light grey).
constexpr std::array<bool, 8> kLightBackground = {false, false, true, true, false, false, true, true};

// The colour pairs a tier takes: 8 backgrounds by 16 or 8 foregrounds.
int ColourPairsUsed(ColourTier tier) {
  switch (tier) {
    case ColourTier::Sixteen: return 128;
    case ColourTier::EightWithBold: return 64;
    case ColourTier::Monochrome: break;
  }
  return 0;
}

}  // namespace

const std::array<char, 256> kAsciiStandIn = MakeAsciiStandIns();

const std::array<int, 16> kTerminalColourOfPc = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

GlyphTier GlyphTierForCodeset(std::string_view codeset) {
  std::string name;
  for (char c : codeset)
    if (c != '-' && c != '_') name += char(std::tolower(static_cast<unsigned char>(c)));
  return name == "utf8" ? GlyphTier::Unicode : GlyphTier::Ascii;
}

char32_t CellGlyph(uint8_t code, GlyphTier tier) {
  return tier == GlyphTier::Unicode ? cp437::kGlyph[code] : char32_t(kAsciiStandIn[code]);
}

ColourTier ColourTierFor(int colours, int colourPairs, bool noColour) {
  if (noColour || colours < 8 || colourPairs < ColourPairsUsed(ColourTier::EightWithBold))
    return ColourTier::Monochrome;
  if (colours >= 16 && colourPairs >= ColourPairsUsed(ColourTier::Sixteen)) return ColourTier::Sixteen;
  return ColourTier::EightWithBold;
}

CellStyle StyleOfAttribute(uint8_t attribute, ColourTier tier) {
  const int foreground = attribute & 0x0F;
  const int background = (attribute >> 4) & 0x07;
  const bool bright = foreground >= 8;
  CellStyle style;
  style.blink = (attribute & 0x80) != 0;
  switch (tier) {
    case ColourTier::Sixteen:
      style.foreground = kTerminalColourOfPc[foreground];
      style.background = kTerminalColourOfPc[background];
      break;
    case ColourTier::EightWithBold:
      style.foreground = kTerminalColourOfPc[foreground & 7];
      style.background = kTerminalColourOfPc[background];
      style.bold = bright;
      break;
    case ColourTier::Monochrome:
      style.bold = bright;
      style.reverse = kLightBackground[background];
      break;
  }
  return style;
}

}  // namespace talvo::ui
