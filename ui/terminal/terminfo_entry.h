// The terminal's terminfo entry, loaded without a curses screen: the console
// writes its own output and reads capabilities with tigetstr and tigetnum.
#pragma once

#include <string>

namespace talvo::ui {

// Loads the entry of $TERM for the terminal on fd; false when there is none.
bool LoadTerminfo(int fd);
// Frees what LoadTerminfo loaded.
void UnloadTerminfo();

// A string capability of the loaded entry ("" when the terminal has none),
// with its parameters filled in where it takes them.
std::string TerminfoString(const char* name);
std::string TerminfoString(const char* name, int first, int second = 0);
// A numeric capability of the loaded entry, -1 when the terminal has none.
int TerminfoNumber(const char* name);
// Whether the loaded entry has this boolean capability.
bool TerminfoFlag(const char* name);

}  // namespace talvo::ui
