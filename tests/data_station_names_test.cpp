// The one rule by which a station is named on the command line.
#include "data/station_names.h"

#include <gtest/gtest.h>

namespace talvo {
namespace {

TEST(StationNamed, WholeNameWinsElseAUniqueBeginningAnyCase) {
  const std::vector<std::string> names = {"Northwood (Gulf)", "Northwood (UK)", "Alpha Two", "Alpha", "Cape Naval"};
  struct Case {
    const char* given;
    int index;
    const char* error;
  } cases[] = {
      {"alpha", 3, ""},            // whole, though it begins "Alpha Two" too
      {"ALPHA TWO", 2, ""},
      {"cape", 4, ""},             // the only name it begins
      {"northwood (uk)", 1, ""},
      {"North", -1, "'North' begins the names of several stations: Northwood (Gulf), Northwood (UK)"},
      {"Alp", -1, "'Alp' begins the names of several stations: Alpha Two, Alpha"},
      {"Capetown", -1, "no station's name begins with 'Capetown'"},
      {"", -1, "a station name expected"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(FindStationNamed(names, c.given, error), c.index) << c.given;
    EXPECT_EQ(error, c.error) << c.given;
  }
}

TEST(StationNamed, NamesInTheErrorAreUtf8) {
  std::string error;
  EXPECT_EQ(FindStationNamed({"Sch\x84rding", "Sch\x84rding Nord"}, "sch\x84", error), -1);
  EXPECT_EQ(error, "'sch\xC3\xA4' begins the names of several stations: Sch\xC3\xA4rding, Sch\xC3\xA4rding Nord");
}

}  // namespace
}  // namespace talvo
