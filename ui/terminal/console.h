// The terminal backend of the console: the emulated VGA colour machine in
// mode 3, its active display page shown at the top left of a Linux terminal
// through terminfo (its frames written by FrameWriter, no curses screen), keys
// read raw from the terminal and decoded by KeyDecoder.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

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

// The notice a terminal smaller than the screen shows, for one of columns x
// rows: its three sentences wrapped at blanks to the width while that is 20
// or more and they fit the rows, else the longest of its shorter forms that
// fits on one line (cut to the width at last).
std::vector<std::string> SizeNoticeLines(int needColumns, int needRows, int columns, int rows);

}  // namespace talvo::ui
