// talvo now over the whole shipped database: the processor time of the
// command as a user runs it (the process's user and system time), and of its
// parts in the process (loading the data, the query, the listing).
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/pty_session.h"
#include "onair/now_command.h"
#include "onair/schedule_file.h"

// Passed to posix_spawn so that the child runs in this process's environment.
extern char** environ;

namespace {

using namespace std::chrono_literals;

// Processor time used so far by the whole process, in seconds. Time spent waiting is not counted,
// and only the difference of two readings is of use: 2 s and 500000000 ns give 2.5.
double CpuNow() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The user and system time of one run of talvo with the arguments, in
// seconds; a negative value when it did not run or failed.
double ChildCpu(const std::string& talvo, const std::vector<std::string>& arguments) {
  // The argument array holds pointers into the caller's strings, not copies, so those must outlive
  // the spawn. The const_casts only satisfy the parameter type, and the null pointer ends the
  // list.
  std::vector<char*> argv = {const_cast<char*>(talvo.c_str())};
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The listing is thrown away so that it does not mix with the figures; standard error is left
  // alone, so the child's own messages still appear.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int started = posix_spawn(&pid, talvo.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns its error number directly, and there is no child to wait for when it is
  // not 0.
  if (started != 0) return -1;
  int status = 0;
  rusage usage{};
  // wait4 gives the usage of this one child, where getrusage with RUSAGE_CHILDREN would add up all
  // those waited for so far.
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  // User and system time are added: 3000 us and 1500 us give 0.0045 s.
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

}  // namespace

using talvo::bench::Median;
using talvo::bench::PrintFigure;
using talvo::bench::PrintHeading;

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: now-bench BUILD_DIR SOURCE_DIR\n");
    return 1;
  }
  const std::string build = argv[1];
  const std::string data = build + "/TALVO.DAT";
  // A fixed moment, so that every run asks the same question. It must stay equal to the --at
  // argument given to the child below and to the 10:00Z in the heading.
  const auto at = std::chrono::floor<std::chrono::minutes>(std::chrono::sys_days(std::chrono::year(2026) / 12 / 21) + 10h);

  std::string error;
  // Loaded once ahead of the timing, so that a file that cannot be used is reported here and the
  // counts for the heading stay out of the measured loop.
  const auto loaded = talvo::onair::LoadSchedule({data, {}}, error);
  if (!loaded) {
    std::fprintf(stderr, "now-bench: %s\n", error.c_str());
    return 1;
  }
  int stations = 0, frequencies = 0;
  for (const auto& s : loaded->Stations()) {
    ++stations;
    frequencies += int(s.frequencies.size());
  }

  constexpr int kRuns = 200;
  std::vector<double> load, query60, queryDay, listing;
  std::size_t shown = 0;
  for (int i = 0; i < kRuns; ++i) {
    // Each reading ends one part and starts the next, so nothing else may be put between them. The
    // 24-hour query is timed last and its result is not formatted.
    double t0 = CpuNow();
    const auto s = talvo::onair::LoadSchedule({data, {}}, error);
    double t1 = CpuNow();
    const auto list = s->Around(at, 60min);
    double t2 = CpuNow();
    const std::string text = talvo::onair::FormatText(*s, list, at, 60min);
    double t3 = CpuNow();
    const auto day = s->Around(at, 24h);
    double t4 = CpuNow();
    shown = list.size();
    load.push_back(t1 - t0);
    query60.push_back(t2 - t1);
    listing.push_back(t3 - t2);
    queryDay.push_back(t4 - t3);
    // The next 24 hours include the next 60 minutes, so a shorter day list means a wrong result,
    // and the bench stops without printing figures.
    if (text.empty() || day.size() < list.size()) return 1;
  }

  std::vector<double> process;
  const std::string talvo = build + "/talvo";
  // The whole command is measured apart from its parts, as it also pays for process start and
  // exit.
  for (int i = 0; i < 30; ++i) {
    const double cpu = ChildCpu(talvo, {"now", "--at", "2026-12-21T10:00Z", "--within", "60"});
    if (cpu < 0) {
      std::fprintf(stderr, "now-bench: %s now did not run or failed\n", talvo.c_str());
      return 1;
    }
    process.push_back(cpu);
  }

  PrintHeading("talvo now on the shipped data (" + std::to_string(stations) + " stations, " +
               std::to_string(frequencies) + " frequencies; " + std::to_string(shown) +
               " broadcasts in the next 60 minutes at 10:00Z)");
  // The samples are in seconds: 1e3 turns them into milliseconds and 1e6 into microseconds, so
  // 0.0045 is shown as 4.5 ms. The median keeps a few disturbed runs from moving the figure.
  PrintFigure("talvo now --within 60, processor time of a whole run (goal < 10)",
              Median(process) * 1e3, "ms", 2);
  PrintFigure("  loading TALVO.DAT and TALVO.FRQ into the schedule", Median(load) * 1e3, "ms", 3);
  PrintFigure("  the broadcasts of the next 60 minutes", Median(query60) * 1e6, "us", 1);
  PrintFigure("  the listing", Median(listing) * 1e6, "us", 1);
  PrintFigure("  the broadcasts of the next 24 hours", Median(queryDay) * 1e6, "us", 1);
  return 0;
}
