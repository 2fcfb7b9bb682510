#include "ui/terminal/files.h"

#include <fcntl.h>
#include <sys/stat.h>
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
  // Read straight into the text, sized by the file: a buffer on the stack or
  // a growing one would stay resident.
  struct stat about {};
  std::string contents(fstat(fd, &about) == 0 && about.st_size > 0 ? std::size_t(about.st_size) + 1 : 4096, '\0');
  std::size_t size = 0;
  for (;;) {
    if (size == contents.size()) contents.resize(contents.size() * 2);
    ssize_t n = read(fd, contents.data() + size, contents.size() - size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      if (error) *error = Reason();
      close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    size += std::size_t(n);
  }
  close(fd);
  contents.resize(size);
  return contents;
}

}  // namespace talvo::ui
