#include "data/data_lookup.h"

#include <filesystem>
#include <system_error>

#include "data/data_file.h"

namespace talvo {

namespace fs = std::filesystem;

std::string InstalledDataDirectory(const std::string& executablePath) {
  const fs::path binFolder = fs::path(executablePath).parent_path();
  if (binFolder.empty()) return {};
  return (binFolder.parent_path() / "share" / "talvo").string();
}

std::string RunningExecutablePath() {
  std::error_code error;
  fs::path path = fs::read_symlink("/proc/self/exe", error);
  return error ? std::string() : path.string();
}

DataFileChoice ChooseDataFile(const std::string& installedDirectory, const std::string& userDirectory) {
  std::error_code error;
  if (fs::exists(kDataFileName, error)) return {kDataFileName, {}};
  std::string notFound;
  for (const std::string& directory : {userDirectory, installedDirectory}) {
    if (directory.empty()) continue;
    const fs::path file = fs::path(directory) / kDataFileName;
    if (fs::exists(file, error)) return {file.string(), {}};
    notFound += (notFound.empty() ? "" : " nor in ") + directory;
  }
  return {kDataFileName, notFound};
}

}  // namespace talvo
