/*
 * Switches descriptor 2 between the real standard error and a temporary file. Release copies the
 * held text out and empties the file for the next Hold; a repeated call of either does nothing, as
 * does Hold when setup failed.
 */
#include "ui/terminal/stderr.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace talvo::ui {

HeldStderr::HeldStderr() {
  const char* dir = std::getenv("TMPDIR");
  const std::string folder = dir && *dir ? dir : "/tmp";
  // A file with no name, where the file system can make one; else a named
  // one, removed at once.
  int fd = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0) {
    std::string path = folder + "/talvo-stderr-XXXXXX";
    fd = mkostemp(path.data(), O_CLOEXEC);
    if (fd < 0) return;
    unlink(path.c_str());
  }
  // The minimum of 3 keeps the copy off the standard descriptors.
  realFd_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  if (realFd_ < 0) {
    close(fd);
    return;
  }
  fileFd_ = fd;
}

HeldStderr::~HeldStderr() {
  Release();
  if (fileFd_ >= 0) close(fileFd_);
  if (realFd_ >= 0) close(realFd_);
}

void HeldStderr::Hold() noexcept {
  if (holding_ || fileFd_ < 0) return;
  if (dup2(fileFd_, STDERR_FILENO) >= 0) holding_ = 1;
}

void HeldStderr::Release() noexcept {
  if (!holding_) return;
  holding_ = 0;
  dup2(realFd_, STDERR_FILENO);
  char buffer[4096];
  lseek(fileFd_, 0, SEEK_SET);
  for (;;) {
    ssize_t n = read(fileFd_, buffer, sizeof buffer);
    if (n <= 0) break;
    for (ssize_t done = 0; done < n;) {
      ssize_t w = write(STDERR_FILENO, buffer + done, size_t(n - done));
      if (w <= 0) break;
      done += w;
    }
  }
  if (ftruncate(fileFd_, 0) != 0) return;
  // Truncating does not move the offset, which descriptor 2 shares while held; without this seek
  // the next held text would follow a gap of zero bytes.
  lseek(fileFd_, 0, SEEK_SET);
}

}  // namespace talvo::ui
