// The generated fixture holds the cases the tests and the screens rely on.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "build_config.h"
#include "data/data_file.h"
#include "data/tables.h"
#include "tests/fixtures/station_fixture.h"

namespace talvo {
namespace {

// Guards the generated data itself: if the fixture lost one of these cases, tests relying on it
// could pass without trying anything.
TEST(Fixture, HoldsTheEdgeCases) {
  const auto lines = fixture::StationFixture(fixture::kFixtureStationLines, fixture::kFixtureStations);
  const DataFileLayout layout = LayoutOf(TableSizes{fixture::kFixtureStationLines, fixture::kFixtureStations});
  ASSERT_EQ(int(lines.size()), layout.totalLines);

  std::map<std::string, std::set<std::string>> namesOnFrequency;
  std::map<std::string, int> linesOfName;
  std::set<std::string> powers;
  // Stops one short of stationLines because the last station line is the end marker, which would
  // otherwise count as a station.
  for (int n = 1; n < layout.stationLines; ++n) {
    const std::string& line = lines[n - 1];
    const std::string name(Field(line, 1, 25));
    namesOnFrequency[std::string(Field(line, 34, 7))].insert(name);
    ++linesOfName[name];
    powers.insert(std::string(Field(line, 51, 2)));
  }
  // The names are kept in a set, so one station with two lines on the same frequency does not
  // satisfy this.
  EXPECT_TRUE(std::any_of(namesOnFrequency.begin(), namesOnFrequency.end(), [](auto& f) { return f.second.size() > 1; }))
      << "two stations on one frequency";
  EXPECT_TRUE(std::any_of(linesOfName.begin(), linesOfName.end(), [](auto& n) { return n.second > 2; }))
      << "a station with several lines";
  // The field is compared with its blanks, so " 5" and "5 " are separate cases and both must
  // occur.
  for (const char* pw : {"  ", " 0", "0 ", "--", " -", " 5", "5 "}) EXPECT_TRUE(powers.count(pw)) << '"' << pw << '"';
  EXPECT_EQ(lines[layout.stationLines - 1].substr(0, fixture::kEndMarkerName.size()), fixture::kEndMarkerName);
  EXPECT_EQ(lines[layout.bannerLine - 1], fixture::kBanner);
  EXPECT_EQ(lines[layout.captionLine - 1], fixture::kCaption);

  std::set<std::string> lineTwos, codes, names;
  std::size_t longest = 0;
  for (int k = 1; k <= layout.detailStations; ++k) {
    names.insert(lines[layout.DetailLine(k, 1) - 1]);
    lineTwos.insert(lines[layout.DetailLine(k, 2) - 1]);
    codes.insert(lines[layout.DetailLine(k, 10) - 1]);
    for (int j = 2; j <= 8; ++j) longest = std::max(longest, lines[layout.DetailLine(k, j) - 1].size());
  }
  for (const char* marker : {"#", "*", "&", "!", "%"}) EXPECT_TRUE(lineTwos.count(marker)) << marker;
  EXPECT_TRUE(std::any_of(lineTwos.begin(), lineTwos.end(), [](auto& s) { return s.size() > 1 && s[0] == '#'; }));
  EXPECT_GT(longest, 160u) << "schedules longer than two output lines";
  EXPECT_TRUE(codes.count("D"));
  // One name begins the other, so a comparison of leading characters alone would mix the two
  // stations up.
  EXPECT_TRUE(names.count("Testville") && names.count("Testville North"));
  EXPECT_TRUE(names.count(std::string(fixture::kSilentStation)));
}

}  // namespace
}  // namespace talvo
