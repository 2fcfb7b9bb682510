/*
 * Does the terminal backend's file access directly on descriptors, retrying reads and writes that
 * a signal interrupts and turning system failures into errno's text.
 */
#include "ui/terminal_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace talvo::ui {

namespace {
// Takes errno as it stands, so it must run before any call that may overwrite it, such as close.
std::string Reason() { return std::strerror(errno); }
}  // namespace

std::string PrinterFilePath() {
  const char* path = std::getenv("TALVO_PRINTER");
  // An empty variable counts as unset.
  return path && *path ? path : "TALVO.PRN";
}

bool AppendToPrinterFile(const std::string& path, std::string_view bytes, std::string& error) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (fd < 0) {
    error = "cannot open the printer file " + path + ": " + Reason();
    return false;
  }
  // write may take fewer bytes than asked, so done moves by what was accepted: 100 bytes with 60
  // taken leave 40 for the next pass.
  for (std::size_t done = 0; done < bytes.size();) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = "cannot write to the printer file " + path + ": " + (n < 0 ? Reason() : std::string("nothing written"));
      close(fd);
      return false;
    }
    done += std::size_t(n);
  }
  // Some write errors surface only at close, so success is reported after it.
  if (close(fd) != 0) {
    error = "cannot write to the printer file " + path + ": " + Reason();
    return false;
  }
  return true;
}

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
