// The three ways a text loses its padding, each named for what it is used on.
#pragma once

#include <string_view>

namespace talvo {

// A fixed-width field's value (a callsign, a TX-time, a country code): the
// blanks that pad it on either side gone.
inline std::string_view WithoutBlanks(std::string_view field) {
  const auto first = field.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return field.substr(first, field.find_last_not_of(' ') - first + 1);
}

// A stored line as far as its last character that is no blank.
inline std::string_view WithoutTrailingBlanks(std::string_view line) {
  const auto last = line.find_last_not_of(' ');
  return line.substr(0, last == std::string_view::npos ? 0 : last + 1);
}

// A line of a text people edit (the station source): blanks and tabs gone on
// either side, and the CR an editor may leave at its end.
inline std::string_view WithoutWhiteSpace(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

}  // namespace talvo
