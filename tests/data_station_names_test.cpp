// The one rule by which a station is named on the command line.
#include "data/station_names.h"

#include <gtest/gtest.h>

namespace talvo {
namespace {

TEST(StationNamed, WholeShownOrSourceNameWinsElseAUniqueBeginningAnyCase) {
  const std::vector<StationName> names = {{"Northwood (Gulf)", ""}, {"Northwood (UK)", "Northwood"},
                                          {"Alpha Two", ""},        {"Alpha", ""},
                                          {"Cape Naval", ""},       {"Boston/Marshfield", "Boston"},
                                          {"Bostonia", ""},         {"Kilo", "Lima"},
                                          {"Lima", ""}};
  struct Case {
    const char* given;
    int index;
    const char* error;
  } cases[] = {
      {"alpha", 3, ""},           // whole, though it begins "Alpha Two" too
      {"ALPHA TWO", 2, ""},
      {"cape", 4, ""},            // the only name it begins
      {"northwood (uk)", 1, ""},
      {"Northwood", 1, ""},       // one station's source name, the beginning of the other's shown one
      {"northWOOD", 1, ""},
      {"Boston", 5, ""},          // a source name that begins another station's shown name
      {"Lima", 8, ""},            // a shown name wins over another station's source name
      {"Kil", 7, ""},
      {"North", -1, "'North' begins the names of several stations: Northwood (Gulf), Northwood (UK)"},
      {"Bost", -1, "'Bost' begins the names of several stations: Boston/Marshfield, Bostonia"},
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

TEST(StationNamed, ASourceNameOfSeveralStationsIsRefusedNamingThem) {
  std::string error;
  EXPECT_EQ(FindStationNamed({{"Kilo East", "Kilo"}, {"Kilo West", "Kilo"}}, "kilo", error), -1);
  EXPECT_EQ(error, "'kilo' is the name the sources give several stations: Kilo East, Kilo West");
}

TEST(StationNamed, NamesInTheErrorAreUtf8) {
  std::string error;
  EXPECT_EQ(FindStationNamed({{"Sch\x84rding", ""}, {"Sch\x84rding Nord", ""}}, "sch\x84", error), -1);
  EXPECT_EQ(error, "'sch\xC3\xA4' begins the names of several stations: Sch\xC3\xA4rding, Sch\xC3\xA4rding Nord");
}

}  // namespace
}  // namespace talvo
