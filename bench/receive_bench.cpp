// talvo receive at rest: started between broadcasts on the shipped data, it
// sleeps until the next one; its wake-ups a second and CPU over some seconds
// of that sleep, its memory there, and how fast SIGTERM ends it.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench/pty_session.h"

// POSIX leaves this declaration to the program; posix_spawn gets it so that talvo runs in the
// benchmark's own environment.
extern char** environ;

using namespace std::chrono_literals;
using talvo::bench::PrintFigure;
using talvo::bench::PrintHeading;
using talvo::bench::ReadProcess;

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: receive-bench BUILD_DIR SOURCE_DIR\n");
    return 1;
  }
  // Made absolute because the child changes its directory before it starts: a relative path would
  // then be looked up from inside the build directory.
  const std::string build = std::filesystem::absolute(argv[1]).string();
  // The process id in the name keeps benchmarks running side by side out of each other's archive.
  const std::filesystem::path archive =
      std::filesystem::temp_directory_path() / ("talvo-receive-bench-" + std::to_string(getpid()));
  // Cape Naval's next broadcast after 10:51 is hours away.
  std::vector<std::string> arguments = {build + "/talvo", "receive",     "--at",      "2026-12-21T10:51Z",
                                        "--station",      "Cape Naval", "--archive", archive.string(),
                                        "--source-command", "cat /dev/null"};
  // These pointers lead into the strings of `arguments`, which must therefore stay unchanged until
  // the spawn; the null ends the list.
  std::vector<char*> args;
  for (std::string& a : arguments) args.push_back(a.data());
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // File actions run in the order they are added: stderr must be on /dev/null before stdout is
  // made a copy of it.
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, 2, 1);
  posix_spawn_file_actions_addchdir_np(&actions, build.c_str());  // where the data file is
  pid_t pid = -1;
  if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) {
    std::fprintf(stderr, "receive-bench: cannot start %s\n", args[0]);
    return 1;
  }
  posix_spawn_file_actions_destroy(&actions);
  std::this_thread::sleep_for(1s);  // loaded, planned, asleep
  // The counters run from the program's start, so a first reading after the start-up second is
  // subtracted to leave the sleep alone.
  const auto before = ReadProcess(pid);
  const auto start = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(5s);
  const auto after = ReadProcess(pid);
  // The span is measured, since sleep_for may take longer than the 5 s asked.
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const auto stopAsked = std::chrono::steady_clock::now();
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  const double stopMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - stopAsked).count();
  // Removed after waitpid, when the child can no longer write there.
  std::filesystem::remove_all(archive);
  if (before.contextSwitches == 0 && after.contextSwitches == 0) {
    std::fprintf(stderr, "receive-bench: talvo receive did not run\n");
    return 1;
  }
  PrintHeading("talvo receive between broadcasts (shipped data, the next one hours away)");
  PrintFigure("wake-ups a second at rest", double(after.contextSwitches - before.contextSwitches) / seconds,
              "/s (goal 0)", 2);
  // Nanoseconds to seconds, then a share of the span: 5,000,000 ns over 5 s is 0.1 %.
  PrintFigure("CPU at rest", double(after.cpuNanoseconds - before.cpuNanoseconds) / 1e9 / seconds * 100, "%", 2);
  PrintFigure("peak RSS", double(after.peakRssKb), "kB", 0);
  PrintFigure("anonymous memory", double(after.anonymousKb), "kB", 0);
  PrintFigure("SIGTERM to exit", stopMs, "ms", 1);
  // A death by signal is shown as shells do, 128 plus its number: 143 for SIGTERM.
  PrintFigure("exit status", WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), "", 0);
  return 0;
}
