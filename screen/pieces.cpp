#include "screen/pieces.h"

#include <cmath>
#include <string>

#include "ui/cp437.h"
#include "ui/text_output.h"
#include "ui/windows.h"

namespace talvo {

using ui::OpenWindow;
using ui::PutText;

int16_t CenterColumn(int centre, int length) {
  return int16_t(std::nearbyint(centre - length / 2.0));  // default rounding: a half to the even
}

void ClearRows(Program& p, int first, int last) {
  static const std::string blanks(76, ' ');
  for (int row = first; row <= last; ++row) PutText(p, int16_t(row), 3, blanks, 112);
}

void BaseWindow(Program& p) { OpenWindow(p, 1, 1, 24, 78, 120, 1, 0, 20); }

void ShowBannerBar(Program& p) {
  OpenWindow(p, 22, 2, 3, 78, 120, 1, 1, 0);
  PutText(p, 23, CenterColumn(41, int(p.BannerLine.size())), " " + p.BannerLine + " ", 127);
}

void TitleBox(Program& p) {
  OpenWindow(p, 2, 18, 2, 45, 127, 2, 2, 0);
  PutText(p, 3, 20, " TALVO v1.2 - Facsimile Weather Stations "_cp, 15);
}

void FooterBar(Program& p) { OpenWindow(p, 22, 1, 2, 78, 120, 2, 0, 0); }

void PutLine(Program& p, int16_t row, std::initializer_list<TextPiece> pieces) {
  for (const TextPiece& piece : pieces) PutText(p, row, piece.column, piece.text, piece.attribute);
}

void MainMenuHints(Program& p) {
  PutLine(p, 23, {{19, "Use"_cp, 112},
                  {23, "↑"_cp, 127},
                  {25, "and"_cp, 112},
                  {29, "↓"_cp, 127},
                  {31, "keys to select and press"_cp, 112},
                  {56, "<Enter>"_cp, 127}});
}

void SubMenuHints(Program& p) {
  PutLine(p, 23, {{4, "Use"_cp, 112},
                  {8, "↑"_cp, 127},
                  {10, "&"_cp, 112},
                  {12, "↓"_cp, 127},
                  {14, "keys to select and press"_cp, 112},
                  {39, "<Enter>"_cp, 127},
                  {47, "or press"_cp, 112},
                  {56, "<Esc>"_cp, 127},
                  {62, "for the"_cp, 112},
                  {70, "Main Menu"_cp, 120}});
}

}  // namespace talvo
