/*
 * Runs the sample map entry of the main menu: it checks the video adapter, offers a menu of
 * charts, explains the sample chart and hands the screen to the external viewer. Windows form a
 * stack shared through Program, so each function closes them newest first and counts on what its
 * caller left open. MapsMenu and NoVgaMessage each close the caller's TitleBox and FooterBar, and
 * just one of them runs per visit. ShowSampleMap must follow MapsMenu, because it expects the
 * BaseWindow directly below its own window.
 */
#include "maps/sample_maps.h"

#include <string>
#include <vector>

#include "screen/pieces.h"
#include "ui/cp437.h"
#include "ui/keyboard.h"
#include "ui/line_breaks.h"
#include "ui/poplist.h"
#include "ui/text_output.h"
#include "ui/video_detect.h"
#include "ui/windows.h"

namespace talvo {

using ui::Attr;
using ui::CloseWindow;
using ui::FlushKeys;
using ui::Frame;
using ui::OpenWindow;
using ui::PutText;
using ui::Shadow;
using ui::WindowSpec;

namespace {

constexpr WindowSpec kExplanationWindow{.row = 6, .col = 15, .height = 11, .width = 51,
                                        .attr = Attr::Explanation, .frame = Frame::Single,
                                        .shadow = Shadow::Right, .speed = 10};
constexpr WindowSpec kNoVgaNotice{.row = 9, .col = 25, .height = 6, .width = 31,
                                  .attr = Attr::Notice, .frame = Frame::Double, .shadow = Shadow::Right};

// Shows the MapsMenu; gives 1-6 for the entry chosen, 0 after Esc.
int16_t MapsMenu(Program& p) {
  const std::vector<std::string> entries = {
      std::string("  Surface Analysis     "_cp),
      std::string("  Surface Prognosis    "_cp),
      std::string("  500hPa Prognosis     "_cp),
      std::string("  Sea State Prognosis  "_cp),
      std::string("  Satellite Picture 1  "_cp),
      std::string("  Satellite Picture 2  "_cp),
  };

  FooterBar(p);  // a second key-line window over the FooterBar
  SubMenuHints(p);
  FlushKeys(p);

  // The page holds all six entries, so the menu does not scroll.
  const int16_t choice = ui::ShowMenu(p, {.title = " ◄ SAMPLE MAPS MENU ► "_cp, .entries = entries, .pageSize = 6});

  // These closings run after Esc as well as after a choice, which leaves the caller's two windows
  // closed either way.
  CloseWindow(p, 0);  // the second key-line window
  CloseWindow(p, 0);  // the FooterBar
  CloseWindow(p, 0);  // the TitleBox
  ClearRows(p, 7, 17);
  FlushKeys(p);
  return choice;
}

// A viewer that could not be run says why, until a key is pressed.
void ViewerFault(Program& p, const std::string& fault) {
  constexpr int16_t kTextWidth = 55;
  // Converted before wrapping: in CP437 a character is one byte, so a width counted in bytes is
  // also a width in columns.
  const std::vector<std::string> lines = ui::WrapAtBlanks(cp437::FromUtf8(fault), kTextWidth);
  // The five rows besides the text are the two outer ones, the heading, a blank and the prompt.
  // Two lines of text give height 7 and top 12 - 3 = 9: heading in row 10, text in 11 and 12,
  // prompt in 14, last row 15.
  const int16_t height = int16_t(lines.size() + 5);
  const int16_t top = int16_t(12 - height / 2);
  OpenWindow(p, WindowSpec{.row = top, .col = 10, .height = height, .width = 61, .attr = Attr::Notice,
                           .frame = Frame::Double, .shadow = Shadow::Right});
  PutText(p, int16_t(top + 1), 13, "The map viewer could not be shown:"_cp, Attr::Label);
  int16_t row = int16_t(top + 2);
  for (const std::string& line : lines) PutText(p, row++, 13, line, Attr::Message);
  PutText(p, int16_t(row + 1), 13, "Press any key to continue"_cp, Attr::Text);
  // Keys typed while the viewer was starting are dropped, so that they do not dismiss the message
  // unread.
  FlushKeys(p);
  ui::ReadKey(p);
  FlushKeys(p);
  CloseWindow(p, 0);
}

// The explanation of the sample chart, then the viewer.
void ShowSampleMap(Program& p) {
  PutLine(p, 23, {{3, "If you have seen the picture, then press "_cp, Attr::Text},
                  {44, "ANY KEY "_cp, Attr::Target},
                  {52, "to go back to the "_cp, Attr::Text},
                  {70, "Main Menu"_cp, Attr::Target}});

  OpenWindow(p, kExplanationWindow);
  PutText(p, 7, 17, "Following map is a Surface Forecast map (FSXX) "_cp, Attr::Message);
  PutText(p, 8, 17, "transmitted by Bracknell Meteo 1 (EGRR), UK on "_cp, Attr::Message);
  PutText(p, 9, 17, "26th October 1992, showing frontal systems over"_cp, Attr::Message);
  PutText(p, 10, 17, "the North Atlantic and Europe, including in the"_cp, Attr::Message);
  PutText(p, 11, 17, "lower left corner, the hurricane 'Frances'.    "_cp, Attr::Message);
  PutText(p, 16, 27, " Press any key to continue "_cp, Attr::Prompt);
  ui::ReadKey(p);  // any key, an extended one too

  // Both windows have to go before the command runs, so that the viewer starts from the screen as
  // it was outside the program.
  CloseWindow(p, 0);  // the explanation
  CloseWindow(p, 0);  // the BaseWindow: the screen as start-up found it comes back
  FlushKeys(p);
  // The fault text is kept until the BaseWindow is back, because its notice is drawn on top of
  // that window. An empty text means there is nothing to report.
  const std::string fault = p.console.RunCommand("chartx");
  BaseWindow(p);  // the BaseWindow again
  if (!fault.empty()) ViewerFault(p, fault);
}

void NoVgaMessage(Program& p) {
  // MapsMenu does not run on this path, so the windows it would have closed are closed here, the
  // FooterBar first as the newer one.
  CloseWindow(p, 0);  // the FooterBar
  ClearRows(p, 7, 17);
  CloseWindow(p, 0);  // the TitleBox
  OpenWindow(p, kNoVgaNotice);
  PutText(p, 10, 27, " NO VGA-card installed ... "_cp, Attr::Label);
  PutText(p, 11, 27, " Maps can NOT be displayed "_cp, Attr::Message);
  PutText(p, 13, 27, " Press any key to continue "_cp, Attr::Text);
  ui::ReadKey(p);
  FlushKeys(p);
  CloseWindow(p, -1);
}

}  // namespace

void SampleMaps(Program& p) {
  int16_t mode = 0, columns = 0, rows = 0, memoryKB = 0, flags = 0;
  ui::DetectVideo(p, mode, columns, rows, memoryKB, flags);
  // Either flag is enough, colour or monochrome; the notice appears when both are missing.
  if ((flags & ui::kVgaColour) == 0 && (flags & ui::kVgaMono) == 0) {
    NoVgaMessage(p);
    return;
  }
  // MapsMenu has already tidied the screen when it gives 0 for Esc, so nothing is left to close.
  if (MapsMenu(p) == 0) return;
  ShowSampleMap(p);
}

}  // namespace talvo
