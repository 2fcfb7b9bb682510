#include "ui/terminal/files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace talvo::ui {

namespace {
std::string Reason() { return std::strerror(errno); }
}  // namespace

std::optional<std::string> ReadWholeFile(const std::string& path, std::string* error) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (error) *error = Reason();
    return std::nullopt;
  }
  std::string contents;
  char buffer[65536];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      if (error) *error = Reason();
      close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    contents.append(buffer, std::size_t(n));
  }
  close(fd);
  return contents;
}

}  // namespace talvo::ui
