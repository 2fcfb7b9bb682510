// Running a command line through the command interpreter, for the terminal
// backend (which has given the terminal back to the shell meanwhile).
#pragma once

#include <string>

namespace talvo::ui {

// The directory of the running executable ("" when it cannot be told), put
// first on the command's PATH so the program's companion tools are found.
std::string ExecutableDirectory();

// Runs `/bin/sh -c commandLine` with `firstOnPath` in front of PATH and waits
// for it to end.  Like system(), the caller ignores SIGINT and SIGQUIT
// meanwhile: they are the command's.  False, with the reason, when the shell
// cannot be started.
bool RunThroughShell(const std::string& commandLine, const std::string& firstOnPath, std::string& error);

}  // namespace talvo::ui
