/*
 * Finds a program on the search path and runs a command line through /bin/sh, waiting until it
 * ends. RunThroughShell first looks the program up with FindProgram, then starts the shell with
 * the environment from CommandEnvironment. Both take their path from PathValue, so the check and
 * the shell search the same folders. While the child runs, CommandSignals keeps the keyboard's
 * interrupt and quit from ending this process.
 */
#include "ui/terminal/command.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <vector>

extern char** environ;

namespace talvo::ui {

namespace {

std::string PathValue(const std::string& firstOnPath) {
  std::string path;
  if (const char* current = std::getenv("PATH")) {
    path = current;
  } else {
    // With PATH unset the system's default path is used. confstr counts the closing zero in its
    // size, so strlen trims it off afterwards.
    path.resize(confstr(_CS_PATH, nullptr, 0));
    confstr(_CS_PATH, path.data(), path.size());
    path.resize(std::strlen(path.c_str()));
  }
  if (firstOnPath.empty()) return path;
  // No colon is added to an empty path: an empty part would mean the current folder.
  return path.empty() ? firstOnPath : firstOnPath + ":" + path;
}

// The environment with PATH replaced.
std::vector<std::string> CommandEnvironment(const std::string& firstOnPath) {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry; ++entry)
    if (std::strncmp(*entry, "PATH=", 5) != 0) entries.emplace_back(*entry);
  entries.push_back("PATH=" + PathValue(firstOnPath));
  return entries;
}

// SIGINT and SIGQUIT ignored for as long as it lives.
class CommandSignals {
 public:
  CommandSignals() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &interrupt_);
    sigaction(SIGQUIT, &ignore, &quit_);
  }
  ~CommandSignals() {
    sigaction(SIGINT, &interrupt_, nullptr);
    sigaction(SIGQUIT, &quit_, nullptr);
  }

 private:
  struct sigaction interrupt_ {}, quit_ {};
};

}  // namespace

std::string ExecutableDirectory() {
  char buffer[4096];
  // readlink writes no closing zero, so the string is built from the returned length.
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return {};
  std::string path(buffer, std::size_t(n));
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string FindProgram(const std::string& name, const std::string& firstOnPath) {
  if (name.empty()) return {};
  const auto executable = [](const std::string& path) {
    // Folders carry execute permission too, so only a regular file counts.
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && ::access(path.c_str(), X_OK) == 0;
  };
  if (name.find('/') != std::string::npos) return executable(name) ? name : std::string();
  const std::string path = PathValue(firstOnPath);
  // start may equal the size, so that a trailing colon still yields its empty last part, searched
  // as ".".
  for (std::size_t start = 0; start <= path.size();) {
    std::size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    const std::string folder = end == start ? "." : path.substr(start, end - start);
    if (executable(folder + "/" + name)) return folder + "/" + name;
    start = end + 1;
  }
  return {};
}

bool RunThroughShell(const std::string& commandLine, const std::string& firstOnPath, std::string& error,
                     const std::function<void(pid_t)>& running) {
  const std::string program = commandLine.substr(0, commandLine.find(' '));
  if (FindProgram(program, firstOnPath).empty()) {
    error = program + " was not found" + (firstOnPath.empty() ? "" : " in " + firstOnPath + " nor") + " on PATH";
    return false;
  }
  std::vector<std::string> environment = CommandEnvironment(firstOnPath);
  std::vector<char*> envp;
  // envp points into the strings of environment, which must stay unchanged until the spawn.
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  // exec replaces the shell with a simple command, so the process id given to running is the
  // command's own.
  std::string shell = "sh", dashC = "-c", command = "exec " + commandLine;
  char* argv[] = {shell.data(), dashC.data(), command.data(), nullptr};

  CommandSignals ignored;
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults, none;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGQUIT);
  sigemptyset(&none);
  // Ignored signals stay ignored across exec, so the child needs these two set back to their
  // defaults.
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  pid_t child = 0;
  // The error number is the return value; errno is not used.
  int failed = posix_spawn(&child, "/bin/sh", nullptr, &attributes, argv, envp.data());
  posix_spawnattr_destroy(&attributes);
  if (failed) {
    error = "cannot start /bin/sh: " + std::string(std::strerror(failed));
    return false;
  }
  if (running) running(child);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // Called once the child has been waited for, when its id may no longer be signalled.
  if (running) running(0);
  // The shell's own statuses for a command it found but could not run.
  if (WIFEXITED(status) && (WEXITSTATUS(status) == 126 || WEXITSTATUS(status) == 127)) {
    error = program + " could not be run (exit status " + std::to_string(WEXITSTATUS(status)) + ")";
    return false;
  }
  // True means that the command ran; its other exit statuses, or an end by signal, are not
  // reported.
  return true;
}

}  // namespace talvo::ui
