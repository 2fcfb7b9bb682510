/*
 * Runs the help screens of the two browsing modes, choosing texts by MainChoice and SortOrder.
 * HelpMenu opens a small menu and hands over to HelpLoop, which keeps exactly one help window
 * open: each accepted key closes that window before the next one opens. Every window also rewrites
 * the key hints on row 23, and Esc puts the browser's own hints back. The general help is drawn in
 * two steps, first the frame with the parts both modes share, then the mode's text on the rows
 * left free. Texts are held with one byte per screen column, so string lengths serve as column
 * counts.
 */
#include "display/help.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "screen/pieces.h"
#include "data/tables.h"
#include "display/listing_browser.h"
#include "display/station_information.h"
#include "ui/cp437.h"
#include "ui/keyboard.h"
#include "ui/text_output.h"
#include "ui/windows.h"

namespace talvo {

namespace {

using ui::Attr;
using ui::Frame;
using ui::OpenWindow;
using ui::PutText;
using ui::Shadow;
using ui::WindowSpec;
using ui::kStandardPace;

// The width follows from the text: 49-character lines starting two columns in, at column 17, leave
// two columns on the right as well, 2 + 49 + 2 = 53. A longer abbreviation line needs a wider
// window and a longer rule.
constexpr WindowSpec kAbbreviationsWindow{.row = 5, .col = 15, .height = 15, .width = 53,
                                          .attr = Attr::Panel, .frame = Frame::Double,
                                          .shadow = Shadow::Right, .speed = kStandardPace};
constexpr WindowSpec kCountryCodesWindow{.row = 4, .col = 3, .height = 17, .width = 75,
                                         .attr = Attr::Panel, .frame = Frame::Double,
                                         .shadow = Shadow::Right, .speed = kStandardPace};
constexpr WindowSpec kHelpMenuWindow{.row = 9, .col = 25, .height = 7, .width = 33,
                                     .attr = Attr::Panel, .frame = Frame::Double, .shadow = Shadow::Right};
constexpr WindowSpec kHelpFrame{.row = 1, .col = 4, .height = 20, .width = 73,
                                .attr = Attr::Panel, .frame = Frame::Double,
                                .shadow = Shadow::Right, .speed = kStandardPace};

// Help lines start at column 6 and so cover columns 6 to 74. kHelpFrame's width is this length
// plus two columns on each side, 73; change them together.
constexpr int kHelpLineLength = 69;

// A horizontal rule of "─" characters.
std::string Rule(int length) { return std::string(std::size_t(length), "─"_cp[0]); }

// Rows 9 and 10 of the General Display help explain the columns the listing
// of each order shows, so they follow SortOrder.
struct ColumnTexts {
  std::string_view row9;
  std::string_view row10;
};

// Entry i belongs to SortOrder i + 1, so the sequence must follow the order numbers. The first
// entry explains all four columns; the second leaves out QRG, the third QRA and the fourth QTH.
constexpr std::array<ColumnTexts, 4> kColumnTexts = {{
    {"QTH = Country (ITU symbol),  QRA = Callsign                          "_cp,
     "QRG = Frequency (kHz),       Pw  = Transmitter Power (kiloWatt)      "_cp},
    {"QTH = Country (ITU symbol),  QRA = Callsign                          "_cp,
     "Pw  = Transmitter Power (kiloWatt)                                   "_cp},
    {"QTH = Country (ITU symbol),  QRG = Frequency (kHz)                   "_cp,
     "Pw  = Transmitter Power (kiloWatt)                                   "_cp},
    {"QRA = Callsign,  QRG = Frequency (KHz)                               "_cp,
     "Pw  = Transmitter Power (kiloWatt)                                   "_cp},
}};

// Blank-filled to `width`; a longer text stays as it is.
std::string Padded(std::string_view text, std::size_t width) {
  std::string padded(text);
  // The test matters because resize would cut a longer text down to width.
  if (padded.size() < width) padded.resize(width, ' ');
  return padded;
}

void GeneralDisplayHelp(Program& p) {
  // The blanks bring the line to 69 characters whatever the name: 3 + n + 6 + (60 - n). The max
  // keeps a name of more than 60 characters from turning into a huge unsigned count. Nothing is
  // put between name and "order.", so the name has to bring its own blank.
  const std::string orderLine = std::string("in "_cp) + p.OrderName + std::string("order."_cp) +
                                std::string(std::size_t(std::max(0, 60 - int(p.OrderName.size()))), ' ');
  PutText(p, 4, 6, "This listing shows information about all Facsimile Weather stations  "_cp, Attr::Text);
  PutText(p, 5, 6, orderLine, Attr::Text);
  PutText(p, 6, 6, "A colon <:> in a record means that the data in that field is the same"_cp, Attr::Text);
  PutText(p, 7, 6, "as in the preceding record, while a <-> means that the data in that  "_cp, Attr::Text);
  PutText(p, 8, 6, Padded("field is NOT known."_cp, kHelpLineLength), Attr::Text);
  const auto order = std::size_t(p.SortOrder);
  // Guards the index below: an order of 0 would wrap at order - 1, and a negative one has already
  // become a huge value in the cast. Outside 1 to 4, rows 9 and 10 are simply not written.
  if (order >= 1 && order <= kColumnTexts.size()) {
    const ColumnTexts& columns = kColumnTexts[order - 1];
    PutText(p, 9, 6, columns.row9, Attr::Text);
    PutText(p, 10, 6, columns.row10, Attr::Text);
  }
  PutText(p, 11, 6, "Rpm = Drum speed (line scan per minute),  var = variable             "_cp, Attr::Text);
  PutText(p, 12, 6, "IOC = Transmission module (Index Of Coöperation)                     "_cp, Attr::Text);
}

// Uses rows 4 to 12, the same nine as GeneralDisplayHelp. ShowHelpFrame has already drawn a rule
// on row 13, which a tenth line would overwrite.
void StationInformationHelp(Program& p) {
  PutText(p, 4, 6, "This listing shows information about one particular facsimile weather"_cp, Attr::Text);
  PutText(p, 5, 6, "station.  Listed are the stations address and the transmission times "_cp, Attr::Text);
  PutText(p, 6, 6, "(GMT/UTC) of weather analysis & prognosis which can be of use for    "_cp, Attr::Text);
  PutText(p, 7, 6, "analysing the current weather situation or predicting the weather.   "_cp, Attr::Text);
  PutText(p, 8, 6, "SFC ANAL    = Surface Analysis   -   SFC PROG    = Surface Prognosis "_cp, Attr::Text);
  PutText(p, 9, 6, "500hPa ANAL = 500 hPa Analysis   -   500hPa PROG = 500 hPa Prognosis "_cp, Attr::Text);
  PutText(p, 10, 6, "SST PROG    = Sea State Prognosis (Sea/Swell & Wave Height)          "_cp, Attr::Text);
  PutText(p, 11, 6, "SAT PICT    = Satellite Picture  -   TROP WNG    = Tropical Warnings "_cp, Attr::Text);
  PutText(p, 12, 6, "<F10> prints ALL known data about the LISTED station to the printer  "_cp, Attr::Text);
}

// The text of the mode inside the frame ShowHelpFrame drew.
void GeneralHelp(Program& p) {
  // Any other MainChoice leaves the rows empty. A further mode needs its text here and its heading
  // in ShowHelpFrame.
  if (p.MainChoice == MainMenuEntry::GeneralDisplay) GeneralDisplayHelp(p);
  if (p.MainChoice == MainMenuEntry::StationInformation) StationInformationHelp(p);
}

void AbbreviationsWindow(Program& p) {
  // The hint pieces below do not join up: <Esc> ends at column 13 and the next piece starts at 15.
  // Clearing the row first keeps letters of the previous hints out of such gaps.
  ClearRows(p, 23, 23);
  PutLine(p, 23, {{3, "      "_cp, Attr::Text},
                  {9, "<Esc>"_cp, Attr::Key},
                  {15, "= "_cp, Attr::Text},
                  {17, "EXIT "_cp, Attr::Target},
                  {22, "Help,"_cp, Attr::Text},
                  {28, "<F2>"_cp, Attr::Key},
                  {33, "= General Help,"_cp, Attr::Text},
                  {49, "<F4>"_cp, Attr::Key},
                  {54, "= ITU Country Codes  "_cp, Attr::Text}});
  OpenWindow(p, kAbbreviationsWindow);
  PutText(p, 6, 17, "STATION ABBREVIATIONS:"_cp, Attr::Label);
  PutText(p, 7, 17, Rule(49), Attr::Text);
  // Eleven entries from index 0 fill rows 8 to 18.
  for (std::size_t i = 0; i < p.AbbreviationTable.size(); ++i)
    PutText(p, int16_t(8 + i), 17, p.AbbreviationTable[i], Attr::Text);
}

void CountryCodesWindow(Program& p) {
  ClearRows(p, 23, 23);
  PutLine(p, 23, {{3, "    "_cp, Attr::Text},
                  {7, "<Esc>"_cp, Attr::Key},
                  {13, "= "_cp, Attr::Text},
                  {15, "EXIT "_cp, Attr::Target},
                  {20, "Help,"_cp, Attr::Text},
                  {26, "<F2>"_cp, Attr::Key},
                  {31, "= General Help,"_cp, Attr::Text},
                  {47, "<F3>"_cp, Attr::Key},
                  {52, "= Station Abbreviations"_cp, Attr::Text}});
  OpenWindow(p, kCountryCodesWindow);
  PutText(p, 5, 6, "I(nternational) T(elecommunications) U(nion) COUNTRY (QTH) List:"_cp, Attr::Label);
  PutText(p, 6, 6, Rule(70), Attr::Text);

  // Three columns of 13, the first two followed by a rule between columns.
  constexpr int kPerColumn = 13;
  // Three characters wide, so a 20-character entry and its rule make up the 23 columns from one
  // list column to the next.
  const std::string columnRule(" │ "_cp);
  for (int entry = 1; entry <= kCountryCount; ++entry) {
    // The list runs down each column before going right. Entry 14 gives column 1, row 7, screen
    // column 29; entry 39 gives column 2, row 19, screen column 52.
    const int column = (entry - 1) / kPerColumn;
    const int16_t row = int16_t(7 + (entry - 1) % kPerColumn);
    // An entry in the first two columns may have at most 20 characters, or it pushes its rule into
    // the next column. The last column has room for 24, which "SW  = Russia (W.Central)" fills
    // exactly.
    const std::string text = column < 2 ? Padded(CountryList[std::size_t(entry)], 20) + columnRule
                                        : Padded(CountryList[std::size_t(entry)], 24);
    PutText(p, row, int16_t(6 + 23 * column), text, Attr::Text);
  }
}

// Each help key closes what is on screen (the menu, then the previous help
// window) and shows its own window; Esc closes it and goes straight back.
void HelpLoop(Program& p) {
  for (;;) {
    // Keys without a meaning here are swallowed, and the window on screen stays as it is.
    do {
      ui::WaitKey(p);
    } while (p.LastKey != ui::kKeyF2 && p.LastKey != ui::kKeyF3 && p.LastKey != ui::kKeyF4 &&
             p.LastKey != ui::kKeyEsc);
    // Relies on one help window being open at this point: HelpMenu's on the first pass, later the
    // one opened by the previous key. A new case must therefore open exactly one window or return.
    // Pressing the key of the window already shown closes it and draws it again.
    ui::CloseWindow(p, 0);
    switch (p.LastKey) {
      case ui::kKeyF2:
        // The frame comes first, since GeneralHelp writes inside it and opens no window of its
        // own.
        ShowHelpFrame(p);
        GeneralHelp(p);
        break;
      case ui::kKeyF3:
        AbbreviationsWindow(p);
        break;
      case ui::kKeyF4:
        CountryCodesWindow(p);
        break;
      default:  // Esc
        // No window is opened on this path, so the browser's screen is uncovered again. Row 23
        // belongs to no help window and has to be blanked and rewritten by hand. LastKey still
        // holds Esc on return, which the listing browser relies on to skip its edge notice.
        PutText(p, 23, 3, std::string(76, ' '), Attr::Label);
        if (p.MainChoice == MainMenuEntry::StationInformation)
          StationHints(p);
        else
          ListingHints(p);
        return;
    }
  }
}

}  // namespace

void HelpMenu(Program& p) {
  OpenWindow(p, kHelpMenuWindow);
  PutText(p, 10, 27,
          p.MainChoice == MainMenuEntry::GeneralDisplay ? "◄ GENERAL DISPLAY HELP MENU ►"_cp
                                                        : "  ◄ STATION INFO HELP MENU ►"_cp,
          Attr::Label);
  PutText(p, 11, 27, Rule(29), Attr::Text);
  PutText(p, 12, 27, "<F2> = General Help          "_cp, Attr::Text);
  PutText(p, 13, 27, "<F3> = Station Abbreviations "_cp, Attr::Text);
  PutText(p, 14, 27, "<F4> = ITU Country Codes     "_cp, Attr::Text);

  // The long runs of blanks at both ends wipe the browser's hints, so this row is written without
  // ClearRows.
  PutLine(p, 23, {{3, "                              "_cp, Attr::Text},
                  {33, "<Esc>"_cp, Attr::Key},
                  {38, " = "_cp, Attr::Text},
                  {41, "EXIT "_cp, Attr::Target},
                  {46, "Help                             "_cp, Attr::Text}});
  // The menu window is left open for HelpLoop, whose first accepted key closes it; closing it here
  // as well would take away a window of the browser.
  HelpLoop(p);
}

// Leaves the frame open for its caller to close, with rows 4 to 12 free for the mode's text.
void ShowHelpFrame(Program& p) {
  ClearRows(p, 23, 23);
  PutLine(p, 23, {{3, " "_cp, Attr::Text},
                  {4, "<Esc>"_cp, Attr::Key},
                  {10, "= "_cp, Attr::Text},
                  {12, "EXIT "_cp, Attr::Target},
                  {17, "Help,"_cp, Attr::Text},
                  {23, "<F3>"_cp, Attr::Key},
                  {28, "= Station Abbreviations,"_cp, Attr::Text},
                  {53, "<F4>"_cp, Attr::Key},
                  {58, "= ITU Country Codes  "_cp, Attr::Text}});
  OpenWindow(p, kHelpFrame);
  if (p.MainChoice == MainMenuEntry::GeneralDisplay) PutText(p, 2, 6, "GENERAL DISPLAY HELP:"_cp, Attr::Label);
  if (p.MainChoice == MainMenuEntry::StationInformation) PutText(p, 2, 6, "STATION INFO HELP:"_cp, Attr::Label);
  PutText(p, 3, 6, Rule(kHelpLineLength), Attr::Text);
  PutText(p, 13, 6, Rule(kHelpLineLength), Attr::Text);
  // The 13 in these lines is the browser's page, listing rows 8 to 20. It is plain text and does
  // not follow the browser's constants, so a change of page size has to be repeated here.
  PutText(p, 14, 6, "Used keys: <Home>  =  Go to TOP of the listing (First 13 stations)   "_cp, Attr::Text);
  PutText(p, 15, 6, "           <End>   =  Go to END of the listing (Last 13 stations)    "_cp, Attr::Text);
  PutText(p, 16, 6, "           <PgDn>  =  Step DOWN one page (= 13 stations)             "_cp, Attr::Text);
  PutText(p, 17, 6, "           <PgUp>  =  Go UP one page (= 13 stations)                 "_cp, Attr::Text);
  PutText(p, 18, 6, "           <↓>     =  Step DOWN one record in the listing            "_cp, Attr::Text);
  PutText(p, 19, 6, "           <↑>     =  Go UP one record in the listing                "_cp, Attr::Text);
}

}  // namespace talvo
