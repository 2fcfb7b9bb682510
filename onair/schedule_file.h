// The schedule of the data file the program reads, loaded the way the program
// loads its tables, for the commands that run without the full screen.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "data/data_lookup.h"
#include "schedule/schedule.h"

namespace talvo::onair {

// The schedule, or nullopt with the message naming the file (and line) that
// could not be read.
// With no frequency facts beside the data file, `notice` says so.
std::optional<schedule::Schedule> LoadSchedule(const DataFileChoice& file, std::string& error,
                                               std::string* notice = nullptr);

// The same stations without their map areas (TALVO.MAP is not read), for
// the commands that do not use them.
std::optional<std::vector<schedule::Station>> LoadStations(const DataFileChoice& file, std::string& error,
                                                           std::string* notice = nullptr);

}  // namespace talvo::onair
