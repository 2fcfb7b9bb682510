// The screen's palette: every attribute the program writes, named by its role
// on the screen.  A role's byte is what lands in the emulated video memory, so
// two roles may share a byte; change a role here and every screen showing it
// follows.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace talvo::ui {

// The sixteen colours of the PC text screen.
enum class Colour : uint8_t {
  Black = 0,
  Blue = 1,
  Green = 2,
  Cyan = 3,
  Red = 4,
  Magenta = 5,
  Brown = 6,
  LightGrey = 7,
  DarkGrey = 8,
  LightBlue = 9,
  LightGreen = 10,
  LightCyan = 11,
  LightRed = 12,
  LightMagenta = 13,
  Yellow = 14,
  White = 15,
};

enum class Blink : bool { Off = false, On = true };

// The attribute byte: blink in bit 7, the background's low three bits above
// the foreground's four.
constexpr uint8_t CellAttribute(Colour foreground, Colour background, Blink blink = Blink::Off) {
  return uint8_t((blink == Blink::On ? 0x80 : 0) | (uint8_t(background) & 7) << 4 | (uint8_t(foreground) & 15));
}

enum class Attr : uint8_t {
  // Text on the light grey ground of the screens.
  Text,       // ordinary text and the blanks that clear it
  Key,        // a key's name in a hint line or a dialog: <Enter>, <F1>, ↑
  Label,      // a heading or field label inside a panel, the banner's text
  Target,     // the screen a key leads to in a hint line: "Main Menu", "EXIT"
  Message,    // the text of a dialog or a notice, in dark grey
  MessageTarget,  // where a dialog's key leads, set off from its dark grey text
  Prompt,     // "Press any key to continue" standing alone in a window
  // White on black.
  Title,      // the title of a screen or of the program
  Highlight,  // the chosen station in a list
  // Blinking.
  Busy,       // the word that says the program is at work: ONE MOMENT, PRINTING
  Alert,      // the word a dialog wants read first
  // Window grounds (OpenWindow's attribute: frame and inside).
  Screen,       // the base window every screen stands on, the key-hint bars
  Panel,        // framed panels and pop-up windows with a white frame
  Notice,       // a short notice over a screen: TOP/END Listing, a listing's title
  Dialog,       // a window that waits for an answer: printer ready, printer fault
  Explanation,  // the sample map's explanation
  // The pop-up menus.
  Menu,       // the entries (the highlight swaps their colours)
  MenuTitle,  // the menu's title
  MenuShadow,
  // Shadows of windows.
  Shadow,            // a solid shadow's blanks
  SeeThroughShadow,  // a shadow that leaves the characters under it readable
  Count,
};

struct PaletteEntry {
  Attr role;
  uint8_t byte;
};

namespace palette_colours {
using enum Colour;
inline constexpr uint8_t kBlackOnGrey = CellAttribute(Black, LightGrey);
inline constexpr uint8_t kWhiteOnGrey = CellAttribute(White, LightGrey);
inline constexpr uint8_t kDarkGreyOnGrey = CellAttribute(DarkGrey, LightGrey);
inline constexpr uint8_t kWhiteOnBlack = CellAttribute(White, Black);
inline constexpr uint8_t kBlinkingBlackOnGrey = CellAttribute(Black, LightGrey, Blink::On);
}  // namespace palette_colours

inline constexpr std::array<PaletteEntry, std::size_t(Attr::Count)> kPalette = [] {
  using namespace palette_colours;
  using enum Colour;
  return std::array<PaletteEntry, std::size_t(Attr::Count)>{{
      {Attr::Text, kBlackOnGrey},
      {Attr::Key, kWhiteOnGrey},
      {Attr::Label, kWhiteOnGrey},
      {Attr::Target, kDarkGreyOnGrey},
      {Attr::Message, kDarkGreyOnGrey},
      {Attr::MessageTarget, kBlackOnGrey},
      {Attr::Prompt, kWhiteOnGrey},
      {Attr::Title, kWhiteOnBlack},
      {Attr::Highlight, kWhiteOnBlack},
      {Attr::Busy, kBlinkingBlackOnGrey},
      {Attr::Alert, kBlinkingBlackOnGrey},
      {Attr::Screen, kDarkGreyOnGrey},
      {Attr::Panel, kWhiteOnGrey},
      {Attr::Notice, kDarkGreyOnGrey},
      {Attr::Dialog, kDarkGreyOnGrey},
      {Attr::Explanation, kBlackOnGrey},
      {Attr::Menu, kWhiteOnBlack},
      {Attr::MenuTitle, kWhiteOnGrey},
      {Attr::MenuShadow, CellAttribute(Black, Black)},
      {Attr::Shadow, CellAttribute(LightGrey, Black)},
      {Attr::SeeThroughShadow, CellAttribute(DarkGrey, Black)},
  }};
}();

constexpr bool EveryRoleInItsRow() {
  for (std::size_t i = 0; i < kPalette.size(); ++i)
    if (kPalette[i].role != Attr(i)) return false;
  return true;
}
static_assert(EveryRoleInItsRow(), "kPalette lists the roles in Attr's order, each once");

constexpr uint8_t AttrByte(Attr role) { return kPalette[std::size_t(role)].byte; }

constexpr Colour Foreground(Attr role) { return Colour(AttrByte(role) & 15); }
constexpr Colour Background(Attr role) { return Colour((AttrByte(role) >> 4) & 7); }

}  // namespace talvo::ui
