/*
 * Looks up terminal capabilities in the entry that setupterm leaves in cur_term; with no current
 * entry, each lookup reports the capability as absent.
 */
#include "ui/terminal/terminfo_entry.h"

// Alone in this file: term.h's capability macros (lines, columns, ...) would
// clash with ordinary names anywhere else.
#include <curses.h>
#include <term.h>

namespace talvo::ui {

bool LoadTerminfo(int fd) {
  int status = 0;
  return setupterm(nullptr, fd, &status) == OK;
}

void UnloadTerminfo() {
  if (cur_term) del_curterm(cur_term);
}

std::string TerminfoString(const char* name) {
  const char* value = cur_term ? tigetstr(const_cast<char*>(name)) : nullptr;
  // The (char*)-1 answer means the name is not a string capability, null that the terminal lacks
  // it.
  if (!value || value == reinterpret_cast<const char*>(-1)) return {};
  return value;
}

std::string TerminfoString(const char* name, int first, int second) {
  const std::string pattern = TerminfoString(name);
  if (pattern.empty()) return {};
  const char* filled = tiparm(pattern.c_str(), first, second);
  return filled ? filled : "";
}

int TerminfoNumber(const char* name) {
  // tigetnum tells -1 (absent) from -2 (not numeric); callers see -1 for both.
  const int value = cur_term ? tigetnum(const_cast<char*>(name)) : -1;
  return value < 0 ? -1 : value;
}

bool TerminfoFlag(const char* name) { return cur_term && tigetflag(const_cast<char*>(name)) > 0; }

}  // namespace talvo::ui
