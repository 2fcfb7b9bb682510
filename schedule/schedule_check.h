// What talvo-dat check says of the schedule fields: a word that is no HHMM
// time is skipped by the schedule model, so it is worth a warning.
#pragma once

#include <string>
#include <vector>

#include "data/data_check.h"
#include "data/station_data.h"

namespace talvo::schedule {

// Plain lines in data-file order; one warning per schedule line with such
// words, naming them.  Stations with a marker have no schedule lines.
std::vector<Finding> CheckScheduleFields(const std::vector<std::string>& plainLines, TableSizes sizes = {});

}  // namespace talvo::schedule
