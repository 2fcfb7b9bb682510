// talvo: the weather-facsimile station database.  No settings files: the data
// file TALVO.DAT is read from the current directory, else from the user's data
// folder, else from the data directory installed beside the program.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "data/data_lookup.h"
#include "app/startup.h"
#include "build_config.h"
#include "onair/board.h"
#include "onair/now_command.h"
#include "onair/tune_command.h"
#include "data/user_data.h"
#include "ui/terminal/console.h"

namespace {

// Printed twice over: as the first part of --help, and on stderr after the message for an
// unexpected argument.
constexpr const char* kUsage =
    "Usage: talvo [--help | --version]\n"
    "       talvo now [OPTION]...     (talvo now --help)\n"
    "       talvo tune STATION [kHz]  (talvo tune --help)\n";

// The three %s of the format are filled in order: the usage lines, the user's data folder, the
// installed directory. An empty user folder is shown as its usual place, written with ~. A string
// returned within the call lives until printf has returned, so its c_str() stays valid that long.
void PrintHelp(const std::string& installedDirectory) {
  std::printf(
      "%s\n"
      "TALVO, the database of HF weather-facsimile (radiofax) stations: a full-screen,\n"
      "keyboard-driven program for a terminal of at least 80x25; each screen shows\n"
      "its keys, F1 gives help and Esc on the main menu ends it.\n"
      "\n"
      "The station data file TALVO.DAT is read from the first of these that holds\n"
      "one, TALVO.ADR (addresses) and TALVO.FRQ (frequency facts) from beside it:\n"
      "  the current directory\n"
      "  %s (your own data: $XDG_DATA_HOME/talvo)\n"
      "  %s (the installed data)\n"
      "'talvo-dat edit' opens your copy of the station source in $VISUAL or\n"
      "$EDITOR and builds your own data from it.\n"
      "Printouts go where TALVO_PRINTER says: a file (appended to), a printer device,\n"
      "or |command (run with the printout on its input).  Unset: the default CUPS\n"
      "printer through lp when there is one, else TALVO.PRN in the current directory.\n"
      "\n"
      "  now        the broadcasts on the air and the next ones (--json, --watch)\n"
      "  tune       tune the radio to a station through rigctld (TALVO_RIG=host:port)\n"
      "  --help     show this text and exit\n"
      "  --version  show the version and exit\n",
      kUsage, talvo::UserDataDirectory().empty() ? "~/.local/share/talvo" : talvo::UserDataDirectory().c_str(),
      installedDirectory.c_str());
}

}  // namespace

// The commands are looked for first and return by themselves, so the full-screen program starts
// only when there are no arguments at all. The exit status is 0 for help and version, 2 for an
// unexpected argument, else whatever the command or RunTalvo gives.
int main(int argc, char** argv) {
  const std::string installedDirectory = talvo::InstalledDataDirectory(talvo::RunningExecutablePath());
  if (argc > 1 && (std::string(argv[1]) == "now" || std::string(argv[1]) == "tune")) {
    const talvo::DataFileChoice data = talvo::ChooseDataFile(installedDirectory);
    talvo::onair::CommandContext context;
    context.data = {data.path, data.notFound};
    // A function rather than a fixed time, so each call reads the clock anew. The floor drops the
    // fraction: 10:00:00.9 becomes 10:00:00.
    context.clock = [] { return std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now()); };
    // The console is made inside the call, so a command that never runs the board leaves the
    // terminal's screen alone. The lambda holds context by reference and must not be called after
    // this block ends.
    context.runBoard = [&](const talvo::schedule::Schedule& schedule, const talvo::onair::NowOptions& options) {
      talvo::Program board(talvo::ui::MakeTerminalConsole());
      return talvo::onair::RunBoardFromEnvironment(board, schedule, options, context.clock);
    };
    // Plain "talvo now" has argc 2, so both pointers are equal and the list is empty; "talvo tune
    // X 8040" gives X and 8040.
    const std::vector<std::string> args(argv + 2, argv + argc);
    return std::string(argv[1]) == "now" ? talvo::onair::RunNowCommand(args, context)
                                         : talvo::onair::RunTuneCommand(args, context);
  }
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
    // A known option gets this far only with something after it, so argv[2] exists and is the one
    // to name: "--help x" reports x, while "x --help" reports x as argv[1].
    const bool known = argument == "--help" || argument == "--version";
    std::fprintf(stderr, "talvo: unexpected argument '%s'\n%s", known ? argv[2] : argv[1], kUsage);
    return 2;
  }
  // The path must be in the program before RunTalvo, which begins by loading the data file.
  talvo::Program program(talvo::ui::MakeTerminalConsole());
  const talvo::DataFileChoice data = talvo::ChooseDataFile(installedDirectory, talvo::UserDataDirectory());
  program.DataFilePath = data.path;
  program.DataFileNotIn = data.notFound;
  return talvo::RunTalvo(program);
}
