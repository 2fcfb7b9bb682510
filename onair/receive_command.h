// talvo receive: the charts chosen by the filters or the plan file received
// unattended, on schedule, into the archive; --plan prints what it would take.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "onair/now_command.h"
#include "onair/receiver.h"

namespace talvo::onair {

// The filters (broadcast_filter.h) make one rule of the plan.
struct ReceiveOptions : BroadcastChoice {
  std::optional<std::string> planFile;  // --plan-file; else the default one, when it exists
  bool plan = false, json = false;
  std::chrono::minutes within{24 * 60};
  std::optional<std::string> device;  // --device[=SOURCE]; "" the default source
  std::string sourceCommand;
  ReceiveSettings settings;
  std::string archive;  // empty: the default folder
  std::optional<std::chrono::sys_seconds> at;
};

// nullopt with the usage error's message.
std::optional<ReceiveOptions> ParseReceiveOptions(const std::vector<std::string>& args, std::chrono::sys_days today,
                                                  std::string& error);

// The plan file's default place, $XDG_CONFIG_HOME/talvo/receive.conf
// (~/.config/talvo/receive.conf); the archive's, $XDG_DATA_HOME/talvo/charts.
std::string DefaultPlanFile();
std::string DefaultArchive();
// The source command --device stands for.
std::string DeviceCommand(const std::string& source, double rate);

// The world of a real run: the system clock (moved to --at), waits on a
// timer and the end signals, the radio at TALVO_RIG when set.
int RunReceiveCommand(const std::vector<std::string>& args, const CommandContext& context);

inline constexpr const char* kReceiveUsage =
    "Usage: talvo receive [--station NAME]... [--country ITU]... [--band MHZ-MHZ]... [--product NAME]...\n"
    "                     [--covering POSITION]\n"
    "                     [--plan-file FILE] (--device[=SOURCE] | --source-command CMD) [--rate HZ]\n"
    "                     [--archive DIR] [--keep-audio] [--lead S] [--grace S] [--give-up S]\n"
    "                     [--at INSTANT] [--once] [-v]\n"
    "       talvo receive --plan [--within MIN] [--json] [filters as above]\n";

}  // namespace talvo::onair
