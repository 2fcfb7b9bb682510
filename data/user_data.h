// The user's own data folder, where `talvo-dat edit` and `talvo-dat build`
// keep an edited station source and the files built from it.
#pragma once

#include <string>

namespace talvo {

// $XDG_DATA_HOME/talvo, or $HOME/.local/share/talvo when XDG_DATA_HOME is
// unset, empty or not an absolute path; empty when neither gives one.
std::string UserDataDirectory(const char* xdgDataHome, const char* home);
// The same from this process's environment.
std::string UserDataDirectory();

}  // namespace talvo
