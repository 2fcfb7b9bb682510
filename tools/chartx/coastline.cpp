/*
 * The text is cut into lines, each line into whole numbers, and the numbers are summed into
 * points. The first bad line discards everything read before it.
 */
#include "coastline.h"

#include <charconv>

namespace chartx {

std::vector<Coastline> ParseCoastlines(std::string_view text, std::string& error) {
  std::vector<Coastline> lines;
  int number = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // Comments and empty lines count too, so errors name the line's place in the text.
    ++number;
    if (line.empty() || line[0] == '#') continue;

    std::vector<long> values;
    const char* p = line.data();
    const char* const last = line.data() + line.size();
    while (p < last) {
      if (*p == ' ') {
        ++p;
        continue;
      }
      long value = 0;
      // An overflowing number fails here as well.
      auto [next, failed] = std::from_chars(p, last, value);
      if (failed != std::errc()) {
        error = "coastline line " + std::to_string(number) + ": not a number";
        return {};
      }
      values.push_back(value);
      p = next;
    }
    if (values.size() < 4 || values.size() % 2) {
      error = "coastline line " + std::to_string(number) + ": needs pairs of numbers, at least two points";
      return {};
    }
    Coastline coast;
    // Summing in whole hundredths avoids rounding drift: "1000 5000 10 -20" gives latitudes 50 and
    // 49.8, longitudes 10 and 10.1.
    long lon = 0, lat = 0;
    for (std::size_t i = 0; i < values.size(); i += 2) {
      lon += values[i];
      lat += values[i + 1];
      coast.push_back({lat / 100.0, lon / 100.0});
    }
    lines.push_back(std::move(coast));
  }
  return lines;
}

}  // namespace chartx
