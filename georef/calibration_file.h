// The calibrations a user made, one line per station and map area, in a
// text file of the user's data folder that can be read and edited:
//
//   # TALVO chart calibrations 1
//   Kodiak<TAB>3<TAB>120<TAB>576<TAB>polar<TAB>60<TAB>812,440=40N,150W<TAB>...
//
// station, map area (or the product where the area is not known), lpm,
// IOC, projection, true latitude, then the points the fit is made from.
#pragma once

#include <string>
#include <vector>

#include "geo/coordinates.h"
#include "georef/fit.h"

namespace georef {

struct Calibration {
  std::string station, area;
  int lpm = 120, ioc = 576;
  ProjectionKind projection = ProjectionKind::kMercator;
  double trueLatitude = 0;
  std::vector<ControlPoint> points;

  FitRequest Request() const { return {projection, trueLatitude, points}; }
  bool Matches(std::string_view station, std::string_view area) const;
};

inline constexpr const char* kCalibrationFileName = "charts.cal";
// The file in the user's data folder ($XDG_DATA_HOME/talvo/charts.cal);
// empty when there is no such folder.
std::string CalibrationFilePath();

// Every line of the file; a file that is not there holds none.  A bad line
// is refused as "FILE:LINE: what is wrong".
geo::Parsed<std::vector<Calibration>> ReadCalibrations(const std::string& path);

// The calibration put in the file (a new file, or its line added), through
// a temporary file renamed over it.  One for the same station and area is
// replaced only with `replace`; else the error names its line.
std::string SaveCalibration(const std::string& path, const Calibration& calibration, bool replace);

// The station's calibration for the area, from the file; empty without one
// (`error` set only for a file that cannot be read).
std::optional<Calibration> FindCalibration(const std::string& path, std::string_view station, std::string_view area,
                                           std::string& error);

}  // namespace georef
