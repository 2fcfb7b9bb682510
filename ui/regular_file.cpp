/*
 * Reads a whole file into memory once it has proved to be a regular file within the caller's
 * limit. Refusals and system errors come back as text in the result, with the bytes left unset;
 * the check of the file's kind is also offered alone, by path. The size is tested before reading
 * and again afterwards, since the file may grow meanwhile.
 */
#include "ui/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace talvo {

namespace {

// What a file that is no regular file is, for the message.
std::string KindFault(mode_t mode) {
  if (S_ISREG(mode)) return {};
  const char* kind = S_ISDIR(mode)    ? "a directory"
                     : S_ISFIFO(mode) ? "a FIFO (named pipe)"
                     : S_ISCHR(mode)  ? "a character device"
                     : S_ISBLK(mode)  ? "a block device"
                     : S_ISSOCK(mode) ? "a socket"
                                      : "no regular file";
  return std::string("it is ") + kind + ", not a regular file";
}

std::string TooLarge(std::size_t limit) {
  return "it is larger than " + std::to_string(limit) + " bytes, more than such a file can hold";
}

}  // namespace

std::string NotARegularFile(const std::string& path) {
  struct stat about {};
  if (::stat(path.c_str(), &about) != 0) return {};
  return KindFault(about.st_mode);
}

FileRead ReadRegularFile(const std::string& path, std::size_t limit) {
  FileRead read;
  // Not blocking: opening a FIFO would wait for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    // Set only for ENOENT, so a caller can tell an absent file from one that cannot be opened.
    read.missing = errno == ENOENT;
    read.error = std::strerror(errno);
    return read;
  }
  struct stat about {};
  // Asking the descriptor, not the path, describes the very file about to be read, even if the
  // name is replaced meanwhile.
  if (::fstat(fd, &about) != 0) {
    read.error = std::strerror(errno);
  } else if (read.error = KindFault(about.st_mode); read.error.empty() && std::size_t(about.st_size) > limit) {
    read.error = TooLarge(limit);
  }
  if (!read.error.empty()) {
    ::close(fd);
    return read;
  }
  // Sized by the file, one byte over so that growth shows: a growing buffer
  // would stay resident.
  std::string contents(std::size_t(about.st_size) + 1, '\0');
  std::size_t size = 0;
  for (;;) {
    if (size == contents.size()) {
      if (size > limit) break;
      // One byte past the limit is enough to prove excess: with a limit of 100 and a full 41-byte
      // buffer, 41 * 2 + 4096 is cut to 101.
      contents.resize(std::min(limit + 1, contents.size() * 2 + 4096));
    }
    const ssize_t n = ::read(fd, contents.data() + size, contents.size() - size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      read.error = std::strerror(errno);
      ::close(fd);
      return read;
    }
    if (n == 0) break;
    size += std::size_t(n);
  }
  ::close(fd);
  if (size > limit) {
    read.error = TooLarge(limit);
    return read;
  }
  contents.resize(size);
  read.bytes = std::move(contents);
  return read;
}

}  // namespace talvo
