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

}  // namespace talvo::ui
