#include "display/station_information.h"

#include "app/screen_pieces.h"
#include "ui/cp437.h"

namespace talvo {

// The station information screen is not built yet: nothing to open or close.
void StationInformation(Program&) {}

void StationHints(Program& p) {
  ClearRows(p, 23, 23);
  PutLine(p, 23, {{3, "  "_cp, 112},
                  {5, "<Space>"_cp, 127},
                  {13, "= Back to the"_cp, 112},
                  {27, "Main Menu"_cp, 120},
                  {36, ","_cp, 112},
                  {38, "<F1>"_cp, 127},
                  {43, "= Help,"_cp, 112},
                  {51, "<F10>"_cp, 127},
                  {57, "= Print station data  "_cp, 112}});
}

}  // namespace talvo
