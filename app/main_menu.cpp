/*
 * Runs the main menu as a loop: each pass draws the title, footer and hints afresh, waits for a
 * choice and hands it to one screen, which returns here when done. What the screens share, such as
 * the choice and the listing order, travels in Program. The data must be loaded before the loop
 * starts, and its one way out is through the closing screen.
 */
#include "app/main_menu.h"

#include <string>
#include <vector>

#include "screen/pieces.h"
#include "display/general_display.h"
#include "display/station_information.h"
#include "maps/sample_maps.h"
#include "print/print_listings.h"
#include "ui/cp437.h"
#include "ui/keyboard.h"
#include "ui/poplist.h"
#include "ui/text_output.h"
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

constexpr WindowSpec kClosingBase{.row = 1, .col = 1, .height = 24, .width = 78,
                                  .attr = Attr::Screen, .frame = Frame::Single};
constexpr WindowSpec kClosingNotice{.row = 8, .col = 22, .height = 8, .width = 36,
                                    .attr = Attr::Notice, .frame = Frame::Double, .shadow = Shadow::Right};

// The last two cases do nothing, since MainMenuLoop returns on them before it calls this.
void RunEntry(Program& p) {
  switch (p.MainChoice) {
    case MainMenuEntry::GeneralDisplay:
      ClearRows(p, 7, 20);
      GeneralDisplay(p);
      break;
    case MainMenuEntry::PrintListings:
      PrintListings(p);
      break;
    case MainMenuEntry::StationInformation:
      // The footer was drawn after the title, so it is closed first. The next pass of the loop
      // draws both again.
      CloseWindow(p, 0);  // the FooterBar
      CloseWindow(p, 0);  // the TitleBox
      ClearRows(p, 7, 20);
      // Key and record are reset on each entry, so that nothing left by an earlier screen carries
      // over.
      p.LastKey = 0;
      p.CurrentRecord = 0;
      StationInformation(p);
      break;
    case MainMenuEntry::SampleWeatherMaps:
      SampleMaps(p);
      break;
    case MainMenuEntry::None:
    case MainMenuEntry::EndProgram:
      break;
  }
}

}  // namespace

void MainMenuLoop(Program& p) {
  p.SortedByFrequency = true;  // the data file's order is the frequency order
  // Describes the same order as SortedByFrequency, so the two must change together. They are set
  // before the loop, not in it, so a change made by an entry outlasts the return to the menu.
  p.OrderName = "FREQUENCY (QRG) ";

  for (;;) {
    TitleBox(p);

    // The menu's number is cast straight to MainMenuEntry below, so these lines must stand in the
    // order of its values.
    const std::vector<std::string> entries = {
        std::string("  General Display      "_cp),
        std::string("  Print Listings       "_cp),
        std::string("  Station Information  "_cp),
        std::string("  Sample Weather Maps  "_cp),
        std::string("  End Program          "_cp),
    };
    const std::string title(" ◄ MAIN MENU ► "_cp);

    FooterBar(p);
    MainMenuHints(p);
    // Drops keys typed while the last entry was closing, which would otherwise act on the menu.
    FlushKeys(p);
    if (p.onMainMenuPass) p.onMainMenuPass();

    p.MainChoice = MainMenuEntry(ui::ShowMenu(p, {.title = title, .entries = entries, .pageSize = 5}));

    if (p.MainChoice == MainMenuEntry::EndProgram || p.MainChoice == MainMenuEntry::None) {
      ClosingScreen(p);
      return;
    }
    RunEntry(p);
  }
}

void ClosingScreen(Program& p) {
  OpenWindow(p, kClosingBase);
  OpenWindow(p, kClosingNotice);
  PutText(p, 9, 25, "   ◄◄◄◄  END  PROGRAM  ►►►►   "_cp, Attr::Label);
  PutText(p, 11, 24, " Thank you for using TALVO v1.2"_cp, Attr::Text);
  PutText(p, 12, 24, " THE Weather Facsimile Database"_cp, Attr::Text);
  // The caption is cut to 26 characters, so the line is at most 2 + 26 + 4 = 32 long, columns 24
  // to 55. A shorter or empty caption is taken whole.
  PutText(p, 14, 24, "  " + p.CaptionLine.substr(0, 26) + ".   ", Attr::Label);
  ShowBannerBar(p);

  ui::PauseSeconds(p, 3);
  FlushKeys(p);  // keys typed during the pause do not end the wait
  p.console.WaitOrKey(4);
  CloseWindow(p, -1);

  // RunTalvo hid the cursor at the start; the shell needs it back. The colours are set before the
  // clearing so that the blank screen takes them.
  p.console.SetCursor(std::nullopt, std::nullopt, true);
  p.console.SetColours(ui::Colour::LightGrey, ui::Colour::Black);  // the shell's own colours
  p.console.ClearScreen();
  FlushKeys(p);  // the key that ended the wait goes nowhere
}

}  // namespace talvo
