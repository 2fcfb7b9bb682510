// The terminal backend's text files on disk.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace talvo::ui {

// The whole file, byte for byte; nullopt with the reason (from errno) when it
// cannot be read.
std::optional<std::string> ReadWholeFile(const std::string& path, std::string* error);

}  // namespace talvo::ui
