// The projections radiofax charts are drawn in, as PROJ computes them, on a
// sphere: the charts are drawn on one, and a fit to a handful of grid
// crossings takes up any scale, so the ellipsoid would add nothing.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "geo/coordinates.h"

namespace georef {

enum class ProjectionKind { kMercator, kFlat, kPolar };

// The words the command line and the calibration file use.
std::string ProjectionName(ProjectionKind kind);
std::optional<ProjectionKind> ProjectionFromName(std::string_view name);

struct ProjectionSpec {
  ProjectionKind kind = ProjectionKind::kMercator;
  double centralLongitude = 0;
  // Where the scale is true: for a polar chart its sign picks the pole.
  double trueLatitude = 0;
  // On the WGS84 ellipsoid instead of the sphere: the Mercator a KAP
  // file's readers take its reference points' latitudes in.
  bool wgs84 = false;
};

inline constexpr double kEarthRadiusMetres = 6371000;

// The PROJ definition, e.g. "+proj=stere +lat_0=90 +lat_ts=60 +lon_0=-20 +R=6371000 +units=m +no_defs".
std::string ProjDefinition(const ProjectionSpec& shape);

// Metres on the projection's plane, x east, y north.
struct PlanePoint {
  double x = 0, y = 0;
};

// One PROJ projection, forward and inverse.
class Projector {
 public:
  // Empty with `error` set when PROJ refuses the definition.
  static std::unique_ptr<Projector> Create(const ProjectionSpec& shape, std::string& error);
  ~Projector();
  Projector(const Projector&) = delete;
  Projector& operator=(const Projector&) = delete;

  const ProjectionSpec& shape() const { return shape_; }
  // Empty where the place has no point on the plane (a pole of Mercator).
  std::optional<PlanePoint> Forward(const geo::Position& place) const;
  std::optional<geo::Position> Inverse(const PlanePoint& point) const;

 private:
  struct Proj;
  Projector(ProjectionSpec shape, std::unique_ptr<Proj> proj);
  ProjectionSpec shape_;
  std::unique_ptr<Proj> proj_;
};

// The great-circle distance in nautical miles (a minute of arc each).
double NauticalMiles(const geo::Position& a, const geo::Position& b);

// A longitude taken into (-180, 180].
double WrappedLongitude(double degrees);

}  // namespace georef
