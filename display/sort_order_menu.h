// The pop-up menu of listing orders, shared by General Display and the
// complete sorted listing of the print menu.
#pragma once

#include "context/program.h"

namespace talvo {

// Entered with the caller's key-hint window on top.  Leaves the choice in
// SortOrder, the table in that order, the key-hint window closed and rows
// 7-20 blank.
void SortOrderMenu(Program& p);

}  // namespace talvo
