#include "print/address_list.h"

#include <vector>

#include "data/address_file.h"
#include "print/listings.h"
#include "print/page_layout.h"
#include "print/transmission_details.h"
#include "screen/pieces.h"
#include "ui/line_breaks.h"
#include "ui/text_output.h"
#include "ui/windows.h"

namespace talvo {

namespace {

constexpr int kLinesPerPage = 51;  // below the page header, as in the other listings
constexpr int16_t kTextWidth = 76;  // the width of the page's rules

// A station's block: its name and country, its address one postal line at a
// time (each wrapped to the page), then an empty line.
struct Block {
  std::string title;
  std::vector<std::string> texts;  // each goes through WrapText
  int lines = 0;
};

Block BlockOf(Program& p, int station) {
  Block b;
  const std::string country = CountryName(p, station);
  b.title = "   " + p.DetailTable[station][DetailLine::kName] + (country.empty() ? "" : ", " + country);
  const std::string address = AddressText(p, station);
  b.texts = StationAddressKnown(p, station) ? PostalLines(address) : std::vector<std::string>{address};
  b.lines = 2;
  for (const std::string& text : b.texts) b.lines += int(ui::WrapAtBlanks(text, kTextWidth).size());
  return b;
}

// Whether the block starts a new page: when it would run past the page's
// last line, unless it is the first on its page.
bool StartsNewPage(int pageLine, int blockLines) { return pageLine > 0 && pageLine + blockLines > kLinesPerPage; }

int KnownAddresses(const Program& p) {
  int known = 0;
  for (int k = 1; k <= p.DetailCount; ++k) known += StationAddressKnown(p, k) ? 1 : 0;
  return known;
}

}  // namespace

std::string AddressListPageCount(Program& p) {
  int pages = 1, pageLine = 0;
  for (int k = 1; k <= p.DetailCount; ++k) {
    const int lines = BlockOf(p, k).lines;
    if (StartsNewPage(pageLine, lines)) {
      ++pages;
      pageLine = 0;
    }
    pageLine += lines;
  }
  ++pages;  // the closing page
  const std::string count = std::to_string(pages);
  return count.size() < 2 ? " " + count : count;
}

void OpenAddressListWindow(Program& p) {
  ui::OpenWindow(p, ProgressWindow(11, 23, 36));
  ui::PutText(p, 12, 25, " PRINTING", ui::Attr::Busy);
  ui::PutText(p, 12, 34, " Stations Address List ", ui::Attr::Message);
}

void PrintAddressList(Program& p) {
  PrintPageHeader(p);
  p.printout.PageLine = 0;
  for (int k = 1; k <= p.DetailCount; ++k) {
    const Block block = BlockOf(p, k);
    if (StartsNewPage(p.printout.PageLine, block.lines)) {
      PageBreak(p);
      p.printout.PageLine = 0;
    }
    PrintLine(p, block.title);
    for (const std::string& text : block.texts) WrapText(p, text, kTextWidth);
    PrintLine(p, "");
    p.printout.PageLine = int16_t(p.printout.PageLine + block.lines);
  }
  PageBreak(p);
  PrintLine(p, "   END LIST - Total number of stations:            " + NumberText(p.DetailCount));
  PrintLine(p, "            - Stations with a known address:       " + NumberText(KnownAddresses(p)));
  if (!p.AddressFileFound) PrintLine(p, "            - No address file (TALVO.ADR) was found");
  PrintClosingPage(p);
}

}  // namespace talvo
