/*
 * Draws the windows, title, banner and key hints that the screens have in common. The fixed window
 * specs give place and colours, and the functions open a window and write text over it by absolute
 * screen row and column, so moving a window means changing the columns and rows of its texts too.
 * The menu hints go on row 23, inside the bar that FooterBar opens, so the bar comes first.
 */
#include "screen/pieces.h"

#include <string>

#include "ui/cp437.h"
#include "ui/rounding.h"
#include "ui/text_output.h"
#include "ui/windows.h"

namespace talvo {

using ui::Attr;
using ui::Frame;
using ui::OpenWindow;
using ui::PutText;
using ui::Shadow;
using ui::WindowSpec;

namespace {

constexpr WindowSpec kBaseWindow{
    .row = 1, .col = 1, .height = 24, .width = 78, .attr = Attr::Screen, .frame = Frame::Single, .speed = 20};
constexpr WindowSpec kBannerBar{.row = 22,
                                .col = 2,
                                .height = 3,
                                .width = 78,
                                .attr = Attr::Screen,
                                .frame = Frame::Single,
                                .shadow = Shadow::Left};
constexpr WindowSpec kTitleBox{.row = 2,
                               .col = 18,
                               .height = 2,
                               .width = 45,
                               .attr = Attr::Panel,
                               .frame = Frame::Double,
                               .shadow = Shadow::Right};
constexpr WindowSpec kFooterBar{
    .row = 22, .col = 1, .height = 2, .width = 78, .attr = Attr::Screen, .frame = Frame::Double};

}  // namespace

// Dividing by 2.0 keeps the half for NearestEven to settle: centre 41 and length 45 give 18.5 and
// so column 18, where integer division would give 19.
int16_t CenterColumn(int centre, int length) {
  return int16_t(ui::NearestEven(centre - length / 2.0));  // a half to the even
}

void ClearRows(Program& p, int first, int last) {
  // 76 blanks from column 3 end at column 78, so the base window's frame at columns 2 and 79
  // stays.
  static const std::string blanks(76, ' ');
  for (int row = first; row <= last; ++row) PutText(p, int16_t(row), 3, blanks, Attr::Text);
}

void BaseWindow(Program& p) { OpenWindow(p, kBaseWindow); }

void ShowBannerBar(Program& p) {
  OpenWindow(p, kBannerBar);
  // The column is worked out without the two added blanks: a banner of 16 characters gives 41 - 8
  // = 33, so the leading blank goes there and the banner itself starts at 34.
  PutText(p, 23, CenterColumn(41, int(p.BannerLine.size())), " " + p.BannerLine + " ", Attr::Label);
}

void TitleBox(Program& p) {
  OpenWindow(p, kTitleBox);
  PutText(p, 3, 20, " TALVO v1.2 - Facsimile Weather Stations "_cp, Attr::Title);
}

void FooterBar(Program& p) { OpenWindow(p, kFooterBar); }

void PutLine(Program& p, int16_t row, std::initializer_list<TextPiece> pieces) {
  for (const TextPiece& piece : pieces) PutText(p, row, piece.column, piece.text, piece.attribute);
}

void MainMenuHints(Program& p) {
  PutLine(p, 23, {{19, "Use"_cp, Attr::Text},
                  {23, "↑"_cp, Attr::Key},
                  {25, "and"_cp, Attr::Text},
                  {29, "↓"_cp, Attr::Key},
                  {31, "keys to select and press"_cp, Attr::Text},
                  {56, "<Enter>"_cp, Attr::Key}});
}

void SubMenuHints(Program& p) {
  PutLine(p, 23, {{4, "Use"_cp, Attr::Text},
                  {8, "↑"_cp, Attr::Key},
                  {10, "&"_cp, Attr::Text},
                  {12, "↓"_cp, Attr::Key},
                  {14, "keys to select and press"_cp, Attr::Text},
                  {39, "<Enter>"_cp, Attr::Key},
                  {47, "or press"_cp, Attr::Text},
                  {56, "<Esc>"_cp, Attr::Key},
                  {62, "for the"_cp, Attr::Text},
                  {70, "Main Menu"_cp, Attr::Target}});
}

void StationHints(Program& p) {
  // The pieces leave gaps, such as columns 12 and 26, which would keep old text if the row were
  // not blanked first.
  ClearRows(p, 23, 23);
  PutLine(p, 23, {{3, "  "_cp, Attr::Text},
                  {5, "<Space>"_cp, Attr::Key},
                  {13, "= Back to the"_cp, Attr::Text},
                  {27, "Main Menu"_cp, Attr::Target},
                  {36, ","_cp, Attr::Text},
                  {38, "<F1>"_cp, Attr::Key},
                  {43, "= Help,"_cp, Attr::Text},
                  {51, "<F10>"_cp, Attr::Key},
                  {57, "= Print station data  "_cp, Attr::Text}});
}

}  // namespace talvo
