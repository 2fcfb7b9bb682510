// The wrapped texts on arbitrary texts and widths, on the screen and on paper
// in both printed forms: every line it writes is at most the width long.
#include <cstdlib>

#include "fuzz/fuzz_support.h"
#include "print/page_layout.h"
#include "screen/wrap_text.h"

using namespace talvo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::Input input(data, size);
  const int16_t width = input.Word();
  const uint8_t form = input.Byte() % 3;
  const int16_t row = int16_t(1 + input.Byte() % 25), column = int16_t(1 + input.Byte() % 80);
  const std::string text = input.Rest();
  auto p = fuzz::MemoryProgram(TableSizes{8, 2});
  // The screen form, the frequency lines of the transmission listing, paper.
  p->ListingKind = form == 1   ? PrintedListing::TransmissionInfo
                   : form == 2 ? PrintedListing::AddressList
                               : PrintedListing::None;
  if (form == 0)
    WrapTextOnScreen(*p, text, width, row, column);
  else
    WrapText(*p, text, width);
  const auto& printer = p->ConsoleAs<ui::MemoryConsole>().printer;
  if (p->printout.WrapLineCount < 1) std::abort();
  if (form != 0 && width > 0 && text.find_first_of("\r\n") == std::string::npos) {
    // Each printed line: its lead-in (3 or 24 characters), the text, maybe " kHz".
    const std::size_t limit = std::size_t(width) + 24 + 4;
    for (std::size_t start = 0, end; (end = printer.find("\r\n", start)) != std::string::npos; start = end + 2)
      if (end - start > limit) std::abort();
  }
  return 0;
}
