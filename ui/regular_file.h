// Files from outside read whole, only when they are regular files and no
// larger than their kind may be: a FIFO, a device or a directory given where
// a file belongs is said for what it is instead of blocking for ever or
// growing without end.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace talvo {

// The data files: 32,767 lines of at most a few hundred bytes each.
inline constexpr std::size_t kMaxDataFileBytes = std::size_t(16) << 20;

struct FileRead {
  std::optional<std::string> bytes;  // the whole file
  std::string error;                 // why not, without the file's name: "it is a FIFO (named pipe), not a regular file"
  bool missing = false;              // there is no such file
};

FileRead ReadRegularFile(const std::string& path, std::size_t limit);

// "" for a regular file (or none at all); else what it is instead, as
// ReadRegularFile says it.
std::string NotARegularFile(const std::string& path);

}  // namespace talvo
