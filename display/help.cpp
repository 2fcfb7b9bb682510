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

using ui::OpenWindow;
using ui::PutText;

constexpr int16_t kGeneralDisplay = 1;
constexpr int16_t kStationInformation = 3;

constexpr int kHelpLineLength = 69;

// A horizontal rule of "─" characters.
std::string Rule(int length) { return std::string(std::size_t(length), "─"_cp[0]); }

// Rows 9 and 10 of the General Display help explain the columns the listing
// of each order shows, so they follow SortOrder.
struct ColumnTexts {
  std::string_view row9;
  std::string_view row10;
};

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
  if (padded.size() < width) padded.resize(width, ' ');
  return padded;
}

void GeneralDisplayHelp(Program& p) {
  const std::string orderLine = std::string("in "_cp) + p.OrderName + std::string("order."_cp) +
                                std::string(std::size_t(std::max(0, 60 - int(p.OrderName.size()))), ' ');
  PutText(p, 4, 6, "This listing shows information about all Facsimile Weather stations  "_cp, 112);
  PutText(p, 5, 6, orderLine, 112);
  PutText(p, 6, 6, "A colon <:> in a record means that the data in that field is the same"_cp, 112);
  PutText(p, 7, 6, "as in the preceding record, while a <-> means that the data in that  "_cp, 112);
  PutText(p, 8, 6, Padded("field is NOT known."_cp, kHelpLineLength), 112);
  if (p.SortOrder >= 1 && p.SortOrder <= int16_t(kColumnTexts.size())) {
    const ColumnTexts& columns = kColumnTexts[std::size_t(p.SortOrder - 1)];
    PutText(p, 9, 6, columns.row9, 112);
    PutText(p, 10, 6, columns.row10, 112);
  }
  PutText(p, 11, 6, "Rpm = Drum speed (line scan per minute),  var = variable             "_cp, 112);
  PutText(p, 12, 6, "IOC = Transmission module (Index Of Coöperation)                     "_cp, 112);
}

void StationInformationHelp(Program& p) {
  PutText(p, 4, 6, "This listing shows information about one particular facsimile weather"_cp, 112);
  PutText(p, 5, 6, "station.  Listed are the stations address and the transmission times "_cp, 112);
  PutText(p, 6, 6, "(GMT/UTC) of weather analysis & prognosis which can be of use for    "_cp, 112);
  PutText(p, 7, 6, "analysing the current weather situation or predicting the weather.   "_cp, 112);
  PutText(p, 8, 6, "SFC ANAL    = Surface Analysis   -   SFC PROG    = Surface Prognosis "_cp, 112);
  PutText(p, 9, 6, "500hPa ANAL = 500 hPa Analysis   -   500hPa PROG = 500 hPa Prognosis "_cp, 112);
  PutText(p, 10, 6, "SST PROG    = Sea State Prognosis (Sea/Swell & Wave Height)          "_cp, 112);
  PutText(p, 11, 6, "SAT PICT    = Satellite Picture  -   TROP WNG    = Tropical Warnings "_cp, 112);
  PutText(p, 12, 6, "<F10> prints ALL known data about the LISTED station to the printer  "_cp, 112);
}

// The text of the mode inside the frame ShowHelpFrame drew.
void GeneralHelp(Program& p) {
  if (p.MainChoice == kGeneralDisplay) GeneralDisplayHelp(p);
  if (p.MainChoice == kStationInformation) StationInformationHelp(p);
}

void AbbreviationsWindow(Program& p) {
  ClearRows(p, 23, 23);
  PutLine(p, 23, {{3, "      "_cp, 112},
                  {9, "<Esc>"_cp, 127},
                  {15, "= "_cp, 112},
                  {17, "EXIT "_cp, 120},
                  {22, "Help,"_cp, 112},
                  {28, "<F2>"_cp, 127},
                  {33, "= General Help,"_cp, 112},
                  {49, "<F4>"_cp, 127},
                  {54, "= ITU Country Codes  "_cp, 112}});
  OpenWindow(p, 5, 15, 15, 53, 127, 2, 2, -1);
  PutText(p, 6, 17, "STATION ABBREVIATIONS:"_cp, 127);
  PutText(p, 7, 17, Rule(49), 112);
  for (std::size_t i = 0; i < p.AbbreviationTable.size(); ++i)
    PutText(p, int16_t(8 + i), 17, p.AbbreviationTable[i], 112);
}

