#include "print/printer_dialog.h"

#include <string>

#include "screen/pieces.h"
#include "ui/keyboard.h"
#include "ui/text_output.h"
#include "ui/windows.h"

namespace talvo {

using ui::Attr;
using ui::Frame;
using ui::PutText;
using ui::Shadow;
using ui::WindowSpec;

namespace {

constexpr WindowSpec kPrinterReadyDialog{.row = 9, .col = 15, .height = 7, .width = 51,
                                         .attr = Attr::Dialog, .frame = Frame::Double, .shadow = Shadow::Right};

}  // namespace

PrinterAnswer PrinterReadyDialog(Program& p, const PrinterQuestion& question) {
  ui::OpenWindow(p, kPrinterReadyDialog);
  PutLine(p, 10, {{18, "Make sure that your printer is", Attr::Message}, {49, "READY FOR USE;", Attr::Alert}});
  PutLine(p, 11,
          {{18, "then press the", Attr::Message},
           {33, "SPACE BAR", Attr::Key},
           {43, "to continue printing", Attr::Message}});
  // F10 is how the Station Information screen starts its printout; from
  // there Esc goes back to that screen, not to the main menu.
  if (p.LastKey == ui::kKeyF10)
    PutLine(p, 12,
            {{18, "or press", Attr::Message},
             {27, "<Esc>", Attr::Key},
             {33, "to", Attr::Message},
             {36, "EXIT", Attr::MessageTarget},
             {41, "printing..............", Attr::Message}});
  else
    PutLine(p, 12,
            {{18, "or press", Attr::Message},
             {27, "<Esc>", Attr::Key},
             {33, "to go back to the", Attr::Message},
             {51, "Main Menu...", Attr::MessageTarget}});
  PutText(p, 14, 19, " Number of pages that will be printed : ", Attr::Text);
  PutText(p, 14, 59, question.pageCount, Attr::Label);

  ui::FlushKeys(p);
  ui::WaitKey(p);
  const PrinterAnswer answer = p.LastKey == ui::kKeyEsc ? PrinterAnswer::Cancel : PrinterAnswer::Print;
  // The station screen wrote its printout title over its key-hint line.
  if (answer == PrinterAnswer::Cancel && question.fromStationScreen) StationHints(p);
  ui::CloseWindow(p, 0);
  return answer;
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
  ui::OpenWindow(p, ProgressWindow(l.row, l.column, l.width));
  PutText(p, int16_t(l.row + 1), l.printingColumn, " PRINTING", Attr::Busy);
  PutText(p, int16_t(l.row + 1), l.labelColumn, l.label, Attr::Message);
}

}  // namespace talvo
