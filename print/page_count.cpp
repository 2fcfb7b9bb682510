/*
 * Finds a listing's page count by printing it on a scratch program with a memory console and
 * reading the PageNumber that the page headers have counted up.
 */
#include "print/page_count.h"

#include <memory>

#include "ui/memory_console.h"

namespace talvo {

namespace {

constexpr TableSizes kSizesOfTheFixedTexts{253, 86};

// What a listing reads: the tables, the trailer lines and the order it prints in.
void CopyListingData(const Program& from, Program& to) {
  // Anything a listing reads that is not copied here keeps the scratch program's own value, and
  // the count may then differ from the real printout. A new input to a listing belongs in this
  // list.
  to.StationCount = from.StationCount;
  to.DetailCount = from.DetailCount;
  to.CountryCount = from.CountryCount;
  to.StationTable = from.StationTable;
  to.DetailTable = from.DetailTable;
  to.AbbreviationTable = from.AbbreviationTable;
  to.dataFile.path = from.dataFile.path;
  to.ScrambleKey = from.ScrambleKey;
  to.BannerLine = from.BannerLine;
  to.CaptionLine = from.CaptionLine;
  to.MainChoice = from.MainChoice;
  to.SortOrder = from.SortOrder;
  to.ListingKind = from.ListingKind;
  to.OrderName = from.OrderName;
  to.SortKeys = from.SortKeys;
  to.printout.FirstHeaderDone = from.printout.FirstHeaderDone;
}

}  // namespace

int CountPrintedPages(const Program& p, void (*print)(Program&)) {
  Program scratch(std::make_unique<ui::MemoryConsole>(), p.sizes);
  CopyListingData(p, scratch);
  // Page headers raise PageNumber by one, so starting from 0 it ends as the number of pages.
  scratch.printout.PageNumber = 0;
  scratch.printout.PageLine = 0;
  print(scratch);
  return scratch.printout.PageNumber;
}

std::string ListingPageCount(const Program& p, std::string_view fixedText, void (*print)(Program&)) {
  if (p.sizes.stations == kSizesOfTheFixedTexts.stations && p.sizes.details == kSizesOfTheFixedTexts.details)
    return std::string(fixedText);
  std::string pages = std::to_string(CountPrintedPages(p, print));
  // 7 becomes " 7"; two or more digits stay as they are.
  if (pages.size() < 2) pages.insert(0, 2 - pages.size(), ' ');
  return pages;
}

}  // namespace talvo
