// The programs' command lines: --help and --version print on standard output
// and succeed; anything else is a usage error on standard error, status 2.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "build_config.h"

namespace {

namespace fs = std::filesystem;

struct ProgramRun {
  int status;
  std::string out, err;
};

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs a program of the build folder with the arguments, no terminal on its
// standard input.
ProgramRun RunProgram(const std::string& program, const std::string& arguments) {
  // The process id keeps test programs that run at the same time out of each other's folder;
  // within one process a run removes its folder before the next one makes it again.
  const fs::path dir = fs::path(testing::TempDir()) / ("command_line_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path out = dir / "stdout", err = dir / "stderr";
  // The line goes to a shell, which splits the arguments at blanks and takes their quotes off: the
  // case written as two single quotes reaches the program as one empty argument.
  const std::string line = std::string(TALVO_BINARY_DIR) + "/" + program + " " + arguments + " </dev/null >" +
                           out.string() + " 2>" + err.string();
  const int raw = std::system(line.c_str());
  // std::system returns a wait status, not the exit status itself. The -1 stands for anything but
  // a normal exit and so equals no status a test expects. Both files must be read before the
  // folder is removed.
  ProgramRun run{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadAll(out), ReadAll(err)};
  fs::remove_all(dir);
  return run;
}

TEST(CommandLine, VersionIsTheProjectVersion) {
  for (const std::string program : {"talvo", "talvo-dat"}) {
    const ProgramRun run = RunProgram(program, "--version");
    EXPECT_EQ(run.status, 0) << program;
    EXPECT_EQ(run.out, program + " " + TALVO_VERSION + "\n");
    EXPECT_EQ(run.err, "") << program;
  }
}

TEST(CommandLine, TalvoHelpNamesTheUsageAndEveryDataPlace) {
  const ProgramRun run = RunProgram("talvo", "--help");
  EXPECT_EQ(run.status, 0);
  // rfind from position 0 can match only at the start of the text, so this asks for a prefix.
  EXPECT_EQ(run.out.rfind("Usage: talvo [--help | --version]\n", 0), 0u) << run.out;
  EXPECT_NE(run.out.find("  the current directory\n"), std::string::npos) << run.out;
  const char* xdg = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  // The program inherits this process's environment, so the test can work out the folder it must
  // name. A relative XDG_DATA_HOME is passed over for HOME; if neither is absolute, nothing is
  // checked here.
  if (xdg != nullptr && xdg[0] == '/') {
    EXPECT_NE(run.out.find(std::string(xdg) + "/talvo (your own data"), std::string::npos) << run.out;
  } else if (home != nullptr && home[0] == '/') {
    EXPECT_NE(run.out.find(std::string(home) + "/.local/share/talvo (your own data"), std::string::npos) << run.out;
  }
  EXPECT_NE(run.out.find("talvo-dat edit"), std::string::npos) << run.out;
  // The build folder's program looks in share/talvo beside the folder above it.
  const std::string installed = (fs::path(TALVO_BINARY_DIR).parent_path() / "share" / "talvo").string();
  EXPECT_NE(run.out.find(installed), std::string::npos) << run.out;
  EXPECT_EQ(run.err, "");
}

TEST(CommandLine, TalvoRejectsEveryOtherArgument) {
  struct Case {
    // `named` is the argument the error must quote, the first one that does not fit: in `--version
    // --help` that is the second.
    std::string arguments, named;
  };
  const Case cases[] = {
      {"stations", "stations"},  {"-h", "-h"},          {"--versions", "--versions"},
      {"--help extra", "extra"}, {"--version --help", "--help"}, {"''", ""},
  };
  for (const Case& c : cases) {
    const ProgramRun run = RunProgram("talvo", c.arguments);
    EXPECT_EQ(run.status, 2) << c.arguments;
    EXPECT_EQ(run.out, "") << c.arguments;
    EXPECT_EQ(run.err, "talvo: unexpected argument '" + c.named +
                           "'\n"
                           "Usage: talvo [--help | --version]\n"
                           "       talvo now [OPTION]...     (talvo now --help)\n"
                           "       talvo tune STATION [kHz]  (talvo tune --help)\n"
                           "       talvo receive [OPTION]... (talvo receive --help)\n")
        << c.arguments;
  }
}

}  // namespace
