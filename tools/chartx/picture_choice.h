// Which kind of picture the terminal shows: what it answered to the queries
// chartx sends, what its environment says, and what the user asked for.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace chartx {

enum class PictureKind {
  Sixel,    // DEC sixel graphics
  Kitty,    // the kitty graphics protocol
  Iterm,    // iTerm2's inline images
  Symbols,  // character art in block and line symbols, by libchafa
  Braille,  // chartx's own braille dots, lettered in characters where it has labels
};

// "sixel", "kitty", "iterm", "symbols", "braille".
std::optional<PictureKind> ParsePictureKind(std::string_view name);
std::string_view NameOf(PictureKind kind);

// The queries: the kitty graphics protocol's (a 1 x 1 picture only asked
// about, never shown), then the primary device attributes, which every
// terminal answers, so its answer ends the wait.
std::string_view TerminalQueries();

// What came back, with the answers taken out of the bytes.
struct TerminalAnswers {
  bool answered = false;  // the device attributes came back
  bool sixel = false;     // ... listing attribute 4
  bool kitty = false;     // the graphics query was answered OK
};
// Takes every complete answer out of `bytes` (what is left was typed).
void TakeAnswers(std::string& bytes, TerminalAnswers& answers);

// Kinds the environment names: kitty and the terminals that speak its
// protocol, iTerm2; nothing inside tmux or screen, which pass neither on.
using Environment = std::function<const char*(const char*)>;
std::optional<PictureKind> KindFromEnvironment(const Environment& environment);

// The user's choice wins; then a kitty answer, the environment, sixels; else
// character art: `characterArt`.
PictureKind ChoosePicture(std::optional<PictureKind> asked, const TerminalAnswers& answers,
                          const Environment& environment, PictureKind characterArt);

}  // namespace chartx
