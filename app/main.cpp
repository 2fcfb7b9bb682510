// talvo: the weather-facsimile station database.  No settings files: the data
// file TALVO.DAT is read from the current directory, or else from the data
// directory installed beside the program.
#include <cstdio>
#include <string>

#include "app/data_lookup.h"
#include "app/startup.h"
#include "build_config.h"
#include "ui/terminal/console.h"

namespace {

constexpr const char* kUsage = "Usage: talvo [--help | --version]\n";

void PrintHelp(const std::string& installedDirectory) {
  std::printf(
      "%s\n"
      "TALVO, the database of HF weather-facsimile (radiofax) stations: a full-screen,\n"
      "keyboard-driven program for a terminal of at least 80x25; each screen shows\n"
      "its keys, F1 gives help and Esc on the main menu ends it.\n"
      "\n"
      "The station data file TALVO.DAT is read from the current directory, or else\n"
      "from %s.\n"
      "Printouts go where TALVO_PRINTER says: a file (appended to), a printer device,\n"
      "or |command (run with the printout on its input).  Unset: the default CUPS\n"
      "printer through lp when there is one, else TALVO.PRN in the current directory.\n"
      "\n"
      "  --help     show this text and exit\n"
      "  --version  show the version and exit\n",
      kUsage, installedDirectory.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  const std::string installedDirectory = talvo::InstalledDataDirectory(talvo::RunningExecutablePath());
  if (argc > 1) {
    const std::string argument = argv[1];
    if (argc == 2 && argument == "--help") {
      PrintHelp(installedDirectory);
      return 0;
    }
    if (argc == 2 && argument == "--version") {
      std::printf("talvo %s\n", TALVO_VERSION);
      return 0;
    }
    const bool known = argument == "--help" || argument == "--version";
    std::fprintf(stderr, "talvo: unexpected argument '%s'\n%s", known ? argv[2] : argv[1], kUsage);
    return 2;
  }
  talvo::Program program(talvo::ui::MakeTerminalConsole());
  const talvo::DataFileChoice data = talvo::ChooseDataFile(installedDirectory);
  program.DataFilePath = data.path;
  program.DataFileNotIn = data.notFound;
  return talvo::RunTalvo(program);
}
