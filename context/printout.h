// The state of the printout being made, which the print functions pass on
// to one another: where the page stands, and what kind of printout it is.
#pragma once

#include <cstdint>

namespace talvo {

struct Printout {
  int16_t PageNumber = 0;
  int16_t PageLine = 0;
  bool FirstHeaderDone = false;  // the first page's header went out without a form feed before it
  bool PrintOneStation = false;  // the station screen's printout of one station (F10)
  int16_t WrapLineCount = 0;     // how many lines the last WrapText wrote
};

}  // namespace talvo
