// talvo receive's engine: from the plan, each broadcast taken in its turn —
// the radio tuned a lead time before, the source started at the start, the
// chart decoded as the samples come, ended at the stop signal or the end
// plus a grace, the next frequency tried when no fax signal comes, the chart
// stored in the archive — sleeping in between until the next instant that
// matters.  The clock, the waiting and the radio come from outside, so that
// a day of broadcasts runs in a test in moments.
#pragma once

#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "onair/receive_archive.h"
#include "onair/receive_plan.h"
#include "rig/rigctld.h"
#include "schedule/schedule.h"

namespace talvo::onair {

enum class Woken { Time, Ready, Signal };

struct ReceiveWorld {
  std::function<std::chrono::sys_seconds()> now;  // UTC
  // Until `until`, or until `fd` (when not -1) is readable; Signal when an
  // end signal (SIGTERM, SIGINT, SIGHUP) came.
  std::function<Woken(std::chrono::sys_seconds until, int fd)> wait;
  // Empty: no radio to tune (TALVO_RIG is not set).
  std::function<rig::TuneResult(int64_t hz, const std::string& mode)> tune;
  std::FILE* log = stderr;
};

struct ReceiveSettings {
  std::string sourceCommand;  // raw signed 16-bit mono PCM at `rate` on its standard output
  double rate = 11025;
  std::chrono::seconds lead{60}, grace{120}, giveUp{120};
  // The source sending nothing for this long counts as gone.
  std::chrono::seconds silence{30};
  bool keepAudio = false;
  bool once = false;
  int verbose = 0;
};

class Receiver {
 public:
  Receiver(const schedule::Schedule& s, std::vector<PlanRule> rules, ReceiveSettings settings, ReceiveWorld world,
           Archive& archive)
      : s_(s), rules_(std::move(rules)), settings_(std::move(settings)), world_(std::move(world)), archive_(archive) {}

  // Until an end signal, or after the first broadcast with `once`; the exit status.
  int Run();

  // What a run did, for the tests and the log's summary.
  int Stored() const { return stored_; }
  int Missed() const { return missed_; }

 private:
  using Key = std::tuple<int, schedule::Product, schedule::Instant>;
  enum class Outcome { Stored, Missed, Stopped };

  Outcome Take(const PlannedBroadcast& p);
  void Log(const std::string& line) const;
  void Forget(std::chrono::sys_seconds now);

  const schedule::Schedule& s_;
  std::vector<PlanRule> rules_;
  ReceiveSettings settings_;
  ReceiveWorld world_;
  Archive& archive_;
  std::map<Key, PlannedBroadcast> decided_;  // take or skip, once decided
  std::set<Key> done_;
  int stored_ = 0, missed_ = 0;
};

}  // namespace talvo::onair
