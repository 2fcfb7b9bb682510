// The schedule of the data file the program reads, loaded the way the program
// loads its tables, for the commands that run without the full screen.
#pragma once

#include <optional>
#include <string>

#include "schedule/schedule.h"

namespace talvo::onair {

struct DataFile {
  std::string path;      // what to open
  std::string notFoundIn;  // set when the lookup found it nowhere: the installed folder it tried too
};

// The schedule, or nullopt with the message naming the file (and line) that
// could not be read.
std::optional<schedule::Schedule> LoadSchedule(const DataFile& file, std::string& error);

}  // namespace talvo::onair
