#include "print/printer_dialog.h"

#include <string>

#include "screen/pieces.h"
#include "display/station_information.h"
#include "ui/keyboard.h"
#include "ui/text_output.h"
#include "ui/windows.h"

namespace talvo {

using ui::PutText;

void PrinterReadyDialog(Program& p) {
  ui::OpenWindow(p, 9, 15, 7, 51, 120, 2, 2, 0);
  PutLine(p, 10, {{18, "Make sure that your printer is", 120}, {49, "READY FOR USE;", 240}});
  PutLine(p, 11, {{18, "then press the", 120}, {33, "SPACE BAR", 127}, {43, "to continue printing", 120}});
  // F10 is how the Station Information screen starts its printout; from
  // there Esc goes back to that screen, not to the main menu.
  if (p.LastKey == ui::kKeyF10)
    PutLine(p, 12,
            {{18, "or press", 120}, {27, "<Esc>", 127}, {33, "to", 120}, {36, "EXIT", 112}, {41, "printing..............", 120}});
  else
    PutLine(p, 12, {{18, "or press", 120}, {27, "<Esc>", 127}, {33, "to go back to the", 120}, {51, "Main Menu...", 112}});
  PutText(p, 14, 19, " Number of pages that will be printed : ", 112);
  PutText(p, 14, 59, p.PageCountText, 127);

  ui::FlushKeys(p);
  ui::WaitKey(p);
  // The station screen wrote its printout title over its key-hint line.
  if (p.LastKey == ui::kKeyEsc && p.FromStationScreen == 1) StationHints(p);
  ui::CloseWindow(p, 0);
}

void OpenPrintingWindow(Program& p, PrintingForm form) {
  struct Layout {
    int16_t row, column, width, printingColumn, labelColumn;
    std::string label;
  };
  Layout l{};
  switch (form) {
    case PrintingForm::CompleteListing: {
      const int width = int(p.OrderName.size()) + 28;
      const int16_t printing = CenterColumn(43, width);
      // The label follows " PRINTING": 52 - W/2 for the even W of the frequency
      // and country orders; rounded on its own, the odd W of the station and
      // callsign orders would put it over the "G".
      const int16_t label = int16_t(printing + 9);
      l = {11, CenterColumn(41, width), int16_t(width), printing, label, " data in " + p.OrderName + "order "};
      break;
    }
    case PrintingForm::CountryList:
      l = {11, 22, 39, 24, 33, " ITU Country/Station List "};
      break;
    case PrintingForm::TransmissionInfo:
      l = {11, 21, 41, 23, 32, " Stations Transmission Info "};
      break;
    case PrintingForm::StationData:
      l = {7, 49, 26, 51, 60, " Station Info "};
      break;
  }
  ui::OpenWindow(p, l.row, l.column, 2, l.width, 127, 2, 2, 20);
  PutText(p, int16_t(l.row + 1), l.printingColumn, " PRINTING", 240);
  PutText(p, int16_t(l.row + 1), l.labelColumn, l.label, 120);
}

}  // namespace talvo
