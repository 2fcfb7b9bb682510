/*
 * Replaces a file's contents in two steps: Write puts the bytes into a temporary file and syncs
 * it, then Commit renames that over the target. Commit needs a Write that returned true, since it
 * uses the name and temporary path stored there. The destructor unlinks whatever temporary path is
 * still recorded, which cleans up after a failed or abandoned write.
 */
#include "ui/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace talvo {

namespace {

std::string Failed(const std::string& name, int number, bool existed) {
  return "cannot write " + name + ": " + std::strerror(number) + (existed ? "; " + name + " left as it was" : "");
}

// A link is followed, so that the file it names is replaced, not the link.
std::string TargetOf(const std::string& name) {
  char resolved[PATH_MAX];
  struct stat about {};
  if (::lstat(name.c_str(), &about) == 0 && S_ISLNK(about.st_mode) && ::realpath(name.c_str(), resolved))
    return resolved;
  return name;
}

}  // namespace

// The source's temporary path is emptied explicitly, so that its destructor does not unlink the
// file this object now owns.
PendingFile::PendingFile(PendingFile&& other) noexcept
    : name_(std::move(other.name_)), temporary_(std::exchange(other.temporary_, {})) {}

PendingFile::~PendingFile() {
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

bool PendingFile::Write(const std::string& name, const std::string& bytes, std::string& error) {
  name_ = name;
  const std::string target = TargetOf(name);
  struct stat old {};
  const bool existed = ::stat(target.c_str(), &old) == 0;
  if (existed && S_ISDIR(old.st_mode)) {
    error = "cannot write " + name + ": Is a directory";
    return false;
  }
  // Beside the target, because rename cannot cross file systems.
  std::string temporary = target + ".XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) {
    error = Failed(name, errno, existed);
    return false;
  }
  temporary_ = temporary;
  // The old file's permissions, else those a new file gets.
  mode_t mode = 0;
  if (existed && S_ISREG(old.st_mode)) {
    mode = old.st_mode & 07777;
  } else {
    // The mask can be read only by setting it, so it is put back at once; a mask of 022 gives 0666
    // & ~022 = 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  // Holds the first errno met; once it is nonzero the later steps are skipped, except close.
  int number = ::fchmod(fd, mode) == 0 ? 0 : errno;
  for (std::size_t done = 0; number == 0 && done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A write that returns 0 counts as a full disk, so the loop cannot spin.
    if (n <= 0) number = n < 0 ? errno : ENOSPC;
    else done += std::size_t(n);
  }
  // On the disk before the rename, so that a crash leaves one file or the other.
  if (number == 0 && ::fsync(fd) != 0) number = errno;
  if (::close(fd) != 0 && number == 0) number = errno;
  if (number != 0) error = Failed(name, number, existed);
  return number == 0;
}

bool PendingFile::Commit(std::string& error) {
  const std::string target = TargetOf(name_);
  if (::rename(temporary_.c_str(), target.c_str()) != 0) {
    error = Failed(name_, errno, ::access(target.c_str(), F_OK) == 0);
    return false;
  }
  temporary_.clear();
  return true;
}

bool ReplaceFile(const std::string& name, const std::string& bytes, std::string& error) {
  PendingFile file;
  return file.Write(name, bytes, error) && file.Commit(error);
}

}  // namespace talvo
