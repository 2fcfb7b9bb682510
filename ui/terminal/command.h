// Running a command line through the command interpreter, for the terminal
// backend (which has given the terminal back to the shell meanwhile).
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

namespace talvo::ui {

// The directory of the running executable ("" when it cannot be told), put
// first on the command's PATH so the program's companion tools are found.
std::string ExecutableDirectory();

// The command's program as the shell would find it: the path of the first
// executable `name` in `firstOnPath`, then on PATH; "" when there is none.
std::string FindProgram(const std::string& name, const std::string& firstOnPath);

// Runs `/bin/sh -c "exec commandLine"` with `firstOnPath` in front of PATH and
// waits for it to end; the shell makes way for the command, so the process
// waited for is the command itself, and `running` is told its process id
// while it runs (0 afterwards).  Like system(), the caller ignores SIGINT and
// SIGQUIT meanwhile: they are the command's.  False, with the reason, when
// its program is not found (then nothing is started) or cannot be run, or
// the shell cannot be started.
bool RunThroughShell(const std::string& commandLine, const std::string& firstOnPath, std::string& error,
                     const std::function<void(pid_t)>& running = {});

}  // namespace talvo::ui