void CountryCodesWindow(Program& p) {
  ClearRows(p, 23, 23);
  PutLine(p, 23, {{3, "    "_cp, 112},
                  {7, "<Esc>"_cp, 127},
                  {13, "= "_cp, 112},
                  {15, "EXIT "_cp, 120},
                  {20, "Help,"_cp, 112},
                  {26, "<F2>"_cp, 127},
                  {31, "= General Help,"_cp, 112},
                  {47, "<F3>"_cp, 127},
                  {52, "= Station Abbreviations"_cp, 112}});
  OpenWindow(p, 4, 3, 17, 75, 127, 2, 2, -1);
  PutText(p, 5, 6, "I(nternational) T(elecommunications) U(nion) COUNTRY (QTH) List:"_cp, 127);
  PutText(p, 6, 6, Rule(70), 112);

  // Three columns of 13, the first two followed by a rule between columns.
  constexpr int kPerColumn = 13;
  const std::string columnRule(" │ "_cp);
  for (int entry = 1; entry <= kCountryCount; ++entry) {
    const int column = (entry - 1) / kPerColumn;
    const int16_t row = int16_t(7 + (entry - 1) % kPerColumn);
    const std::string text = column < 2 ? Padded(CountryList[std::size_t(entry)], 20) + columnRule
                                        : Padded(CountryList[std::size_t(entry)], 24);
    PutText(p, row, int16_t(6 + 23 * column), text, 112);
  }
}

// Each help key closes what is on screen (the menu, then the previous help
// window) and shows its own window; Esc closes it and goes straight back.
void HelpLoop(Program& p) {
  for (;;) {
    do {
      ui::WaitKey(p);
    } while (p.LastKey != ui::kKeyF2 && p.LastKey != ui::kKeyF3 && p.LastKey != ui::kKeyF4 &&
             p.LastKey != ui::kKeyEsc);
    ui::CloseWindow(p, 0);
    switch (p.LastKey) {
      case ui::kKeyF2:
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
        PutText(p, 23, 3, std::string(76, ' '), 127);
        if (p.MainChoice == kStationInformation)
          StationHints(p);
        else
          ListingHints(p);
        return;
    }
  }
}

}  // namespace

void HelpMenu(Program& p) {
  OpenWindow(p, 9, 25, 7, 33, 127, 2, 2, 0);
  PutText(p, 10, 27,
          p.MainChoice == kGeneralDisplay ? "◄ GENERAL DISPLAY HELP MENU ►"_cp : "  ◄ STATION INFO HELP MENU ►"_cp,
          127);
  PutText(p, 11, 27, Rule(29), 112);
  PutText(p, 12, 27, "<F2> = General Help          "_cp, 112);
  PutText(p, 13, 27, "<F3> = Station Abbreviations "_cp, 112);
  PutText(p, 14, 27, "<F4> = ITU Country Codes     "_cp, 112);

  PutLine(p, 23, {{3, "                              "_cp, 112},
                  {33, "<Esc>"_cp, 127},
                  {38, " = "_cp, 112},
                  {41, "EXIT "_cp, 120},
                  {46, "Help                             "_cp, 112}});
  HelpLoop(p);
}

void ShowHelpFrame(Program& p) {
  ClearRows(p, 23, 23);
  PutLine(p, 23, {{3, " "_cp, 112},
                  {4, "<Esc>"_cp, 127},
                  {10, "= "_cp, 112},
                  {12, "EXIT "_cp, 120},
                  {17, "Help,"_cp, 112},
                  {23, "<F3>"_cp, 127},
                  {28, "= Station Abbreviations,"_cp, 112},
                  {53, "<F4>"_cp, 127},
                  {58, "= ITU Country Codes  "_cp, 112}});
  OpenWindow(p, 1, 4, 20, 73, 127, 2, 2, -1);
  if (p.MainChoice == kGeneralDisplay) PutText(p, 2, 6, "GENERAL DISPLAY HELP:"_cp, 127);
  if (p.MainChoice == kStationInformation) PutText(p, 2, 6, "STATION INFO HELP:"_cp, 127);
  PutText(p, 3, 6, Rule(kHelpLineLength), 112);
  PutText(p, 13, 6, Rule(kHelpLineLength), 112);
  PutText(p, 14, 6, "Used keys: <Home>  =  Go to TOP of the listing (First 13 stations)   "_cp, 112);
  PutText(p, 15, 6, "           <End>   =  Go to END of the listing (Last 13 stations)    "_cp, 112);
  PutText(p, 16, 6, "           <PgDn>  =  Step DOWN one page (= 13 stations)             "_cp, 112);
  PutText(p, 17, 6, "           <PgUp>  =  Go UP one page (= 13 stations)                 "_cp, 112);
  PutText(p, 18, 6, "           <↓>     =  Step DOWN one record in the listing            "_cp, 112);
  PutText(p, 19, 6, "           <↑>     =  Go UP one record in the listing                "_cp, 112);
}

}  // namespace talvo
