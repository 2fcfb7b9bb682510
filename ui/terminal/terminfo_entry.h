// The terminal's terminfo entry, loaded without a curses screen: the console
// writes its own output and reads capabilities with tigetstr and tigetnum.
#pragma once

namespace talvo::ui {

// Loads the entry of $TERM for the terminal on fd; false when there is none.
bool LoadTerminfo(int fd);
// Frees what LoadTerminfo loaded.
void UnloadTerminfo();

}  // namespace talvo::ui
