// talvo-dat build: the station source to the data file and the address file.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "data/station_data.h"

namespace talvo {

inline constexpr const char* kBuildHelp =
    "Usage: talvo-dat build [SOURCE [DAT ADR]]\n"
    "\n"
    "Reads the station source SOURCE (see README.md, \"The station source\"),\n"
    "forms its station lines in frequency order with the end marker, the banner,\n"
    "the caption and ten detail lines per station, checks them as 'check' does,\n"
    "and writes the data file DAT, the address file ADR and, beside DAT, the\n"
    "frequency facts file TALVO.FRQ (reference, sideband, status and dates of\n"
    "each station line) and the map areas file TALVO.MAP (each station's chart\n"
    "areas and the area of each of its charts).  Errors are reported\n"
    "as SOURCE:LINE: message, and nothing is written.  The table sizes are the\n"
    "source's: DAT ends with a size line when they are not 253 and 86.\n"
    "Without DAT and ADR the three files go into your data folder\n"
    "($XDG_DATA_HOME/talvo, by default ~/.local/share/talvo), where talvo reads\n"
    "them first after the current directory; without SOURCE as well, from the\n"
    "station source kept there (see 'talvo-dat edit').\n";

// Exit status as the other commands: 0 fine, 1 a rule broken, 2 I/O error.
// The folder of DAT is locked for writers while it runs (a second build
// waits); the files are written all or none.
int BuildFromSource(const std::string& source, const std::string& dat, const std::string& adr, std::ostream& errors);
// The same into a data folder, locked, its files replaced as one set
// (FileSet::WriteGeneration).
int BuildIntoFolder(const std::string& source, const std::string& folder, std::ostream& errors);

struct BuildFinding {
  std::string file;  // the source, or the data file it would make
  int line;          // 0 for the file as a whole
  std::string message;
  bool warning = false;
};

// The three files a station source makes, in memory; nothing is written.
struct PreparedBuild {
  std::vector<BuildFinding> findings;
  bool clean = false;  // no error: the files below are made
  TableSizes sizes;
  std::string dat, adr, frq, map;
};
PreparedBuild PrepareBuild(std::string_view text, const std::string& sourceName, const std::string& datName);
void ReportBuild(const PreparedBuild& built, std::ostream& errors);
// DAT, ADR, and TALVO.FRQ and TALVO.MAP beside DAT, all or none.
int WriteBuild(const PreparedBuild& built, const std::string& dat, const std::string& adr, std::ostream& errors);
// Every file of the build into the data folder as one set; the caller holds
// the folder's WriterLock.
int WriteBuildIntoFolder(const PreparedBuild& built, const std::string& folder, std::ostream& errors);

}  // namespace talvo
