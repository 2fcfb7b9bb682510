/*
 * Resolves a given station name to its index in a list, ignoring case. One pass looks for the
 * whole shown name and gathers weaker matches: a whole source name, then a beginning of either
 * name. A weaker match counts only when a single station has it; otherwise the result is -1 and an
 * error text.
 */
#include "data/station_names.h"

#include <algorithm>
#include <cctype>

#include "ui/cp437.h"

namespace talvo {

namespace {

bool BeginsFolded(std::string_view text, std::string_view prefix) {
  if (prefix.size() > text.size()) return false;
  // The casts matter: tolower is undefined for negative char values, which bytes above 127 can be.
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
      return false;
  return true;
}

bool SameFolded(std::string_view a, std::string_view b) { return a.size() == b.size() && BeginsFolded(a, b); }

std::string ShownNames(const std::vector<StationName>& names, const std::vector<int>& which) {
  std::string list;
  // Comparing with front() finds the first item only because the indices are distinct.
  for (int k : which) list += (k == which.front() ? " " : ", ") + cp437::ToUtf8(names[std::size_t(k)].shown);
  return list;
}

}  // namespace

int FindStationNamed(const std::vector<StationName>& names, std::string_view given, std::string& error) {
  if (given.empty()) {
    error = "a station name expected";
    return -1;
  }
  std::vector<int> sourceNamed, beginning;
  for (std::size_t k = 0; k < names.size(); ++k) {
    const StationName& n = names[k];
    // Returns at once, so "Kodiak" is found even beside a "Kodiak 2"; error stays untouched.
    if (SameFolded(n.shown, given)) return int(k);
    if (!n.source.empty() && SameFolded(n.source, given)) sourceNamed.push_back(int(k));
    // One push per station, even when both its names match.
    if (BeginsFolded(n.shown, given) || (!n.source.empty() && BeginsFolded(n.source, given))) beginning.push_back(int(k));
  }
  if (sourceNamed.size() == 1) return sourceNamed.front();
  if (sourceNamed.size() > 1) {
    error = "'" + cp437::ToUtf8(given) + "' is the name the sources give several stations:" + ShownNames(names, sourceNamed);
    return -1;
  }
  if (beginning.size() == 1) return beginning.front();
  if (beginning.empty())
    error = "no station's name begins with '" + cp437::ToUtf8(given) + "'";
  else
    error = "'" + cp437::ToUtf8(given) + "' begins the names of several stations:" + ShownNames(names, beginning);
  return -1;
}

}  // namespace talvo
