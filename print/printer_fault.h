// The end of every printout: handing it to the printer, and the message
// window when that fails.
#pragma once

#include <string>
#include <vector>

#include "context/program.h"
#include "ui/console.h"

namespace talvo {

// Ends the printout under way; when it did not reach the printer, says so in
// a message window until a key.
void FinishPrintout(Program& p);

// The message window of a printout that did not reach the printer: what
// failed, and where it was saved instead or why it could not be.  Any key
// closes it; the windows below are as they were.
void ShowPrinterFault(Program& p, const ui::PrintoutResult& result);

// A code page 437 text cut into lines of at most `width` characters, at
// blanks where it can be; the last of at most `maxLines` lines ends in "..."
// when the text does not fit.
std::vector<std::string> FaultTextLines(const std::string& text, std::size_t width, std::size_t maxLines);

}  // namespace talvo
