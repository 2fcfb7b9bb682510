#include "data/data_lookup.h"

#include <sys/stat.h>
#include <unistd.h>

#include "data/data_file.h"

namespace talvo {

// Plain string and POSIX calls rather than std::filesystem: this runs at
// every start-up, and the interactive program needs nothing else from that
// part of the C++ library, so its pages stay out of memory.
namespace {

// The folder part of a path, without its trailing separators: "" when the
// path has no folder, "/" for the root.
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return {};
  const std::size_t end = path.find_last_not_of('/', slash);
  return end == std::string::npos ? std::string("/") : path.substr(0, end + 1);
}

std::string Joined(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + '/' + name;
}

bool Exists(const std::string& path) {
  struct stat facts;
  return ::stat(path.c_str(), &facts) == 0;
}

}  // namespace

std::string InstalledDataDirectory(const std::string& executablePath) {
  const std::string binFolder = FolderOf(executablePath);
  if (binFolder.empty()) return {};
  return Joined(binFolder == "/" ? binFolder : FolderOf(binFolder), "share/talvo");
}

std::string RunningExecutablePath() {
  std::string path(256, '\0');
  for (;;) {
    const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
    if (length < 0) return {};
    if (std::size_t(length) < path.size()) {
      path.resize(std::size_t(length));
      return path;
    }
    path.resize(path.size() * 2);
  }
}

DataFileChoice ChooseDataFile(const std::string& installedDirectory, const std::string& userDirectory) {
  if (Exists(kDataFileName)) return {kDataFileName, {}};
  std::string notFound;
  for (const std::string& directory : {userDirectory, installedDirectory}) {
    if (directory.empty()) continue;
    const std::string file = Joined(directory, kDataFileName);
    if (Exists(file)) return {file, {}};
    notFound += (notFound.empty() ? "" : " nor in ") + directory;
  }
  return {kDataFileName, notFound};
}

}  // namespace talvo
