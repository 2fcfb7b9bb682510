#include "print/page_layout.h"

#include <algorithm>

#include "data/tables.h"

namespace talvo {

namespace {

constexpr char kFormFeed = 12;

// The page number in a header: a blank, then the digits.
std::string PageText(int16_t page) { return " " + std::to_string(page); }

std::string Blanks(int count) { return std::string(std::size_t(std::max(count, 0)), ' '); }

void PrintListingLines(Program& p) {
  const std::string page = "Page" + PageText(p.PageNumber);
  switch (p.ListingKind) {
    case 1:
      PrintLine(p, "   Listing in " + p.OrderName + "order" + Blanks(54 - int(p.OrderName.size())) + page);
      PrintLine(p, "");
      PrintLine(p, "");
      PrintLine(p, "   Station                   | QTH | QRA   | QRG     | TX-time   | Pw | Rpm/IOC");
      PrintLine(p, Rule('-'));
      return;
    case 2:
      PrintLine(p, "   ITU Country/Station List" + Blanks(46) + page);
      PrintLine(p, "");
      PrintLine(p, "");
      PrintLine(p, "   ITU Code | Country            | Station");
      PrintLine(p, Rule('-'));
      return;
    case 3:
      PrintLine(p, "   Stations Address List" + Blanks(48) + page);
      break;
    case 4:
      PrintLine(p, "   Stations Transmission Info" + Blanks(43) + page);
      break;
    default:
      if (p.PrintOneStation != 1) return;
      PrintLine(p, "   Station Info");
      break;
  }
  PrintLine(p, "");
  PrintLine(p, "");
}

}  // namespace

void PrintLine(Program& p, std::string_view text) { p.console.PrinterWrite(text, true); }

std::string Rule(char kind) { return "   " + std::string(76, kind); }

void PrintPageEndRule(Program& p, char kind) { PrintLine(p, Rule(kind) + kFormFeed); }

std::string NumberText(int value) { return " " + std::to_string(value) + " "; }

void PrintPageHeader(Program& p) {
  if (p.FirstHeaderDone == 0) {
    PrintLine(p, "");
    p.FirstHeaderDone = 1;
  }
  PrintLine(p, "   TALVO v1.2 - FACSIMILE WEATHER STATIONS            " + std::string(Field(p.CaptionLine, 2, 25)));
  PrintLine(p, Rule('-'));
  ++p.PageNumber;
  PrintListingLines(p);
}

void PageBreak(Program& p) {
  PrintPageEndRule(p, '-');
  PrintPageHeader(p);
}

namespace {

enum class WrapForm { Paper, Frequencies, Screen };

WrapForm FormOf(const Program& p) {
  if (p.ListingKind == 3 || p.PrintOneStation == 1) return WrapForm::Paper;
  if (p.ListingKind == 4) return WrapForm::Frequencies;
  return WrapForm::Screen;
}

// The last frequency line ends with its last frequency and the unit instead
// of the ", " that follows every frequency.
std::string WithUnit(std::string line) {
  while (!line.empty() && line.back() == ' ') line.pop_back();
  if (!line.empty() && line.back() == ',') line.pop_back();
  return line + " kHz";
}

}  // namespace

void WrapText(Program& p, const std::string& text, int16_t width, int16_t row, int16_t column) {
  ui::Console& console = p.console;
  console.SetCursor(row, column, false);
  console.SetColours(ui::Colour::Black, ui::Colour::White);
  p.WrapLineCount = 0;

  const WrapForm form = FormOf(p);
  const int n = int(text.size());
  // A width below 1 could never move past a word: the text goes one character a line.
  width = std::max<int16_t>(width, 1);
  const auto at = [&text](int position) { return text[std::size_t(position - 1)]; };
  int s = 1;
  do {
    // The break position and where the next line starts.
    int breakAt, next;
    if (n + 1 <= s + width) {
      breakAt = n + 1;
      next = breakAt + 1;
    } else {
      breakAt = s + width;
      while (breakAt >= s && at(breakAt) != ' ') --breakAt;
      if (breakAt >= s) {
        next = breakAt + 1;
      } else {  // one word longer than the width: cut it
        breakAt = s + width;
        next = breakAt;
      }
    }
    while (next <= n && at(next) == ' ') ++next;
    std::string line = text.substr(std::size_t(s - 1), std::size_t(breakAt - s));
    const bool last = next > n;

    ++p.WrapLineCount;
    console.SetCursor(std::nullopt, column);
    switch (form) {
      case WrapForm::Paper:
        PrintLine(p, "   " + line);
        break;
      case WrapForm::Frequencies:
        if (last) line = WithUnit(line);
        PrintLine(p, (p.WrapLineCount == 1 ? "   Frequencies:         " : Blanks(24)) + line);
        break;
      case WrapForm::Screen:
        console.WriteAtCursor(line, true);
        break;
    }
    s = next;
  } while (s <= n);

  console.SetColours(ui::Colour::White, ui::Colour::Black);
}

}  // namespace talvo
