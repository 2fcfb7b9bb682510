/*
 * Loads a file of at most kMaxDataFileBytes whole through ReadRegularFile.
 */
#include "ui/terminal/files.h"

#include "ui/regular_file.h"

namespace talvo::ui {

std::optional<std::string> ReadWholeFile(const std::string& path, std::string* error) {
  FileRead read = ReadRegularFile(path, kMaxDataFileBytes);
  // A null `error` drops the reason; success leaves *error untouched.
  if (!read.bytes && error) *error = read.error;
  return std::move(read.bytes);
}

}  // namespace talvo::ui
