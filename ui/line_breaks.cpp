/*
 * Splits a text into lines greedily, taking as much as fits from each start position before moving
 * on to the next.
 */
#include "ui/line_breaks.h"

#include <algorithm>

namespace talvo::ui {

std::vector<std::string> WrapAtBlanks(std::string_view text, int width) {
  std::vector<std::string> lines;
  const std::size_t n = text.size(), w = std::size_t(std::max(width, 1));
  std::size_t start = 0;
  do {
    std::size_t end, next;
    if (n - start <= w) {
      end = next = n;
    } else {
      // The last blank within width + 1 characters; none: cut the word.
      const std::size_t blank = text.substr(start, w + 1).find_last_of(' ');
      // Searching one character past the width lets a full line end there: "one two" at width 3
      // breaks at index 3 into "one" and "two".
      end = blank == std::string_view::npos ? start + w : start + blank;
      next = blank == std::string_view::npos ? end : end + 1;
    }
    while (next < n && text[next] == ' ') ++next;
    lines.emplace_back(text.substr(start, end - start));
    start = next;
  } while (start < n);
  return lines;
}

}  // namespace talvo::ui
