#include "ui/terminal/command.h"

#include <spawn.h>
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
    path.resize(confstr(_CS_PATH, nullptr, 0));
    confstr(_CS_PATH, path.data(), path.size());
    path.resize(std::strlen(path.c_str()));
  }
  if (firstOnPath.empty()) return path;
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
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return {};
  std::string path(buffer, std::size_t(n));
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool RunThroughShell(const std::string& commandLine, const std::string& firstOnPath, std::string& error) {
  std::vector<std::string> environment = CommandEnvironment(firstOnPath);
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::string shell = "sh", dashC = "-c", command = commandLine;
  char* argv[] = {shell.data(), dashC.data(), command.data(), nullptr};

  CommandSignals ignored;
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults, none;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGQUIT);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  pid_t child = 0;
  int failed = posix_spawn(&child, "/bin/sh", nullptr, &attributes, argv, envp.data());
  posix_spawnattr_destroy(&attributes);
  if (failed) {
    error = "cannot start /bin/sh: " + std::string(std::strerror(failed));
    return false;
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return true;
}

}  // namespace talvo::ui
