/*
 * Breaks a text to the width, writes it line by line at the cursor and counts the lines in the
 * printout state.
 */
#include "screen/wrap_text.h"

#include "ui/line_breaks.h"
#include "ui/palette.h"

namespace talvo {

void WrapTextOnScreen(Program& p, const std::string& text, int16_t width, int16_t row, int16_t column) {
  ui::Console& console = p.console;
  console.SetCursor(row, column, false);
  console.SetColours(ui::Colour::Black, ui::Colour::White);
  p.printout.WrapLineCount = 0;
  for (const std::string& line : ui::WrapAtBlanks(text, width)) {
    ++p.printout.WrapLineCount;
    // Sets the column alone; the row stays where the previous write left it.
    console.SetCursor(std::nullopt, column);
    console.WriteAtCursor(line, true);
  }
  console.SetColours(ui::Colour::White, ui::Colour::Black);
}

}  // namespace talvo
