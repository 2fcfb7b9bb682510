// The question before every printout, and the window shown while it prints.
#pragma once

#include <string>

#include "context/program.h"

namespace talvo {

// What the question before a printout shows, and where it was put from.
struct PrinterQuestion {
  std::string pageCount;           // the page count shown, " 6"
  bool fromStationScreen = false;  // F10 on Station Information: Esc gives its key hints back
};

enum class PrinterAnswer { Print, Cancel };  // Cancel: Esc, print nothing

// Asks for the printer to be made ready; the answering key stays in LastKey,
// as every key read does.
PrinterAnswer PrinterReadyDialog(Program& p, const PrinterQuestion& question);

// The forms of the PRINTING window, one per printout.
enum class PrintingForm { CompleteListing, CountryList, TransmissionInfo, StationData };

// Opens the PRINTING window of a printout; the printout's end closes it.
void OpenPrintingWindow(Program& p, PrintingForm form);

}  // namespace talvo
