#include "bench/pty_session.h"

// Last: its macros (lines, columns, ...) would clash with ordinary names.
#define NCURSES_NOMACROS
#include <curses.h>
#include <term.h>

namespace talvo::bench {

TerminalKeys KeysOf(const std::string& term) {
  int error = 0;
  if (setupterm(term.c_str(), -1, &error) != OK) Fail("no terminfo entry for " + term);
  auto key = [&](const char* name) {
    const char* value = tigetstr(name);
    if (!value || value == reinterpret_cast<const char*>(-1)) Fail(term + " has no " + name);
    return std::string(value);
  };
  TerminalKeys keys{key("knp"), key("khome")};
  del_curterm(cur_term);
  return keys;
}

}  // namespace talvo::bench
