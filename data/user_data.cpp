#include "data/user_data.h"

#include <cstdlib>

namespace talvo {

std::string UserDataDirectory(const char* xdgDataHome, const char* home) {
  // A relative XDG_DATA_HOME is invalid and is ignored, as the base
  // directory rules ask.
  if (xdgDataHome != nullptr && xdgDataHome[0] == '/') return std::string(xdgDataHome) + "/talvo";
  if (home != nullptr && home[0] == '/') return std::string(home) + "/.local/share/talvo";
  return {};
}

std::string UserDataDirectory() { return UserDataDirectory(std::getenv("XDG_DATA_HOME"), std::getenv("HOME")); }

}  // namespace talvo
