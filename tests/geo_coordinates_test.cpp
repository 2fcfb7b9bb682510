// Latitudes, longitudes and positions as people write them, and the
// messages that name what is refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "geo/coordinates.h"

namespace geo {
namespace {

// Table by table, written angles and positions go through the parsers of geo/coordinates.h, and
// the outcome is held against signed degrees or the start of an error message. A Parsed result
// tests true when it has a value, reached with * or ->; its error says why not. An accepted text
// that fails ends its test, because the value is read next, while a wrong refusal lets the table
// run on. The last test formats degrees instead.
constexpr double kExact = 1e-9;

TEST(Coordinates, LatitudesAndLongitudesInTheirWrittenForms) {
  struct Case {
    std::string text;
    double latitude;   // as ParseLatitude reads it
    double longitude;  // as ParseLongitude reads it
  };
  // South or a minus makes the number negative. Minutes count 1/60 and seconds 1/3600 of a degree:
  // 48 30 36 S is -(48 + 0.5 + 0.01) = -48.51, the same as 48:30.6S, where 30.6 / 60 = 0.51.
  for (const Case& c : std::vector<Case>{
           {"48.5N", 48.5, 48.5},
           {"48.5n", 48.5, 48.5},
           {"-12.25", -12.25, -12.25},
           {"+12.25", 12.25, 12.25},
           {"\u221212.25", -12.25, -12.25},  // the typographic minus
           {"48°30'N", 48.5, 48.5},
           {"48º30′S", -48.5, -48.5},
           {"48°30'36\"S", -48.51, -48.51},
           {"48 30 36 S", -48.51, -48.51},
           {"48:30.6S", -48.51, -48.51},
           {"S 48 30.6", -48.51, -48.51},
           {" 12 15 ", 12.25, 12.25},
           {"0.5", 0.5, 0.5},
           {"90S", -90, -90},
           {".5", 0.5, 0.5},
       }) {
    const Parsed<double> lat = ParseLatitude(c.text);
    ASSERT_TRUE(lat) << c.text << ": " << lat.error;
    EXPECT_NEAR(*lat, c.latitude, kExact) << c.text;
  }
  // -180 lies on the limit and is taken with its sign kept, not turned into 180.
  for (const Case& c : std::vector<Case>{
           {"12 15 W", 0, -12.25},
           {"150°W", 0, -150},
           {"W150", 0, -150},
           {"179°59'59.9\"E", 0, 179 + 59.0 / 60 + 59.9 / 3600},
           {"-180", 0, -180},
           {"135", 0, 135},
       }) {
    const Parsed<double> lon = ParseLongitude(c.text);
    ASSERT_TRUE(lon) << c.text << ": " << lon.error;
    EXPECT_NEAR(*lon, c.longitude, kExact) << c.text;
  }
}

TEST(Coordinates, RefusedAnglesAreNamedWithTheirReason) {
  struct Case {
    bool latitude;  // else longitude
    std::string text;
    std::string error;
  };
  // 60 minutes or seconds are already too many, while 90 and 180 degrees are not. A letter of the
  // other axis has its own message, apart from the general one for text that is no angle.
  for (const Case& c : std::vector<Case>{
           {true, "91N", "\"91N\" is beyond 90°"},
           {true, "95", "\"95\" is beyond 90°"},
           {false, "181W", "\"181W\" is beyond 180°"},
           {true, "48°60'N", "\"48°60'N\" has 60 minutes or more"},
           {true, "48 30 60", "\"48 30 60\" has 60 seconds or more"},
           {true, "12W", "\"12W\" is a longitude (E or W), not a latitude"},
           {false, "12S", "\"12S\" is a latitude (N or S), not a longitude"},
           {true, "-48N", "\"-48N\" has both a sign and a hemisphere letter"},
           {true, "N48S", "\"N48S\" has two hemisphere letters"},
           {true, "48.5.1N", "\"48.5.1N\" is not a latitude"},
           {true, "48.5 30", "\"48.5 30\" is not a latitude"},  // minutes after a fraction of a degree
           {true, "30'48°", "\"30'48°\" is not a latitude"},
           {true, "48 30 15 10", "\"48 30 15 10\" is not a latitude"},
           {true, "", "\"\" is not a latitude"},
           {false, "abc", "\"abc\" is not a longitude"},
           {false, "12x", "\"12x\" is not a longitude"},
       }) {
    const Parsed<double> p = c.latitude ? ParseLatitude(c.text) : ParseLongitude(c.text);
    EXPECT_FALSE(p) << c.text;
    // A text wrongly taken may leave the error shorter than expected; substr from 0 then gives a
    // plain mismatch, not an exception.
    EXPECT_EQ(p.error.substr(0, c.error.size()), c.error) << c.text;
  }
}

TEST(Coordinates, PositionsWithAndWithoutAComma) {
  struct Case {
    std::string text;
    double latitude, longitude;
  };
  // Without letters the latitude comes first; with them the order is free, and one letter is
  // enough, as in 150W,45.
  for (const Case& c : std::vector<Case>{
           {"45N,150W", 45, -150},
           {"45.5,-150", 45.5, -150},
           {"45°30'N 150°W", 45.5, -150},
           {"45N150W", 45, -150},
           {"48 30 N 12 15 W", 48.5, -12.25},
           {"45.5 -150", 45.5, -150},
           {"-33.9, 18.4", -33.9, 18.4},
           {"150W 45N", 45, -150},  // the letters say the longitude comes first
           {"150W,45", 45, -150},
           {"N45 W150", 45, -150},
       }) {
    const Parsed<Position> p = ParsePosition(c.text);
    ASSERT_TRUE(p) << c.text << ": " << p.error;
    EXPECT_NEAR(p->latitude, c.latitude, kExact) << c.text;
    EXPECT_NEAR(p->longitude, c.longitude, kExact) << c.text;
  }
}

TEST(Coordinates, RefusedPositionsNameTheTextAndThePartAtFault) {
  // 48 30 12 15 could be 48°30' and 12°15', or 48° and 30°12'15", so it is refused rather than
  // guessed at.
  for (const auto& [text, error] : std::vector<std::pair<std::string, std::string>>{
           {"45N,190W", "bad position \"45N,190W\": \"190W\" is beyond 180°"},
           {"95,10", "bad position \"95,10\": \"95\" is beyond 90°"},
           {"45N 190W", "bad position \"45N 190W\": \"190W\" is beyond 180°"},
           {"45N,30S", "bad position \"45N,30S\": two latitudes, \"45N\" and \"30S\""},
           {"45E,30W", "bad position \"45E,30W\": two longitudes, \"45E\" and \"30W\""},
           {"45,30,10", "bad position \"45,30,10\": one comma parts latitude and longitude"},
           {"48 30 12 15", "bad position \"48 30 12 15\": it reads more than one way"},
           {"4550", "bad position \"4550\": write it as 45N,150W"},
           {"Kodiak", "bad position \"Kodiak\": write it as"},
       }) {
    const Parsed<Position> p = ParsePosition(text);
    EXPECT_FALSE(p) << text;
    EXPECT_EQ(p.error.substr(0, error.size()), error) << text;
  }
}

TEST(Coordinates, FormattedToTheTenthOfAMinute) {
  EXPECT_EQ(FormatLatitude(48.5), "48°30.0'N");
  EXPECT_EQ(FormatLatitude(-0.001), "0°00.1'S");
  // -12.999999 is 12°59.99994', whose minutes round to 60.0, so the rounding has to carry into the
  // degrees. -0.001 above is 0.06', shown as 00.1 with its sign kept as S.
  EXPECT_EQ(FormatLongitude(-12.999999), "13°00.0'W");
  EXPECT_EQ(FormatLongitude(0), "0°00.0'E");
  // What is printed reads back within the tenth of a minute.
  EXPECT_NEAR(*ParseLongitude(FormatLongitude(-151.2345)), -151.2345, 0.1 / 60);
}

}  // namespace
}  // namespace geo
