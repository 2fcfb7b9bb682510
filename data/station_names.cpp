#include "data/station_names.h"

#include <cctype>

#include "ui/cp437.h"

namespace talvo {

namespace {

bool BeginsFolded(std::string_view text, std::string_view prefix) {
  if (prefix.size() > text.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
      return false;
  return true;
}

}  // namespace

int FindStationNamed(const std::vector<std::string>& names, std::string_view given, std::string& error) {
  if (given.empty()) {
    error = "a station name expected";
    return -1;
  }
  std::vector<int> beginning;
  for (std::size_t k = 0; k < names.size(); ++k) {
    if (!BeginsFolded(names[k], given)) continue;
    if (names[k].size() == given.size()) return int(k);
    beginning.push_back(int(k));
  }
  if (beginning.size() == 1) return beginning.front();
  if (beginning.empty()) {
    error = "no station's name begins with '" + cp437::ToUtf8(given) + "'";
  } else {
    error = "'" + cp437::ToUtf8(given) + "' begins the names of several stations:";
    for (int k : beginning) error += (k == beginning.front() ? " " : ", ") + cp437::ToUtf8(names[std::size_t(k)]);
  }
  return -1;
}

}  // namespace talvo
