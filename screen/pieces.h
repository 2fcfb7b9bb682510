// Screen pieces every screen shares: title boxes, footer bars, key hints, centring.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "context/program.h"
#include "ui/palette.h"
#include "ui/windows.h"

namespace talvo {

// Column where a text of `length` characters starts when centred about
// `centre`: centre - length / 2, the nearest whole number, a half to the even.
int16_t CenterColumn(int centre, int length);

// Blanks columns 3-78 of rows first..last as Text; nothing when first > last.
void ClearRows(Program& p, int first, int last);

// The window under every later screen, rows 1-24, columns 2-79.
void BaseWindow(Program& p);

// The bar at the bottom of the opening and closing screens with the banner line.
void ShowBannerBar(Program& p);

// The window that says what the program is busy with (" PRINTING", " SORTING"):
// two rows, framed, with a shadow, opened at the routine's pace.
constexpr ui::WindowSpec ProgressWindow(int16_t row, int16_t col, int16_t width) {
  return {.row = row,
          .col = col,
          .height = 2,
          .width = width,
          .attr = ui::Attr::Panel,
          .frame = ui::Frame::Double,
          .shadow = ui::Shadow::Right,
          .speed = 20};
}

// The main menu's title window (rows 2-4) and key-hint window (rows 22-24).
void TitleBox(Program& p);
void FooterBar(Program& p);

// One text of a line of several colours, such as a key-hint line.
struct TextPiece {
  int16_t column;
  std::string_view text;
  ui::Attr attribute;
};

// Writes the pieces on `row`, each at its column in its attribute.
void PutLine(Program& p, int16_t row, std::initializer_list<TextPiece> pieces);

// Key-hint lines on row 23: the main menu's, the print and maps menus', and
// Station Information's (over the whole row; the printer question puts it
// back when it is answered with Esc).
void MainMenuHints(Program& p);
void SubMenuHints(Program& p);
void StationHints(Program& p);

}  // namespace talvo
