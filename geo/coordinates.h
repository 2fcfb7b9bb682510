// Latitudes, longitudes and positions in the forms people write them:
// 48.5N, -12.25, 48°30'N, 12 15 W, N48 30.5, 45N,150W, 45.5,-150,
// 45°30'N 150°W.  The one parser for every command that takes a place.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace geo {

// A parse's answer: the value, or a message that names the text refused.
template <typename T>
struct Parsed {
  std::optional<T> value;
  std::string error;  // empty when value holds

  explicit operator bool() const { return value.has_value(); }
  const T& operator*() const { return *value; }
  const T* operator->() const { return &*value; }
};

// Degrees, north and east positive.
struct Position {
  double latitude = 0;
  double longitude = 0;
};

enum class Axis { kUnknown, kLatitude, kLongitude };

// One angle: degrees (decimal), or degrees and minutes, or degrees, minutes
// and seconds, the parts parted by blanks, °, ', ", : or their typographic
// forms; a sign in front, or a hemisphere letter (N S E W, either case)
// before or after it.  The axis is the one its letter gives, else kUnknown.
// The value is checked against 180° (90° for N or S); minutes and seconds
// against 60.
struct Angle {
  double degrees = 0;
  Axis axis = Axis::kUnknown;
};
Parsed<Angle> ParseAngle(std::string_view text);

// -90..90, refused with E or W.
Parsed<double> ParseLatitude(std::string_view text);
// -180..180, refused with N or S.
Parsed<double> ParseLongitude(std::string_view text);

// Latitude then longitude, parted by a comma or, where the hemisphere
// letters or a single blank make the parting plain, without one.  Letters
// that put the longitude first ("150W 45N") are followed.
Parsed<Position> ParsePosition(std::string_view text);

// 48°30.0'N, 12°15.0'W: whole degrees and minutes to a tenth.
std::string FormatLatitude(double degrees);
std::string FormatLongitude(double degrees);

}  // namespace geo
