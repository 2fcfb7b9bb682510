#include "app/opening_screens.h"

#include "screen/pieces.h"
#include "ui/cp437.h"
#include "ui/keyboard.h"
#include "ui/text_output.h"
#include "ui/windows.h"

namespace talvo {

using ui::CloseWindow;
using ui::OpenWindow;
using ui::PauseSeconds;
using ui::PutText;

void OpeningScreens(Program& p) {
  BaseWindow(p);

  OpenWindow(p, 10, 17, 4, 48, 127, 2, 2, -1);
  PutText(p, 11, 19, "                 TALVO v1.2                 "_cp, 15);
  PutText(p, 12, 19, p.CaptionLine, 15);
  PauseSeconds(p, 2);
  CloseWindow(p, -1);

  ShowBannerBar(p);

  OpenWindow(p, 10, 17, 2, 49, 127, 2, 2, 0);
  PutText(p, 11, 19, " ONE MOMENT "_cp, 240);
  PutText(p, 11, 31, "- Reading & Converting Data File "_cp, 120);
}

void LoadedScreens(Program& p) {
  PauseSeconds(p, 1);
  CloseWindow(p, -1);  // the loading window
  CloseWindow(p, -1);  // the banner bar

  OpenWindow(p, 10, 23, 2, 37, 127, 2, 2, 25);
  PutText(p, 11, 25, " FINISHED "_cp, 112);
  PutText(p, 11, 35, "Reading Facsimile Data "_cp, 120);
}

void ClearingScreens(Program& p) {
  PauseSeconds(p, 1);
  CloseWindow(p, 0);
  ClearRows(p, 2, 23);
}

}  // namespace talvo
