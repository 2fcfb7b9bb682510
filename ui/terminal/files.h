// The terminal backend's text files on disk.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace talvo::ui {

// The whole data file, byte for byte; nullopt with the reason when it cannot
// be read or is no regular file of a data file's size (ui/regular_file.h).
std::optional<std::string> ReadWholeFile(const std::string& path, std::string* error);

}  // namespace talvo::ui
