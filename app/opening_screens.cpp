/*
 * Draws the start-up screens in three steps, each leaving open what the next one closes. The
 * opening step leaves the banner and the loading window, the second replaces them with the
 * finished window, and the last closes that one. They must therefore run once each and in this
 * order, around the loading of the data.
 */
#include "app/opening_screens.h"

#include "screen/pieces.h"
#include "ui/cp437.h"
#include "ui/keyboard.h"
#include "ui/text_output.h"
#include "ui/windows.h"

namespace talvo {

using ui::Attr;
using ui::CloseWindow;
using ui::Frame;
using ui::OpenWindow;
using ui::PauseSeconds;
using ui::PutText;
using ui::Shadow;
using ui::WindowSpec;
using ui::kStandardPace;

namespace {

constexpr WindowSpec kTitleWindow{.row = 10, .col = 17, .height = 4, .width = 48,
                                  .attr = Attr::Panel, .frame = Frame::Double,
                                  .shadow = Shadow::Right, .speed = kStandardPace};
constexpr WindowSpec kLoadingWindow{.row = 10, .col = 17, .height = 2, .width = 49,
                                    .attr = Attr::Panel, .frame = Frame::Double, .shadow = Shadow::Right};
constexpr WindowSpec kFinishedWindow{.row = 10, .col = 23, .height = 2, .width = 37,
                                     .attr = Attr::Panel, .frame = Frame::Double, .shadow = Shadow::Right, .speed = 25};

}  // namespace

void OpeningScreens(Program& p) {
  BaseWindow(p);

  OpenWindow(p, kTitleWindow);
  PutText(p, 11, 19, "                 TALVO v1.2                 "_cp, Attr::Title);
  // The caption is read from the data file, so this box has to wait for the first pass.
  PutText(p, 12, 19, p.CaptionLine, Attr::Title);
  PauseSeconds(p, 2);
  CloseWindow(p, -1);

  // Opened before the loading window; LoadedScreens closes the two in reverse.
  ShowBannerBar(p);

  OpenWindow(p, kLoadingWindow);
  PutText(p, 11, 19, " ONE MOMENT "_cp, Attr::Busy);
  PutText(p, 11, 31, "- Reading & Converting Data File "_cp, Attr::Message);
}

void LoadedScreens(Program& p) {
  // Keeps the loading message up for a second even when the load takes no time.
  PauseSeconds(p, 1);
  CloseWindow(p, -1);  // the loading window
  CloseWindow(p, -1);  // the banner bar

  OpenWindow(p, kFinishedWindow);
  PutText(p, 11, 25, " FINISHED "_cp, Attr::Text);
  PutText(p, 11, 35, "Reading Facsimile Data "_cp, Attr::Message);
}

void ClearingScreens(Program& p) {
  PauseSeconds(p, 1);
  CloseWindow(p, 0);
  ClearRows(p, 2, 23);
}

}  // namespace talvo
