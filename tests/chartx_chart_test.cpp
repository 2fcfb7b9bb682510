// The map viewer's chart: where the projection puts places, the isobars
// traced from a pressure field, and the embedded coastlines.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "tools/chartx/coastline.h"
#include "tools/chartx/isobars.h"
#include "tools/chartx/projection.h"
#include "tools/chartx/sample_chart.h"

namespace chartx {
namespace {

struct City {
  const char* name;
  LatLon at;
};
constexpr City kCities[] = {
    {"London", {51.51, -0.13}}, {"Reykjavik", {64.15, -21.94}}, {"New York", {40.71, -74.01}},
    {"Lisbon", {38.72, -9.14}}, {"Oslo", {59.91, 10.75}},       {"St. John's", {47.56, -52.71}},
};

// The stereographic projection built from its definition: the point on the
// unit sphere seen from the south pole, on the plane of the equator, the
// chart's middle meridian (20 W) pointing down the chart from the pole.
Point Stereographic(LatLon at) {
  constexpr double kDeg = std::numbers::pi / 180;
  const double x = std::cos(at.lat * kDeg) * std::cos((at.lon + 20) * kDeg);  // towards 20 W
  const double y = std::cos(at.lat * kDeg) * std::sin((at.lon + 20) * kDeg);  // towards 70 E
  const double z = std::sin(at.lat * kDeg);
  const double poleToEquator = 1740;  // chart units
  return {800 + poleToEquator * y / (1 + z), -50 + poleToEquator * x / (1 + z)};
}

TEST(ChartProjection, PutsCitiesWhereTheyBelong) {
  const PolarStereographic projection = SampleProjection();
  std::string error;
  const std::vector<Coastline> coasts = ParseCoastlines(EmbeddedCoastlines(), error);
  ASSERT_FALSE(coasts.empty()) << error;
  for (const City& city : kCities) {
    SCOPED_TRACE(city.name);
    const Point at = projection.ToChart(city.at), expected = Stereographic(city.at);
    EXPECT_NEAR(at.x, expected.x, 0.01);
    EXPECT_NEAR(at.y, expected.y, 0.01);
    EXPECT_GT(at.x, 0);
    EXPECT_LT(at.x, kChartWidth);
    EXPECT_GT(at.y, 0);
    EXPECT_LT(at.y, kChartHeight);
    const LatLon back = projection.ToLatLon(at);
    EXPECT_NEAR(back.lat, city.at.lat, 1e-9);
    EXPECT_NEAR(back.lon, city.at.lon, 1e-9);
    // Every one of them is within reach of the sea: the coastline data are
    // in the same places as the projection's cities (15 chart units, some 100 km).
    double nearest = 1e9;
    for (const Coastline& coast : coasts)
      for (LatLon place : coast) {
        const Point p = projection.ToChart(place);
        nearest = std::min(nearest, std::hypot(p.x - at.x, p.y - at.y));
      }
    EXPECT_LT(nearest, 15);
  }
  // North America left, Europe right, the north at the top.
  EXPECT_LT(projection.ToChart(kCities[2].at).x, projection.ToChart(kCities[1].at).x);
  EXPECT_LT(projection.ToChart(kCities[1].at).x, projection.ToChart(kCities[0].at).x);
  EXPECT_LT(projection.ToChart(kCities[1].at).y, projection.ToChart(kCities[3].at).y);
}

bool OnEdge(Point p, double width, double height) {
  return p.x < 1e-6 || p.y < 1e-6 || p.x > width - 1e-6 || p.y > height - 1e-6;
}

bool Encloses(const std::vector<Point>& ring, Point p) {
  bool inside = false;
  for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++)
    if ((ring[i].y > p.y) != (ring[j].y > p.y) &&
        p.x < ring[j].x + (p.y - ring[j].y) / (ring[i].y - ring[j].y) * (ring[i].x - ring[j].x))
      inside = !inside;
  return inside;
}

// Each isobar lies on its pressure, moves in steps no longer than a cell's
// diagonal, and is closed or runs from edge to edge.
void ExpectSoundIsobars(const PressureField& field, const std::vector<Isobar>& isobars, double width, double height,
                        double cell) {
  for (const Isobar& isobar : isobars) {
    SCOPED_TRACE(std::to_string(isobar.hPa) + " hPa");
    ASSERT_GE(isobar.points.size(), 2u);
    EXPECT_EQ(isobar.hPa % 4, 0);
    const Point first = isobar.points.front(), last = isobar.points.back();
    if (isobar.closed) {
      EXPECT_EQ(first.x, last.x);
      EXPECT_EQ(first.y, last.y);
    } else {
      EXPECT_TRUE(OnEdge(first, width, height)) << first.x << "," << first.y;
      EXPECT_TRUE(OnEdge(last, width, height)) << last.x << "," << last.y;
    }
    for (std::size_t i = 0; i < isobar.points.size(); ++i) {
      EXPECT_NEAR(field.At(isobar.points[i]), isobar.hPa, 0.5);
      if (i > 0) {
        const Point a = isobar.points[i - 1], b = isobar.points[i];
        ASSERT_LE(std::hypot(b.x - a.x, b.y - a.y), cell * 1.5);
      }
    }
  }
}

TEST(ChartIsobars, AreClosedOrEndAtTheEdge) {
  struct Case {
    const char* what;
    PressureField field;
    int closed, open;  // isobars expected
  };
  const Case cases[] = {
      // 990 in the middle: 992 ... 1012, all closed.
      {"a low in the middle", {1013, {{{50, 50}, 990, 12}}}, 6, 0},
      // The same low on the left edge: every ring cut open by the edge.
      {"a low on the edge", {1013, {{{0, 50}, 990, 12}}}, 0, 6},
      // Two highs side by side, 1005.4 between them: 1004 rings both,
      // 1008 ... 1020 ring each.
      {"two highs", {1000, {{{30, 50}, 1020, 10}, {{70, 50}, 1020, 10}}}, 9, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<Isobar> isobars = TraceIsobars(c.field, 100, 100, 2, 4);
    ExpectSoundIsobars(c.field, isobars, 100, 100, 2);
    int closed = 0, open = 0;
    for (const Isobar& isobar : isobars) (isobar.closed ? closed : open)++;
    EXPECT_EQ(closed, c.closed);
    EXPECT_EQ(open, c.open);
  }
}

TEST(ChartIsobars, OfTheSampleChartRingTheLows) {
  SampleChart chart;
  std::string error;
  ASSERT_TRUE(BuildSampleChart(chart, error)) << error;
  ExpectSoundIsobars(SamplePressure(), chart.isobars, kChartWidth, kChartHeight, 8);
  // Every low is ringed by a closed isobar that holds no high, and its label
  // is the pressure there.
  for (const Centre& low : chart.centres) {
    if (low.high) continue;
    SCOPED_TRACE(low.hPa);
    bool ringed = false;
    for (const Isobar& isobar : chart.isobars)
      if (isobar.closed && isobar.hPa > low.hPa && Encloses(isobar.points, low.at)) {
        bool holdsHigh = false;
        for (const Centre& high : chart.centres) holdsHigh |= high.high && Encloses(isobar.points, high.at);
        ringed |= !holdsHigh;
      }
    EXPECT_TRUE(ringed);
  }
  // Each centre is a peak of its own: no two merge into one.
  for (const Centre& c : chart.centres) {
    EXPECT_NEAR(SamplePressure().At(c.at), c.hPa, 0.5);
    for (const Centre& other : chart.centres)
      if (&other != &c) {
        EXPECT_GT(std::hypot(other.at.x - c.at.x, other.at.y - c.at.y), 150) << c.hPa << " and " << other.hPa;
      }
  }
  EXPECT_GT(chart.isobars.size(), 20u);
}

TEST(ChartCoastlines, ReadTheirFormAndReportDamage) {
  std::string error;
  const auto coasts = ParseCoastlines("# comment\n\n-1000 5000 50 -25 -50 0\n100 200 1 1\n", error);
  ASSERT_EQ(coasts.size(), 2u) << error;
  ASSERT_EQ(coasts[0].size(), 3u);
  EXPECT_DOUBLE_EQ(coasts[0][1].lon, -9.5);
  EXPECT_DOUBLE_EQ(coasts[0][1].lat, 49.75);
  EXPECT_DOUBLE_EQ(coasts[0][2].lon, -10);
  EXPECT_DOUBLE_EQ(coasts[1][1].lat, 2.01);

  struct Bad {
    const char* text;
    const char* error;
  };
  for (Bad bad : {Bad{"# c\n1 2 3 x4\n", "coastline line 2: not a number"},
                  Bad{"1 2 3 4\n1 2 3\n", "coastline line 2: needs pairs of numbers, at least two points"},
                  Bad{"1 2\n", "coastline line 1: needs pairs of numbers, at least two points"}}) {
    error.clear();
    EXPECT_TRUE(ParseCoastlines(bad.text, error).empty()) << bad.text;
    EXPECT_EQ(error, bad.error);
  }
}

}  // namespace
}  // namespace chartx
