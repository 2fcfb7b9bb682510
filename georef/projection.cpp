/*
 * Wraps PROJ so that the rest of the code works in degrees and plane metres. A ProjectionSpec
 * becomes a definition string through ProjDefinition, Projector::Create builds a PROJ object from
 * it, and Forward and Inverse convert single points, giving an empty result where PROJ fails. Each
 * Projector owns its own PROJ context. Two helpers on plain longitudes and places,
 * WrappedLongitude and NauticalMiles, need no projection.
 */
#include "georef/projection.h"

#include <cmath>
#include <cstdio>
#include <numbers>

#include <proj.h>

namespace georef {

namespace {
constexpr double kRadiansPerDegree = std::numbers::pi / 180;
constexpr double kArcMinutesPerRadian = 60 / kRadiansPerDegree;

// Ten significant digits, enough to write 6371000 without an exponent. The test for zero turns
// -0.0 into 0.0, which would otherwise print as "-0".
std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.10g", value == 0 ? 0.0 : value);
  return text;
}
}  // namespace

std::string ProjectionName(ProjectionKind kind) {
  switch (kind) {
    case ProjectionKind::kMercator: return "mercator";
    case ProjectionKind::kFlat: return "flat";
    case ProjectionKind::kPolar: return "polar";
  }
  return "mercator";
}

// Matches against ProjectionName, so the two directions cannot drift apart. A new kind must be
// added to this list as well as to the switch above. The match is exact, case included.
std::optional<ProjectionKind> ProjectionFromName(std::string_view name) {
  for (ProjectionKind kind : {ProjectionKind::kMercator, ProjectionKind::kFlat, ProjectionKind::kPolar})
    if (name == ProjectionName(kind)) return kind;
  return std::nullopt;
}

std::string ProjDefinition(const ProjectionSpec& shape) {
  std::string text;
  switch (shape.kind) {
    case ProjectionKind::kMercator: text = "+proj=merc +lat_ts=" + Number(shape.trueLatitude); break;
    case ProjectionKind::kFlat: text = "+proj=eqc +lat_ts=" + Number(shape.trueLatitude); break;
    case ProjectionKind::kPolar:
      // The pole comes from the sign alone: -60 gives lat_0=-90, while 60 and also 0 give the
      // north pole.
      text = std::string("+proj=stere +lat_0=") + (shape.trueLatitude < 0 ? "-90" : "90") +
             " +lat_ts=" + Number(shape.trueLatitude);
      break;
  }
  // " +no_defs" must stay at the very end, because WithoutDefaults in reproject.cpp strips it only
  // from there.
  return text + " +lon_0=" + Number(shape.centralLongitude) +
         (shape.wgs84 ? std::string(" +ellps=WGS84") : " +R=" + Number(kEarthRadiusMetres)) + " +units=m +no_defs";
}

struct Projector::Proj {
  PJ_CONTEXT* context = nullptr;
  PJ* pj = nullptr;
  // The PJ was made in the context, so it goes first. Either may be null when creation stopped
  // halfway.
  ~Proj() {
    if (pj) proj_destroy(pj);
    if (context) proj_context_destroy(context);
  }
};

Projector::Projector(ProjectionSpec shape, std::unique_ptr<Proj> proj) : shape_(shape), proj_(std::move(proj)) {}
Projector::~Projector() = default;

std::unique_ptr<Projector> Projector::Create(const ProjectionSpec& shape, std::string& error) {
  auto proj = std::make_unique<Proj>();
  // A context of its own: no shared state, and no search for grid files.
  proj->context = proj_context_create();
  proj_context_set_enable_network(proj->context, 0);
  const std::string definition = ProjDefinition(shape);
  proj->pj = proj_create(proj->context, definition.c_str());
  if (!proj->pj) {
    // The message is read from the context, so it has to be built before `proj` is destroyed on
    // return.
    error = "PROJ refuses \"" + definition + "\": " +
            proj_context_errno_string(proj->context, proj_context_errno(proj->context));
    return nullptr;
  }
  return std::unique_ptr<Projector>(new Projector(shape, std::move(proj)));
}

std::optional<PlanePoint> Projector::Forward(const geo::Position& place) const {
  // PROJ takes longitude first and in radians; geo::Position holds latitude first and in degrees.
  PJ_COORD c = proj_coord(place.longitude * kRadiansPerDegree, place.latitude * kRadiansPerDegree, 0, 0);
  // The error number stays set on the PJ until it is reset, so without this one failed point would
  // make the later good ones look failed too.
  proj_errno_reset(proj_->pj);
  const PJ_COORD out = proj_trans(proj_->pj, PJ_FWD, c);
  if (proj_errno(proj_->pj) != 0 || !std::isfinite(out.xy.x) || !std::isfinite(out.xy.y)) return std::nullopt;
  return PlanePoint{out.xy.x, out.xy.y};
}

std::optional<geo::Position> Projector::Inverse(const PlanePoint& point) const {
  PJ_COORD c = proj_coord(point.x, point.y, 0, 0);
  proj_errno_reset(proj_->pj);
  const PJ_COORD out = proj_trans(proj_->pj, PJ_INV, c);
  if (proj_errno(proj_->pj) != 0 || !std::isfinite(out.lp.lam) || !std::isfinite(out.lp.phi)) return std::nullopt;
  return geo::Position{out.lp.phi / kRadiansPerDegree, WrappedLongitude(out.lp.lam / kRadiansPerDegree)};
}

double NauticalMiles(const geo::Position& a, const geo::Position& b) {
  const double lat1 = a.latitude * kRadiansPerDegree, lat2 = b.latitude * kRadiansPerDegree;
  const double dLat = lat2 - lat1, dLon = (b.longitude - a.longitude) * kRadiansPerDegree;
  // The haversine form: exact for the small distances a fit leaves.
  const double h = std::sin(dLat / 2) * std::sin(dLat / 2) +
                   std::cos(lat1) * std::cos(lat2) * std::sin(dLon / 2) * std::sin(dLon / 2);
  // Rounding can lift the root slightly above 1 for places opposite each other on the globe, and
  // asin would then give NaN. One degree along a meridian comes out as 60.
  return 2 * std::asin(std::min(1.0, std::sqrt(h))) * kArcMinutesPerRadian;
}

double WrappedLongitude(double degrees) {
  // fmod keeps the sign and leaves a value between -360 and 360, so a single shift is enough: 190
  // gives -170, 540 gives 180, and -180 gives 180.
  double lon = std::fmod(degrees, 360);
  if (lon > 180) lon -= 360;
  if (lon <= -180) lon += 360;
  return lon;
}

}  // namespace georef
