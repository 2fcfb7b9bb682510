// The AddressList: every station with its postal address.
#pragma once

#include <string>

#include "context/program.h"

namespace talvo {

// The number of pages PrintAddressList will print, as the printer-ready
// dialog shows it: right-aligned in two characters.
std::string AddressListPageCount(Program& p);

// Opens the PRINTING window of the address list.
void OpenAddressListWindow(Program& p);

// The stations in DetailTable order, each with its address, ending with the
// closing page (which closes the PRINTING window and the TitleBox).  A
// station's block is never split across pages.
void PrintAddressList(Program& p);

}  // namespace talvo
