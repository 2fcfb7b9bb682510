// The members of a process group, read from /proc, for the tests that end
// one; and a pipeline that makes ending it hard.
#pragma once

#include <dirent.h>
#include <sys/types.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace talvo::testing {

// Both sides of the pipe ignore SIGTERM, and the shell that runs them does
// not: it ends first and leaves them.
inline constexpr const char* kStubbornPipeline = "(trap '' TERM; exec sleep 600) | (trap '' TERM; exec sleep 601)";

// The processes whose process group is `group`, from /proc.
inline std::vector<pid_t> Members(pid_t group) {
  std::vector<pid_t> found;
  DIR* proc = opendir("/proc");
  while (dirent* e = readdir(proc)) {
    const pid_t pid = pid_t(std::atoi(e->d_name));
    if (pid <= 0) continue;
    std::ifstream in(std::string("/proc/") + e->d_name + "/stat");
    std::string stat;
    std::getline(in, stat);
    const auto close = stat.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream fields(stat.substr(close + 2));
    std::string state;
    long parent = 0, pgrp = 0;
    fields >> state >> parent >> pgrp;
    if (pgrp == group) found.push_back(pid);
  }
  closedir(proc);
  return found;
}

// Until `count` members run (the pipeline set up), at most five seconds.
inline bool AwaitMembers(pid_t group, std::size_t count) {
  for (int i = 0; i < 500; ++i) {
    if (Members(group).size() >= count) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

}  // namespace talvo::testing
