// The question before every printout, and the window shown while it prints.
#pragma once

#include "context/program.h"

namespace talvo {

// Asks for the printer to be made ready, showing PageCountText; leaves the
// answering key in LastKey (27 = Esc: print nothing).
void PrinterReadyDialog(Program& p);

// The forms of the PRINTING window, one per printout.
enum class PrintingForm { CompleteListing, CountryList, TransmissionInfo, StationData };

// Opens the PRINTING window of a printout; the printout's end closes it.
void OpenPrintingWindow(Program& p, PrintingForm form);

}  // namespace talvo
