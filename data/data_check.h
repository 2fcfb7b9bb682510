// The rules a data file must keep so that the program shows what it holds:
// the layout, the reading rule, the station line fields and their order, the
// end marker and the detail lines.
#pragma once

#include <string>
#include <vector>

#include "data/data_codec.h"
#include "data/station_data.h"

namespace talvo {

struct Finding {
  int line;  // 1-based file line; 0 for the file as a whole
  std::string message;  // UTF-8
  bool warning = false;
};

// Plain lines in data-file order, checked as the file they would be packed into.
std::vector<Finding> CheckPlainFile(const std::vector<std::string>& plainLines, TableSizes sizes = {});

// A stored file (ReadStoredFile), checked as the program reads it; given only
// its lines, a line ended by a lone CR goes unnoticed.
std::vector<Finding> CheckStoredFile(const StoredFile& file, TableSizes sizes = {});
std::vector<Finding> CheckStoredFile(const std::vector<std::string>& storedLines, TableSizes sizes = {});

bool HasErrors(const std::vector<Finding>& findings);

}  // namespace talvo
