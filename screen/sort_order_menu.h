// The pop-up menu of listing orders, shared by General Display and the
// complete sorted listing of the print menu.
#pragma once

#include "context/program.h"

namespace talvo {

// Entered with the caller's key-hint window on top.  Leaves the choice in
// SortOrder, the table in that order, the key-hint window closed and rows
// 7-20 blank.
void SortOrderMenu(Program& p);

// Puts the table in listing order sortOrder under the SORTING window unless
// it is in that order already, and keeps the flags that say which order it is
// in.  OrderName and SortKeys name the order the table is in.  None does
// nothing.
void PutTableInOrder(Program& p, StationOrder sortOrder);

}  // namespace talvo
