/*
 * Ends a printout and, when the printer did not get it, shows what failed and where the text went
 * instead, in a window that waits for a key. FinishPrintout takes the result from the console and
 * hands a failed one to ShowPrinterFault, which sizes the window by the lines FaultLines builds.
 * Messages pass through FaultTextLines first, so that they stay inside the frame.
 */
#include "print/printer_fault.h"

#include "screen/pieces.h"
#include "ui/cp437.h"
#include "ui/keyboard.h"
#include "ui/text_output.h"
#include "ui/windows.h"

namespace talvo {

namespace {

constexpr int16_t kWindowColumn = 9;
constexpr int16_t kWindowWidth = 63;
constexpr int16_t kTextColumn = 12;
// From column 12, 57 characters end at column 68, two blanks short of the right frame at 71 (9 +
// 63 - 1).
constexpr std::size_t kTextWidth = 57;
constexpr std::size_t kMostLinesOfAText = 3;
constexpr int16_t kMiddleRow = 12;

struct FaultLine {
  std::string text;  // code page 437
  ui::Attr attribute;
};

ui::WindowSpec FaultWindow(int16_t top, int16_t height) {
  return {.row = top,
          .col = kWindowColumn,
          .height = height,
          .width = kWindowWidth,
          .attr = ui::Attr::Dialog,
          .frame = ui::Frame::Double,
          .shadow = ui::Shadow::Right};
}

std::vector<FaultLine> FaultLines(const ui::PrintoutResult& result) {
  std::vector<FaultLine> lines;
  auto add = [&](const std::string& utf8) {
    // Converted before the cut, so that one byte is one screen column; an empty text adds no line.
    for (std::string& line : FaultTextLines(cp437::FromUtf8(utf8), kTextWidth, kMostLinesOfAText))
      lines.push_back({std::move(line), ui::Attr::Message});
  };
  lines.push_back({"The printout did not reach the printer:", ui::Attr::Label});
  add(result.failure);
  lines.push_back({"", ui::Attr::Message});
  if (result.savedTo.empty()) {
    lines.push_back({"It could NOT be saved instead:", ui::Attr::Label});
    add(result.saveFailure);
  } else {
    lines.push_back({"It has been saved instead in", ui::Attr::Label});
    add(result.savedTo);
  }
  lines.push_back({"", ui::Attr::Message});
  return lines;
}

}  // namespace

std::vector<std::string> FaultTextLines(const std::string& text, std::size_t width, std::size_t maxLines) {
  std::vector<std::string> lines;
  std::string rest = text;
  while (!rest.empty() && lines.size() < maxLines) {
    if (rest.size() <= width) {
      lines.push_back(rest);
      return lines;
    }
    // The text still does not fit: three characters give way to the dots, so `width` must be at
    // least 3.
    if (lines.size() + 1 == maxLines) {
      lines.push_back(rest.substr(0, width - 3) + "...");
      return lines;
    }
    // The search includes position `width`: at width 5, "abcde fgh" gives "abcde" and "fgh".
    std::size_t cut = rest.rfind(' ', width);
    while (cut != std::string::npos && cut > 0 && rest[cut - 1] == ' ') --cut;
    // Without a blank to cut at, or with leading blanks alone, the piece is cut hard at the width.
    if (cut == std::string::npos || cut == 0) cut = width;
    lines.push_back(rest.substr(0, cut));
    const std::size_t next = rest.find_first_not_of(' ', cut);
    rest.erase(0, next == std::string::npos ? rest.size() : next);
  }
  return lines;
}

void ShowPrinterFault(Program& p, const ui::PrintoutResult& result) {
  const std::vector<FaultLine> lines = FaultLines(result);
  const int16_t height = int16_t(lines.size() + 3);  // the frame and the key line
  // With the most lines, 10, the height is 13 and the top row 12 - 6 = 6.
  const int16_t top = int16_t(kMiddleRow - height / 2);
  ui::OpenWindow(p, FaultWindow(top, height));
  int16_t row = int16_t(top + 1);
  for (const FaultLine& line : lines) ui::PutText(p, row++, kTextColumn, line.text, line.attribute);
  PutLine(p, row,
          {{kTextColumn, "Press", ui::Attr::Message},
           {18, "ANY KEY", ui::Attr::Key},
           {26, "to continue...", ui::Attr::Message}});

  // A key typed while it printed must not close the window unread.
  ui::FlushKeys(p);
  ui::ReadKey(p);
  ui::CloseWindow(p, 0);
}

void FinishPrintout(Program& p) {
  const ui::PrintoutResult result = p.console.EndPrintout();
  if (!result.Delivered()) ShowPrinterFault(p, result);
}

}  // namespace talvo
