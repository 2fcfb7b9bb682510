/*
 * Takes the print menu from the choice to the finished printout: it orders the table where needed,
 * asks for the printer with the page count shown, opens the PRINTING window, prints and calls
 * FinishPrintout. ListingKind carries the choice to the headers and the closing page, so it is
 * reset only after printing. A finished listing has closed the TitleBox itself; on the other paths
 * it is closed here.
 */
#include "print/print_listings.h"

#include <string>
#include <vector>

#include "screen/pieces.h"
#include "screen/sort_order_menu.h"
#include "print/address_list.h"
#include "print/listings.h"
#include "print/page_count.h"
#include "print/printer_dialog.h"
#include "print/printer_fault.h"
#include "ui/cp437.h"
#include "ui/keyboard.h"
#include "ui/poplist.h"
#include "ui/text_output.h"
#include "ui/windows.h"

namespace talvo {

namespace {

void ShowPrintMenu(Program& p) {
  const std::vector<std::string> entries = {
      "  Complete Sorted Listing     ",
      "  ITU Country (QTH) List      ",
      "  Stations Address List       ",
      "  Stations Transmission Info  ",
  };
  ClearRows(p, 23, 23);
  SubMenuHints(p);
  ui::FlushKeys(p);
  ClearRows(p, 7, 20);
  // The menu's result is cast straight to PrintedListing, so the entries must keep the order of
  // that enum's values.
  p.ListingKind =
      PrintedListing(ui::ShowMenu(p, {.title = " ◄ PRINT MENU ► "_cp, .entries = entries, .pageSize = 4}));
  ClearRows(p, 7, 20);
  ClearRows(p, 23, 23);
  MainMenuHints(p);
}

// The dialog, and on any answer but Esc the PRINTING window and the listing.
// True when the dialog was answered with Esc.
bool AskAndPrint(Program& p, const char* pageCount, PrintingForm form, void (*print)(Program&)) {
  // The page count may come from a dry run of print, so ListingKind and the table order must be
  // settled before this call.
  if (PrinterReadyDialog(p, {.pageCount = ListingPageCount(p, pageCount, print)}) == PrinterAnswer::Cancel) return true;
  OpenPrintingWindow(p, form);
  print(p);
  FinishPrintout(p);
  return false;
}

}  // namespace

void PrintListings(Program& p) {
  ShowPrintMenu(p);
  p.printout.PageNumber = 0;
  // PrintCompleteListing relies on this 0, as it does not set PageLine itself.
  p.printout.PageLine = 0;

  bool answeredEsc = false;
  switch (p.ListingKind) {
    case PrintedListing::CompleteListing:
      SortOrderMenu(p);  // closes the FooterBar
      if (p.SortOrder == StationOrder::None)
        ui::CloseWindow(p, 0);  // the TitleBox
      else
        answeredEsc = AskAndPrint(p, " 6", PrintingForm::CompleteListing, PrintCompleteListing);
      break;
    case PrintedListing::CountryList:
      ui::CloseWindow(p, 0);  // the FooterBar
      ClearRows(p, 23, 23);
      // The country list finds repeated stations by comparing neighbouring lines, which works only
      // in this order.
      PutTableInOrder(p, StationOrder::Country);
      answeredEsc = AskAndPrint(p, " 3", PrintingForm::CountryList, PrintCountryList);
      break;
    case PrintedListing::AddressList:
      ui::CloseWindow(p, 0);  // the FooterBar
      ClearRows(p, 23, 23);
      // This listing works out its pages from the block lengths and has its own window, so it does
      // not go through AskAndPrint.
      answeredEsc = PrinterReadyDialog(p, {.pageCount = AddressListPageCount(p)}) == PrinterAnswer::Cancel;
      if (!answeredEsc) {
        OpenAddressListWindow(p);
        PrintAddressList(p);
        FinishPrintout(p);
      }
      break;
    case PrintedListing::TransmissionInfo:
      ui::CloseWindow(p, 0);  // the FooterBar
      ClearRows(p, 23, 23);
      answeredEsc = AskAndPrint(p, "24", PrintingForm::TransmissionInfo, PrintTransmissionListing);
      break;
    case PrintedListing::None:
      ui::CloseWindow(p, 0);  // the FooterBar
      ui::CloseWindow(p, 0);  // the TitleBox
      ClearRows(p, 23, 23);
      break;
  }

  p.ListingKind = PrintedListing::None;
  // After a printout PrintClosingPage has already closed the TitleBox, so a close is due here only
  // when nothing was printed.
  if (answeredEsc) ui::CloseWindow(p, 0);  // the TitleBox
}

}  // namespace talvo
