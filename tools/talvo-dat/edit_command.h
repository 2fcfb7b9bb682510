// talvo-dat edit: the user's own copy of the station source, edited in the
// user's editor and built into the user's data folder once it is clean.
#pragma once

#include <iosfwd>
#include <string>

namespace talvo {

inline constexpr const char* kEditHelp =
    "Usage: talvo-dat edit\n"
    "\n"
    "Opens stations.txt of your data folder ($XDG_DATA_HOME/talvo, by default\n"
    "~/.local/share/talvo) in $VISUAL, else $EDITOR, else vi; on first use it is\n"
    "a copy of the shipped station source.  When the editor ends, the source is\n"
    "checked as 'build' checks it: clean, TALVO.DAT, TALVO.ADR, TALVO.FRQ and\n"
    "TALVO.MAP are built beside it, where talvo reads them first after the\n"
    "current directory;\n"
    "with errors, the source is opened again with the errors listed at its top\n"
    "(lines starting \"#!\", taken away again), and nothing is written.  Leaving\n"
    "the editor without a change while errors remain gives up: the data built\n"
    "before stays as it was, and the exit status is 1.\n";

// The station source talvo-dat was shipped with: stations.txt in the
// installed data directory beside its bin/ folder, else beside the program
// (the build folder).  Empty when neither holds one.
std::string ShippedStationSource(const std::string& executablePath);

// Exit status as the other commands: 0 built, 1 the source still has errors
// or the editor failed, 2 an I/O error or no data folder.
int EditUserSource(const std::string& shippedSource, std::ostream& out, std::ostream& errors);

}  // namespace talvo
