/*
 * Puts a set of files on disk so that readers move from the old set to the new one together. Files
 * are first written in full into a fresh folder, then one symlink is renamed to point at it; the
 * names readers open are links that pass through that symlink. Older folders are cleared by later
 * runs, after a grace period. The lock here makes writers of the same folder take turns, and
 * edit_command.cpp takes it before it reads the source.
 */
#include "tools/talvo-dat/file_output.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <ostream>
#include <utility>

#include "data/data_lookup.h"

namespace talvo {

bool FileSet::Write(std::string& error) const {
  // All files are written before the first is committed, so a failed write returns with none of
  // them committed.
  std::vector<PendingFile> pending(files_.size());
  for (std::size_t i = 0; i < files_.size(); ++i)
    if (!pending[i].Write(files_[i].name, files_[i].bytes, error)) return false;
  for (PendingFile& file : pending)
    if (!file.Commit(error)) return false;
  return true;
}

namespace {

namespace fs = std::filesystem;

// A generation replaced this long ago is still kept: a reader that resolved
// the link before the switch may be reading it.
constexpr std::chrono::seconds kReaderGrace{60};

// `link` made to point at `target`, by a rename over what stood there.
bool PointLink(const std::string& link, const std::string& target, std::string& error) {
  // symlink() fails on an existing name, so a leftover is unlinked first; rename() then replaces
  // the link in one step, with no moment when it is absent.
  const std::string temporary = link + ".new-" + std::to_string(::getpid());
  ::unlink(temporary.c_str());
  if (::symlink(target.c_str(), temporary.c_str()) != 0 || ::rename(temporary.c_str(), link.c_str()) != 0) {
    error = "cannot write " + link + ": " + std::strerror(errno);
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

std::string LinkTarget(const std::string& link) {
  // A missing path or a regular file gives an empty string, which callers take as "no link yet".
  std::error_code ignored;
  return fs::read_symlink(link, ignored).string();
}

}  // namespace

bool FileSet::WriteGeneration(const std::string& folder, std::string& error) const {
  const std::string sets = folder + "/" + kDataSetsFolder;
  if (::mkdir(sets.c_str(), 0777) != 0 && errno != EEXIST) {
    error = "cannot make " + sets + ": " + std::strerror(errno);
    return false;
  }
  for (const File& file : files_) {
    struct stat about {};
    // rename() cannot put a link over a directory, so this is checked before anything is created.
    if (::lstat((folder + "/" + file.name).c_str(), &about) == 0 && S_ISDIR(about.st_mode)) {
      error = "cannot write " + folder + "/" + file.name + ": Is a directory";
      return false;
    }
  }
  std::string generation = sets + "/" + std::to_string(std::time(nullptr)) + "-XXXXXX";
  if (::mkdtemp(generation.data()) == nullptr) {
    error = "cannot make a folder in " + sets + ": " + std::strerror(errno);
    return false;
  }
  // mkdtemp() makes the folder 0700, and the umask can only be read by setting it. With umask 022
  // the folder becomes 0755, so other users can read the set.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::chmod(generation.c_str(), 0777 & ~mask);
  const std::string name = generation.substr(sets.size() + 1);
  std::error_code ignored;
  for (const File& file : files_) {
    if (!ReplaceFile(generation + "/" + file.name, file.bytes, error)) {
      fs::remove_all(generation, ignored);
      return false;
    }
  }
  const std::string link = folder + "/" + kDataSetLink;
  // Read before the switch, which overwrites the only record of the previous set.
  const std::string before = LinkTarget(link);
  if (!PointLink(link, std::string(kDataSetsFolder) + "/" + name, error)) {
    fs::remove_all(generation, ignored);
    return false;
  }
  // From now on the one replaced counts its time to removal.
  if (!before.empty()) ::utimensat(AT_FDCWD, (folder + "/" + before).c_str(), nullptr, 0);
  // Each file of the folder a link through the set's link, made once.
  for (const File& file : files_) {
    const std::string member = folder + "/" + file.name, target = std::string(kDataSetLink) + "/" + file.name;
    // A regular file has no link target, so it differs and is replaced by a link.
    if (LinkTarget(member) != target && !PointLink(member, target, error)) return false;
  }
  const auto now = fs::file_time_type::clock::now();
  for (const auto& entry : fs::directory_iterator(sets, ignored)) {
    const std::string old = std::string(kDataSetsFolder) + "/" + entry.path().filename().string();
    if (old == std::string(kDataSetsFolder) + "/" + name || old == before) continue;
    // Age counts from the stamp given at replacement: a set replaced at second 0 survives a run at
    // 30 and goes in one at 90.
    if (now - fs::last_write_time(entry.path(), ignored) > kReaderGrace) fs::remove_all(entry.path(), ignored);
  }
  return true;
}

WriterLock::~WriterLock() {
  if (fd_ >= 0) ::close(fd_);
}

bool WriterLock::Take(const std::string& folder, std::ostream& waiting, std::string& error) {
  const std::string path = folder + "/" + kWriterLockFile;
  // O_CLOEXEC keeps programs started under the lock, such as the editor, from inheriting it.
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd_ < 0) {
    error = "cannot lock " + folder + " (" + path + "): " + std::strerror(errno);
    return false;
  }
  // Tried without blocking first, so the waiting message appears only when another holds the lock.
  if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return true;
  if (errno != EWOULDBLOCK) {
    error = "cannot lock " + folder + " (" + path + "): " + std::strerror(errno);
    return false;
  }
  waiting << "talvo-dat: another talvo-dat (build or edit) is writing " << folder << "; waiting for it to end\n";
  waiting.flush();
  while (::flock(fd_, LOCK_EX) != 0) {
    if (errno != EINTR) {
      error = "cannot lock " + folder + " (" + path + "): " + std::strerror(errno);
      return false;
    }
  }
  return true;
}

}  // namespace talvo
