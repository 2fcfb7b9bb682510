#include "maps/sample_maps.h"

#include <string>
#include <vector>

#include "screen/pieces.h"
#include "ui/cp437.h"
#include "ui/keyboard.h"
#include "ui/poplist.h"
#include "ui/text_output.h"
#include "ui/video_detect.h"
#include "ui/windows.h"

namespace talvo {

using ui::CloseWindow;
using ui::FlushKeys;
using ui::OpenWindow;
using ui::PutText;

namespace {

// Shows the MapsMenu; gives 1-6 for the entry chosen, 0 after Esc.
int16_t MapsMenu(Program& p) {
  std::vector<std::string> entries = {
      "",
      std::string("  Surface Analysis     "_cp),
      std::string("  Surface Prognosis    "_cp),
      std::string("  500hPa Prognosis     "_cp),
      std::string("  Sea State Prognosis  "_cp),
      std::string("  Satellite Picture 1  "_cp),
      std::string("  Satellite Picture 2  "_cp),
  };
  std::string title(" ◄ SAMPLE MAPS MENU ► "_cp);

  OpenWindow(p, 22, 1, 2, 78, 120, 2, 0, 0);  // a second key-line window over the FooterBar
  SubMenuHints(p);
  FlushKeys(p);

  int16_t pageSize = 6, shadow = 0, choice = 0;
  ui::POPLIST(p, title, pageSize, 6, entries, 15, 0, 15, 7, "0", shadow, choice);

  CloseWindow(p, 0);  // the second key-line window
  CloseWindow(p, 0);  // the FooterBar
  CloseWindow(p, 0);  // the TitleBox
  ClearRows(p, 7, 17);
  FlushKeys(p);
  return choice;
}

// The explanation of the sample chart, then the viewer.
void ShowSampleMap(Program& p) {
  PutLine(p, 23, {{3, "If you have seen the picture, then press "_cp, 112},
                  {44, "ANY KEY "_cp, 120},
                  {52, "to go back to the "_cp, 112},
                  {70, "Main Menu"_cp, 120}});

  OpenWindow(p, 6, 15, 11, 51, 112, 1, 2, 10);
  PutText(p, 7, 17, "Following map is a Surface Forecast map (FSXX) "_cp, 120);
  PutText(p, 8, 17, "transmitted by Bracknell Meteo 1 (EGRR), UK on "_cp, 120);
  PutText(p, 9, 17, "26th October 1992, showing frontal systems over"_cp, 120);
  PutText(p, 10, 17, "the North Atlantic and Europe, including in the"_cp, 120);
  PutText(p, 11, 17, "lower left corner, the hurricane 'Frances'.    "_cp, 120);
  PutText(p, 16, 27, " Press any key to continue "_cp, 127);
  ui::ReadKey(p);  // any key, an extended one too

  CloseWindow(p, 0);  // the explanation
  CloseWindow(p, 0);  // the BaseWindow: the screen as start-up found it comes back
  FlushKeys(p);
  p.console.RunCommand("chartx");
  OpenWindow(p, 1, 1, 24, 78, 120, 1, 0, -5);  // the BaseWindow again
}

void NoVgaMessage(Program& p) {
  CloseWindow(p, 0);  // the FooterBar
  ClearRows(p, 7, 17);
  CloseWindow(p, 0);  // the TitleBox
  OpenWindow(p, 9, 25, 6, 31, 120, 2, 2, 0);
  PutText(p, 10, 27, " NO VGA-card installed ... "_cp, 127);
  PutText(p, 11, 27, " Maps can NOT be displayed "_cp, 120);
  PutText(p, 13, 27, " Press any key to continue "_cp, 112);
  ui::ReadKey(p);
  FlushKeys(p);
  CloseWindow(p, -1);
}

}  // namespace

void SampleMaps(Program& p) {
  int16_t mode = 0, columns = 0, rows = 0, memoryKB = 0, flags = 0;
  ui::DetectVideo(p, mode, columns, rows, memoryKB, flags);
  if ((flags & ui::kVgaColour) == 0 && (flags & ui::kVgaMono) == 0) {
    NoVgaMessage(p);
    return;
  }
  if (MapsMenu(p) == 0) return;
  ShowSampleMap(p);
}

}  // namespace talvo
