// talvo-dat build: the station source to the data file and the address file.
#pragma once

#include <iosfwd>
#include <string>

namespace talvo {

inline constexpr const char* kBuildHelp =
    "Usage: talvo-dat build SOURCE DAT ADR\n"
    "\n"
    "Reads the station source SOURCE (see README.md, \"The station source\"),\n"
    "forms its station lines in frequency order with the end marker, the banner,\n"
    "the caption and ten detail lines per station, checks them as 'check' does,\n"
    "and writes the data file DAT, the address file ADR and, beside DAT, the\n"
    "frequency facts file TALVO.FRQ (reference, sideband, status and dates of\n"
    "each station line).  Errors are reported\n"
    "as SOURCE:LINE: message, and nothing is written.  The table sizes are the\n"
    "source's: DAT ends with a size line when they are not 253 and 86.\n";

// Exit status as the other commands: 0 fine, 1 a rule broken, 2 I/O error.
int BuildFromSource(const std::string& source, const std::string& dat, const std::string& adr, std::ostream& errors);

}  // namespace talvo
