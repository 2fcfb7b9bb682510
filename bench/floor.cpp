// The floor: the least a C++ ncursesw program needs to show an 80 x 25 colour
// screen and wait for a key, with the C++ library in use as in any C++
// program.  The benchmark measures TALVO against it.
#include <clocale>
#include <string>

#define NCURSES_WIDECHAR 1
#include <curses.h>

int main() {
  std::setlocale(LC_ALL, "");
  initscr();
  cbreak();
  noecho();
  start_color();
  for (short pair = 1; pair < 64; ++pair) init_pair(pair, short(pair % 8), short(pair / 8));
  for (int row = 0; row < 25; ++row) {
    const std::wstring text(80, L'\u2592');
    for (int column = 0; column < 80; ++column) {
      attrset(COLOR_PAIR(1 + (row + column) % 63));
      mvaddnwstr(row, column, &text[std::size_t(column)], 1);
    }
  }
  refresh();
  getch();
  endwin();
  return 0;
}
