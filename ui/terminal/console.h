// The terminal backend of the console: the emulated VGA colour machine in
// mode 3, its active display page shown at the top left of a Linux terminal
// through ncursesw, keys read raw from the terminal and decoded by KeyDecoder.
#pragma once

#include <memory>
#include <optional>

#include "ui/console.h"
#include "ui/terminal/glyphs.h"

namespace talvo::ui {

struct TerminalOptions {
  // The glyph tier; by default the locale decides it.
  std::optional<GlyphTier> glyphs;
};

// Takes over the terminal until the console is destroyed.  When standard
// input or output is not a terminal, or the terminal cannot be driven, it
// says so on standard error and ends the process with status 1.
std::unique_ptr<Console> MakeTerminalConsole(const TerminalOptions& options = {});

}  // namespace talvo::ui
