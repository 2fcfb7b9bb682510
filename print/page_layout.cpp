/*
 * Writes the parts that the printouts share: headers, page ends, rules and wrapped texts, all sent
 * to the console's printer through PrintLine. PageBreak ends a page and prints the next header,
 * which raises PageNumber and picks its title from ListingKind. PageLine is not touched here, so
 * callers must count their lines and reset it after a break.
 */
#include "print/page_layout.h"

#include <algorithm>
#include <vector>

#include "data/tables.h"
#include "ui/line_breaks.h"

namespace talvo {

namespace {

constexpr char kFormFeed = 12;

// The page number in a header: a blank, then the digits.
std::string PageText(int16_t page) { return " " + std::to_string(page); }

// A negative count gives no blanks; converted to size_t unchecked, it would become a huge length.
std::string Blanks(int count) { return std::string(std::size_t(std::max(count, 0)), ' '); }

void PrintListingLines(Program& p) {
  const std::string page = "Page" + PageText(p.printout.PageNumber);
  switch (p.ListingKind) {
    case PrintedListing::CompleteListing:
      // The padding shrinks as OrderName grows, so "Page" starts after 73 characters for names of
      // up to 54. The name is joined directly to "order" and has to bring its own blank.
      PrintLine(p, "   Listing in " + p.OrderName + "order" + Blanks(54 - int(p.OrderName.size())) + page);
      PrintLine(p, "");
      PrintLine(p, "");
      PrintLine(p, "   Station                   | QTH | QRA   | QRG     | TX-time   | Pw | Rpm/IOC");
      PrintLine(p, Rule('-'));
      return;
    case PrintedListing::CountryList:
      PrintLine(p, "   ITU Country/Station List" + Blanks(46) + page);
      PrintLine(p, "");
      PrintLine(p, "");
      PrintLine(p, "   ITU Code | Country            | Station");
      PrintLine(p, Rule('-'));
      return;
    case PrintedListing::AddressList:
      PrintLine(p, "   Stations Address List" + Blanks(48) + page);
      break;
    case PrintedListing::TransmissionInfo:
      PrintLine(p, "   Stations Transmission Info" + Blanks(43) + page);
      break;
    case PrintedListing::None:
      // With neither a listing nor a single station under way, the header ends at its rule.
      if (!p.printout.PrintOneStation) return;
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
  // Later pages begin with the line end that follows the form feed; the first page has none before
  // it, so the empty line is printed here.
  if (!p.printout.FirstHeaderDone) {
    PrintLine(p, "");
    p.printout.FirstHeaderDone = true;
  }
  PrintLine(p, "   TALVO v1.2 - FACSIMILE WEATHER STATIONS            " + std::string(Field(p.CaptionLine, 2, 25)));
  PrintLine(p, Rule('-'));
  // Must come before PrintListingLines, which prints the number; from 0 the first page becomes 1.
  ++p.printout.PageNumber;
  PrintListingLines(p);
}

void PageBreak(Program& p) {
  PrintPageEndRule(p, '-');
  PrintPageHeader(p);
}

namespace {

// The last frequency line ends with its last frequency and the unit instead
// of the ", " that follows every frequency.
std::string WithUnit(std::string line) {
  while (!line.empty() && line.back() == ' ') line.pop_back();
  // Trailing blanks have to be gone by now, or the comma would not be the last character: "3855, "
  // becomes "3855 kHz".
  if (!line.empty() && line.back() == ',') line.pop_back();
  return line + " kHz";
}

}  // namespace

// The width leaves out the margin, so 76 gives lines of up to 79 characters. PageLine is left to
// the caller; the address list measures its blocks beforehand with the same WrapAtBlanks call, so
// a change in the breaking here must be made there too.
void WrapText(Program& p, const std::string& text, int16_t width) {
  // The transmission listing's frequencies go under their label; any other
  // text is indented by the margin.
  const bool frequencies = p.ListingKind == PrintedListing::TransmissionInfo && !p.printout.PrintOneStation;
  const std::vector<std::string> lines = ui::WrapAtBlanks(text, width);
  p.printout.WrapLineCount = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    ++p.printout.WrapLineCount;
    if (!frequencies)
      PrintLine(p, "   " + lines[i]);
    else
      PrintLine(p, (i == 0 ? "   Frequencies:         " : Blanks(24)) + (i + 1 == lines.size() ? WithUnit(lines[i]) : lines[i]));
  }
  // The console is left as the screen's wrapped text leaves it.
  p.console.SetCursor(std::nullopt, std::nullopt, false);
  p.console.SetColours(ui::Colour::White, ui::Colour::Black);
}

}  // namespace talvo
