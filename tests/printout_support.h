// Reading a printout back in tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/cp437.h"

namespace talvo::testing {

// The printer's bytes as UTF-8 lines without their CR LF; a line that ends a
// page keeps its form feed as "\f" at its end.
inline std::vector<std::string> PrintedLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  for (std::size_t end; (end = bytes.find("\r\n", from)) != std::string::npos; from = end + 2) {
    std::string line = bytes.substr(from, end - from);
    const bool formFeed = line.ends_with('\f');
    if (formFeed) line.pop_back();
    lines.push_back(cp437::ToUtf8(line) + (formFeed ? "\f" : ""));
  }
  EXPECT_EQ(from, bytes.size()) << "bytes after the last line end";
  return lines;
}

}  // namespace talvo::testing
