// talvo: the weather-facsimile station database.  No arguments, no settings
// files: the data file TALVO.DAT is read from the current directory.
#include <cstdio>

#include "app/startup.h"
#include "ui/terminal_console.h"

int main(int argc, char**) {
  if (argc > 1) {
    std::fputs("usage: talvo   (no arguments; reads TALVO.DAT in the current directory)\n", stderr);
    return 2;
  }
  talvo::Program program(talvo::ui::MakeTerminalConsole());
  return talvo::RunTalvo(program);
}
