/*
 * Keeps chart calibrations in a tab-parted text file, read into Calibration values and written
 * back one entry at a time. ParseLine and Line are the two directions of one format, so a change
 * to one needs the same change in the other. Reading stops at the first bad or repeated line, and
 * both saving and lookup rest on that check. A save rewrites the whole file through a temporary
 * and a rename.
 */
#include "georef/calibration_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "data/user_data.h"

namespace georef {

namespace {

// Both lines begin with #, so ReadCalibrations passes over them and nothing depends on their
// wording.
constexpr const char* kHeader = "# TALVO chart calibrations 1";
constexpr const char* kColumns =
    "# station\tmap area or product\tlpm\tIOC\tprojection (mercator, flat, polar)\ttrue latitude\tpoints X,Y=LAT,LON...";

// The casts keep bytes above 127 from reaching std::tolower as negative values, for which its
// behaviour is undefined.
bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// Empty fields are kept so that later ones hold their index: two tabs in a row give an empty
// field, and a tab at the line's end an empty last one.
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  while (true) {
    const std::size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) break;
    start = tab + 1;
  }
  return fields;
}

std::optional<int> WholeNumber(const std::string& text) {
  // Digits alone, and six at the most, keep std::stoi from throwing.
  if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  return std::stoi(text);
}

std::string Number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", v);
  return text;
}

std::string Line(const Calibration& c) {
  std::string line = c.station + "\t" + c.area + "\t" + std::to_string(c.lpm) + "\t" + std::to_string(c.ioc) + "\t" +
                     ProjectionName(c.projection) + "\t" + Number(c.trueLatitude);
  for (const ControlPoint& p : c.points) line += "\t" + FormatControlPoint(p);
  return line;
}

// The reason a line is refused, or empty with `out` filled.
std::string ParseLine(const std::string& line, Calibration& out) {
  const std::vector<std::string> f = Fields(line);
  // Six fixed fields and at least one point; whether the points suffice depends on the projection,
  // so that test waits for the end.
  if (f.size() < 7) return "a line needs station, area, lpm, IOC, projection, true latitude and points, parted by tabs";
  out.station = f[0];
  out.area = f[1];
  if (out.station.empty()) return "no station";
  if (out.area.empty()) return "no map area or product";
  const std::optional<int> lpm = WholeNumber(f[2]), ioc = WholeNumber(f[3]);
  if (!lpm || *lpm < 30 || *lpm > 480) return "lpm \"" + f[2] + "\" is no whole number of 30 to 480";
  if (!ioc || (*ioc != 288 && *ioc != 576)) return "IOC \"" + f[3] + "\" is neither 288 nor 576";
  out.lpm = *lpm, out.ioc = *ioc;
  const std::optional<ProjectionKind> kind = ProjectionFromName(f[4]);
  if (!kind) return "projection \"" + f[4] + "\" is none of mercator, flat, polar";
  out.projection = *kind;
  const geo::Parsed<double> lat = geo::ParseLatitude(f[5]);
  if (!lat) return "true latitude: " + lat.error;
  out.trueLatitude = *lat;
  out.points.clear();
  for (std::size_t i = 6; i < f.size(); ++i) {
    const geo::Parsed<ControlPoint> p = ParseControlPoint(f[i]);
    if (!p) return p.error;
    out.points.push_back(*p);
  }
  if (out.points.size() < PointsNeeded(out.projection))
    return "a " + f[4] + " chart needs " + std::to_string(PointsNeeded(out.projection)) + " points or more";
  return {};
}

}  // namespace

bool Calibration::Matches(std::string_view s, std::string_view a) const { return SameText(station, s) && SameText(area, a); }

std::string CalibrationFilePath() {
  const std::string folder = talvo::UserDataDirectory();
  return folder.empty() ? std::string() : folder + "/" + kCalibrationFileName;
}

geo::Parsed<std::vector<Calibration>> ReadCalibrations(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    // A missing file counts as an empty list, so the first save and a lookup before it are no
    // errors.
    if (errno == ENOENT) return {std::vector<Calibration>{}, {}};
    return {std::nullopt, path + ": " + std::strerror(errno)};
  }
  std::vector<Calibration> all;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    Calibration c;
    if (std::string why = ParseLine(line, c); !why.empty())
      return {std::nullopt, path + ":" + std::to_string(number) + ": " + why};
    // Case does not part names: Kodiak area 3 and KODIAK area 3 clash. With repeats refused here,
    // FindCalibration can return its first match.
    for (const Calibration& before : all)
      if (before.Matches(c.station, c.area))
        return {std::nullopt, path + ":" + std::to_string(number) + ": a second line for " + c.station + " area " + c.area};
    all.push_back(std::move(c));
  }
  // std::getline ends the loop alike at the file's end and on a read error; bad() tells them
  // apart, so a half-read file is not taken as whole.
  if (in.bad()) return {std::nullopt, path + ": " + std::strerror(errno)};
  return {std::move(all), {}};
}

std::string SaveCalibration(const std::string& path, const Calibration& calibration, bool replace) {
  // The file as it stands, its comments and other lines kept as written.
  std::vector<std::string> lines;
  {
    std::ifstream in(path, std::ios::binary);
    for (std::string line; in && std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
    }
  }
  // The whole file has to parse before any of it is rewritten, so a bad line elsewhere stops the
  // save with the file untouched.
  const geo::Parsed<std::vector<Calibration>> existing = ReadCalibrations(path);
  if (!existing) return existing.error;
  if (lines.empty()) lines = {kHeader, kColumns};
  bool replaced = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    Calibration c;
    if (lines[i].empty() || lines[i][0] == '#' || !ParseLine(lines[i], c).empty()) continue;
    if (!c.Matches(calibration.station, calibration.area)) continue;
    if (!replace)
      return path + ":" + std::to_string(i + 1) + ": " + c.station + " area " + c.area +
             " is calibrated already (--replace replaces it)";
    lines[i] = Line(calibration);
    replaced = true;
  }
  if (!replaced) lines.push_back(Line(calibration));

  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  // In the target's own folder, as std::rename cannot cross file systems; the process id keeps two
  // processes from sharing one temporary.
  const std::string temporary = path + ".tmp" + std::to_string(getpid());
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    for (const std::string& line : lines) out << line << '\n';
    // Flushed before the test, so that a write that fails late, as on a full disk, is noticed
    // while the old file still stands.
    out.flush();
    if (!out) {
      std::remove(temporary.c_str());
      return temporary + ": cannot write: " + std::strerror(errno);
    }
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    const std::string why = std::strerror(errno);
    std::remove(temporary.c_str());
    return path + ": " + why;
  }
  return {};
}

std::optional<Calibration> FindCalibration(const std::string& path, std::string_view station, std::string_view area,
                                           std::string& error) {
  const geo::Parsed<std::vector<Calibration>> all = ReadCalibrations(path);
  // When the file reads well but holds no match, error stays as the caller left it.
  if (!all) {
    error = all.error;
    return std::nullopt;
  }
  for (const Calibration& c : *all)
    if (c.Matches(station, area)) return c;
  return std::nullopt;
}

}  // namespace georef
