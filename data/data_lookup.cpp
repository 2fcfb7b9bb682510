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

std::string LinkText(const std::string& path) {
  std::string text(256, '\0');
  for (;;) {
    const ssize_t length = ::readlink(path.c_str(), text.data(), text.size());
    if (length < 0) return {};
    if (std::size_t(length) < text.size()) {
      text.resize(std::size_t(length));
      return text;
    }
    text.resize(text.size() * 2);
  }
}

}  // namespace

std::string ResolveDataSet(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (LinkText(path) != std::string(kDataSetLink) + "/" + name) return path;
  const std::string generation = LinkText(Joined(folder, kDataSetLink));
  if (generation.empty() || generation.front() == '/') return path;
  return Joined(folder, generation + "/" + name);
}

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
  if (Exists(kDataFileName)) return {ResolveDataSet(kDataFileName), {}};
  std::string notFound;
  for (const std::string& directory : {userDirectory, installedDirectory}) {
    if (directory.empty()) continue;
    const std::string file = Joined(directory, kDataFileName);
    if (Exists(file)) return {ResolveDataSet(file), {}};
    notFound += (notFound.empty() ? "" : " nor in ") + directory;
  }
  return {kDataFileName, notFound};
}

}  // namespace talvo
