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
#include "cli/options.h"
#include "onair/board.h"
#include "onair/now_command.h"
#include "onair/receive_command.h"
#include "onair/tune_command.h"
#include "data/user_data.h"
#include "ui/terminal/console.h"

namespace {

// PrintHelp prints this first and Unexpected hands it to cli::UsageError, so the help and a usage
// error show the same forms of the command.
constexpr const char* kUsage =
    "Usage: talvo [--help | --version]\n"
    "       talvo now [OPTION]...     (talvo now --help)\n"
    "       talvo tune STATION [kHz]  (talvo tune --help)\n"
    "       talvo receive [OPTION]... (talvo receive --help)\n";

// The table goes both to cli::Parse and to cli::Help. main asks for the options by these names, so
// a name changed here must change in its Has calls too.
constexpr cli::Option kOptions[] = {
    {.name = "help", .help = "show this text and exit"},
    {.name = "version", .help = "show the version and exit"},
};

using Run = int (*)(const std::vector<std::string>&, const talvo::onair::CommandContext&);

// The subcommands: a new one is a row here, its runner and its man page.
struct Command {
  // The name in it is what main compares with the first operand; PrintHelp copies the whole of it
  // into the help.
  cli::Subcommand about;
  // Gets the arguments that follow the subcommand's name, without the name itself; what it returns
  // becomes the exit status.
  Run run;
};
// main takes the first row whose name matches, and PrintHelp passes the rows on in this same
// order.
constexpr Command kCommands[] = {
    {{"now", "the broadcasts on the air and the next ones (--json, --watch)"}, talvo::onair::RunNowCommand},
    {{"tune", "tune the radio to a station through rigctld (TALVO_RIG=host:port)"}, talvo::onair::RunTuneCommand},
    {{"receive", "receive the chosen charts unattended into an archive"}, talvo::onair::RunReceiveCommand},
};

// Copies the subcommand descriptions out of kCommands, since cli::Help is given them without their
// runners. An empty user data directory is shown as the literal text ~/.local/share/talvo. The
// strings whose c_str() goes to printf are temporaries that live until the end of that statement,
// so the call has to stay one expression.
void PrintHelp(const std::string& installedDirectory) {
  std::vector<cli::Subcommand> commands;
  for (const Command& c : kCommands) commands.push_back(c.about);
  std::printf(
      "%s\n"
      "TALVO, the database of HF weather-facsimile (radiofax) stations: a full-screen,\n"
      "keyboard-driven program for a terminal of at least 80x25; each screen shows\n"
      "its keys, F1 gives help and Esc on the main menu ends it.\n"
      "\n"
      "The station data file TALVO.DAT is read from the first of these that holds\n"
      "one, TALVO.ADR (addresses), TALVO.FRQ (frequency facts) and TALVO.MAP (chart\n"
      "map areas) from beside it:\n"
      "  the current directory\n"
      "  %s (your own data: $XDG_DATA_HOME/talvo)\n"
      "  %s (the installed data)\n"
      "'talvo-dat edit' opens your copy of the station source in $VISUAL or\n"
      "$EDITOR and builds your own data from it.\n"
      "Printouts go where TALVO_PRINTER says: a file (appended to), a printer device,\n"
      "or |command (run with the printout on its input).  Unset: the default CUPS\n"
      "printer through lp when there is one, else TALVO.PRN in the current directory.\n"
      "\n"
      "%s",
      kUsage, talvo::UserDataDirectory().empty() ? "~/.local/share/talvo" : talvo::UserDataDirectory().c_str(),
      installedDirectory.c_str(), cli::Help(commands, kOptions).c_str());
}

// The top level takes --help or --version alone, or a subcommand first;
// anything else is named as unexpected.
int Unexpected(const std::string& argument) {
  return cli::UsageError("talvo", "unexpected argument " + cli::Named(argument, cli::Naming::kQuoted), kUsage);
}

int RunCommand(const Command& command, const std::vector<std::string>& args, const std::string& installedDirectory) {
  const talvo::DataFileChoice data = talvo::ChooseDataFile(installedDirectory);
  talvo::onair::CommandContext context;
  context.data = data;
  // A function and not a fixed time, so that each call reads the system clock anew. The fraction
  // is dropped: 10:00:07.9 gives 10:00:07.
  context.clock = [] { return std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now()); };
  // The terminal console is made only when a runner calls this, so a command that prints plain
  // text and never calls it gets none from here. The lambda refers to the local context for its
  // clock, so a runner must not keep it beyond its own return.
  context.runBoard = [&](const talvo::schedule::Schedule& schedule, const talvo::onair::NowOptions& options) {
    talvo::Program board(talvo::ui::MakeTerminalConsole());
    return talvo::onair::RunBoardFromEnvironment(board, schedule, options, context.clock);
  };
  return command.run(args, context);
}

}  // namespace

// Settles the command line in a fixed order: parse errors, then a subcommand, then surplus
// arguments, then the two options; with nothing given it starts the full-screen program.
int main(int argc, char** argv) {
  const std::string installedDirectory = talvo::InstalledDataDirectory(talvo::RunningExecutablePath());
  const cli::Parsed parsed =
      cli::Parse({kOptions, cli::Naming::kQuoted, true}, std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed.Good()) return Unexpected(parsed.argument);
  const auto& options = parsed.arguments.Options();
  const auto& operands = parsed.arguments.Operands();
  // A subcommand is looked for only when no option was parsed, so its own options reach it only as
  // operands. An unknown word matches no row and falls through to be named as unexpected below.
  if (options.empty() && !operands.empty()) {
    for (const Command& c : kCommands)
      if (operands[0] == c.about.name)
        return RunCommand(c, std::vector<std::string>(operands.begin() + 1, operands.end()), installedDirectory);
  }
  // The second option is the one named: --help --version complains of --version. A single option
  // with an operand after it passes here and has the operand named by the next check.
  if (options.size() > 1) return Unexpected(options[1].spelled);
  if (!operands.empty()) return Unexpected(operands[0]);
  if (parsed.arguments.Has("help")) {
    PrintHelp(installedDirectory);
    return 0;
  }
  if (parsed.arguments.Has("version")) {
    std::printf("talvo %s\n", TALVO_VERSION);
    return 0;
  }
  // Reached with no option and no operand left to handle.
  talvo::Program program(talvo::ui::MakeTerminalConsole());
  const talvo::DataFileChoice data = talvo::ChooseDataFile(installedDirectory, talvo::UserDataDirectory());
  // Must be set before RunTalvo, which gives the loader the program and no separate path.
  program.dataFile = data;
  return talvo::RunTalvo(program);
}
