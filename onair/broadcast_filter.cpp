/*
 * Turns filter options from the command line into a schedule filter, in two passes. The first
 * reads one option at a time and checks its form without needing a schedule; the second, once a
 * schedule is loaded, resolves station names to indices and checks country codes against the
 * stations. Both work on the same choice, and the second must run before the filter is used, or
 * the names given never reach it.
 */
#include "onair/broadcast_filter.h"

#include <algorithm>
#include <string_view>

#include "geo/coordinates.h"
#include "onair/now_command.h"
#include "ui/cp437.h"

namespace talvo::onair {

namespace {

// Empty items are kept, so "a,,b" gives three and an empty text gives one; the callers can then
// refuse them. The views point into the text, which must outlive them.
std::vector<std::string_view> CommaList(std::string_view text) {
  std::vector<std::string_view> out;
  while (true) {
    const auto comma = text.find(',');
    out.push_back(text.substr(0, comma));
    if (comma == std::string_view::npos) return out;
    text = text.substr(comma + 1);
  }
}

}  // namespace

bool ReadFilterOption(const cli::Given& given, BroadcastChoice& choice, std::string& error) {
  const std::string_view name = given.name;
  const std::string value = given.value.value_or("");
  // Gives true because an option with a bad value is still one of ours. A good value leaves error
  // untouched, so the caller has to pass it in empty.
  const auto bad = [&](const std::string& why) {
    error = "bad --" + std::string(name) + " '" + value + "': " + why;
    return true;
  };
  schedule::Filter& f = choice.filter;
  if (name == "station") {
    for (std::string_view one : CommaList(value)) {
      if (one.empty()) return bad("station names or their beginnings expected");
      choice.stations.emplace_back(one);
    }
  } else if (name == "country") {
    for (std::string_view one : CommaList(value)) {
      if (one.empty() || one.size() > 3) return bad("ITU country codes expected");
      f.itus.emplace_back(one);
    }
  } else if (name == "band") {
    const auto bands = ParseBands(value);
    if (!bands) return bad("MHz ranges such as 4-9 or 8 expected");
    f.bands.insert(f.bands.end(), bands->begin(), bands->end());
  } else if (name == "product") {
    for (std::string_view one : CommaList(value)) {
      const auto product = schedule::ProductNamed(one);
      if (!product)
        return bad("one of SFC ANAL, SFC PROG, 500hPa ANAL, 500hPa PROG, SST PROG, SAT PICT, TROP WNG expected");
      f.products.push_back(*product);
    }
  } else if (name == "covering") {
    const geo::Parsed<geo::Position> position = geo::ParsePosition(value);
    if (!position) return bad(position.error);
    // A repeated --covering replaces the earlier position, while the list options above add up.
    f.covering = schedule::CoveredPosition{position->latitude, position->longitude};
  } else {
    return false;
  }
  return true;
}

bool NameStations(const schedule::Schedule& s, BroadcastChoice& choice, std::string& error) {
  for (const std::string& name : choice.stations) {
    // Station names in the schedule are CP437, so the UTF-8 name is converted before it is
    // compared.
    const int k = s.StationNamed(cp437::FromUtf8(name), error);
    if (k < 0) return false;
    choice.filter.stations.push_back(k);
  }
  for (const std::string& itu : choice.filter.itus)
    if (std::none_of(s.Stations().begin(), s.Stations().end(),
                     [&](const schedule::Station& st) { return schedule::SameCountry(st.itu, itu); })) {
      error = "no station has the ITU country code '" + itu + "'";
      return false;
    }
  return true;
}

}  // namespace talvo::onair
