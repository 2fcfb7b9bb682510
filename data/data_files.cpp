/*
 * Holds one loaded file in memory and hands it out line by line; Open closes the previous file
 * first, so a failed load leaves none open.
 */
#include "data/data_files.h"

namespace talvo {

bool TextFile::Open(DataFiles& files, const std::string& name, std::string* error) {
  Close();
  std::optional<std::string> bytes = files.Load(name, error);
  if (!bytes) return false;
  name_ = name;
  lines_.emplace(std::move(*bytes));
  return true;
}

bool TextFile::ReadLine(std::string& line) {
  if (!lines_) {
    line.clear();
    return false;
  }
  return lines_->Next(line);
}

void TextFile::Close() {
  lines_.reset();
  name_.clear();
}

}  // namespace talvo
