/*
 * Keeps a JSON file beside each chart's PNG with its reception facts and, where there is one, its
 * fit. WriteSidecar reads what is there, replaces the entries it has values for and swaps the new
 * file in by rename, so other entries survive. ReadSidecarFacts and ReadSidecarFit read the two
 * parts back independently. For both readers an empty result with no error text means there was
 * nothing to read, while an error text means the file is unusable.
 */
#include "georef/sidecar.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include <nlohmann/json.hpp>

namespace georef {

namespace {

using nlohmann::json;

// A missing file returns false and leaves `error` alone; any other failure sets it. Callers tell
// the two apart by looking at `error`, so it must be empty on entry.
bool ReadJson(const std::string& path, json& out, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (errno != ENOENT) error = path + ": " + std::strerror(errno);
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  // The last argument turns exceptions off, so bad JSON comes back as a discarded value, which the
  // next line tests.
  out = json::parse(text.str(), nullptr, false);
  if (out.is_discarded() || !out.is_object()) {
    error = path + ": not a JSON object";
    return false;
  }
  return true;
}

}  // namespace

std::string SidecarPath(const std::string& pngPath) {
  const std::string suffix = ".png";
  if (pngPath.size() > suffix.size() && pngPath.compare(pngPath.size() - suffix.size(), suffix.size(), suffix) == 0)
    return pngPath.substr(0, pngPath.size() - suffix.size()) + ".json";
  return pngPath + ".json";
}

// Empty strings, numbers of 0 or less and a null `fit` mean "not known" and leave the stored entry
// as it was. A file that exists but cannot be read as a JSON object is an error and is not
// overwritten.
std::string WriteSidecar(const std::string& pngPath, const SidecarFacts& facts, const Fit* fit) {
  const std::string path = SidecarPath(pngPath);
  json doc = json::object();
  std::string error;
  if (!ReadJson(path, doc, error)) {
    if (!error.empty()) return error;
    doc = json::object();
  }
  if (!facts.station.empty()) doc["station"] = facts.station;
  if (!facts.area.empty()) doc["area"] = facts.area;
  if (facts.lpm > 0) doc["lpm"] = facts.lpm;
  if (facts.ioc > 0) doc["ioc"] = facts.ioc;
  if (fit) {
    json g;
    g["projection"] = ProjectionName(fit->projection.kind);
    g["central_longitude"] = fit->projection.centralLongitude;
    g["true_latitude"] = fit->projection.trueLatitude;
    g["proj"] = ProjDefinition(fit->projection);
    const Affine& m = fit->pixelToPlane;
    // The order a to f is the one ReadSidecarFit takes them back in.
    g["pixel_to_plane"] = {m.a, m.b, m.c, m.d, m.e, m.f};
    json points = json::array();
    for (const ControlPoint& p : fit->points) points.push_back(FormatControlPoint(p));
    g["points"] = points;
    doc["georef"] = g;
  }
  // The temporary file sits in the same directory, as rename works only within one file system.
  // The process number keeps two running programs from writing to the same one.
  const std::string temporary = path + ".tmp" + std::to_string(getpid());
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << doc.dump(2) << '\n';
    // Flushing brings a full disk to light in the check below, before the rename replaces the old
    // file. The block closes the stream before that rename.
    out.flush();
    if (!out) {
      std::remove(temporary.c_str());
      return path + ": cannot write";
    }
  }
  // The rename replaces the old sidecar in one step, so a reader finds either the old content or
  // the new, not half of one.
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    return path + ": cannot write";
  }
  return {};
}

// An entry that is absent or of the wrong type is passed over and its field keeps its default, so
// one bad entry does not lose the others.
std::optional<SidecarFacts> ReadSidecarFacts(const std::string& pngPath, std::string& error) {
  json doc;
  if (!ReadJson(SidecarPath(pngPath), doc, error)) return std::nullopt;
  SidecarFacts facts;
  if (doc.contains("station") && doc["station"].is_string()) facts.station = doc["station"].get<std::string>();
  if (doc.contains("area") && doc["area"].is_string()) facts.area = doc["area"].get<std::string>();
  if (doc.contains("lpm") && doc["lpm"].is_number_integer()) facts.lpm = doc["lpm"].get<int>();
  if (doc.contains("ioc") && doc["ioc"].is_number_integer()) facts.ioc = doc["ioc"].get<int>();
  return facts;
}

std::optional<Fit> ReadSidecarFit(const std::string& pngPath, std::string& error) {
  const std::string path = SidecarPath(pngPath);
  json doc;
  // No sidecar, or one without "georef", is not an error: the chart just has no fit. From here on
  // anything malformed in the required entries is reported through `bad`.
  if (!ReadJson(path, doc, error) || !doc.contains("georef")) return std::nullopt;
  const json& g = doc["georef"];
  const auto bad = [&](const std::string& what) {
    error = path + ": \"georef\" has " + what;
    return std::nullopt;
  };
  if (!g.is_object() || !g.contains("projection") || !g["projection"].is_string()) return bad("no projection");
  const std::optional<ProjectionKind> kind = ProjectionFromName(g["projection"].get<std::string>());
  if (!kind) return bad("an unknown projection");
  if (!g.contains("central_longitude") || !g["central_longitude"].is_number() || !g.contains("true_latitude") ||
      !g["true_latitude"].is_number())
    return bad("no central_longitude or true_latitude");
  // value() returns a copy, or null if the entry is absent; null is not an array and so fails the
  // test below.
  const json& m = g.value("pixel_to_plane", json());
  if (!m.is_array() || m.size() != 6) return bad("no pixel_to_plane of six numbers");
  for (const json& v : m)
    if (!v.is_number()) return bad("no pixel_to_plane of six numbers");
  Fit fit;
  // The wgs84 member is not given and stays false, so the projection read back is on the sphere.
  // The "proj" text is not consulted.
  fit.projection = {*kind, g["central_longitude"].get<double>(), g["true_latitude"].get<double>()};
  fit.pixelToPlane = {m[0].get<double>(), m[1].get<double>(), m[2].get<double>(),
                      m[3].get<double>(), m[4].get<double>(), m[5].get<double>()};
  // The determinant must not be 0, or the transform has no inverse for the next step: {2, 4, 0, 1,
  // 2, 0} gives 2 · 2 - 4 · 1 = 0. Written as a negation, the test refuses NaN too.
  if (!(std::fabs(fit.pixelToPlane.a * fit.pixelToPlane.e - fit.pixelToPlane.b * fit.pixelToPlane.d) > 0))
    return bad("a pixel_to_plane of no extent");
  fit.planeToPixel = fit.pixelToPlane.Inverse();
  // The points are optional, since the transform alone makes the fit usable. Those that do not
  // parse are dropped without an error, so the list may be shorter than the stored one.
  if (g.contains("points") && g["points"].is_array())
    for (const json& p : g["points"])
      if (p.is_string())
        if (const geo::Parsed<ControlPoint> point = ParseControlPoint(p.get<std::string>())) fit.points.push_back(*point);
  return fit;
}

}  // namespace georef
