/*
 * Turns the words after "georef" into a fitted georeference for one chart image, then prints,
 * keeps or writes that fit as asked. GeorefCommand drives it all and holds the state in its
 * locals, and the helpers above it parse and format. Control runs one way: the words are parsed
 * and checked against each other before the image is read, the points come from the command line
 * or from a kept calibration, and both sources go through the same fit, report and residual check.
 * Saving and file output follow that check, so a refused fit reaches neither. Each failure returns
 * at once with its exit status.
 */
#include "tools/talvo-fax/georef_command.h"

#include <cmath>
#include <cstdio>
#include <iostream>
#include <optional>

#include "cli/options.h"
#include "fax/fax_signal.h"
#include "geo/coordinates.h"
#include "georef/calibration_file.h"
#include "georef/fit.h"
#include "georef/outputs.h"
#include "georef/sidecar.h"
#include "image/png.h"

namespace talvo_fax {

const char* const kGeorefHelp =
    "Usage: talvo-fax georef CHART.png --projection mercator|polar|flat --point X,Y=LAT,LON ...\n"
    "                        [--true-lat DEG] [--save STATION AREA [--replace]] [-o OUT.tif|OUT.kap]\n"
    "       talvo-fax georef CHART.png --station STATION --area AREA -o OUT.tif|OUT.kap\n"
    "\n"
    "Fits the chart's georeference to points whose pixel and place are known\n"
    "(grid crossings: X,Y the pixel from the top left, as an image viewer shows\n"
    "it; the place as 40N,150W, 45.5,-150 or 45°30'N 150°W) and prints each\n"
    "point's residual in pixels and nautical miles.  Mercator and flat\n"
    "(equidistant cylindrical) charts take two points or more, polar\n"
    "stereographic charts three or more; with more, the fit is checked and\n"
    "refused when a point lies more than --max-residual pixels from it.\n"
    "\n"
    "  --projection P        mercator, flat or polar (north or south: the points' side)\n"
    "  --point X,Y=LAT,LON   a point; give one --point for each\n"
    "  --true-lat DEG        the latitude where the chart's scale is true (polar: 60N\n"
    "                        or 60S unless given; it does not move the fit)\n"
    "  --max-residual PX     the largest residual a checked fit may have (default 5)\n"
    "  --save STATION AREA   keep the calibration for the station's map area (or its\n"
    "                        product where the area is not known) in the user's\n"
    "                        calibration file, with the chart's lpm and IOC\n"
    "  --replace             with --save: replace a calibration already kept\n"
    "  --lpm N, --ioc N      the chart's lpm and IOC (default: from the sidecar that\n"
    "                        decode wrote, else 120 and the IOC of the chart's width)\n"
    "  --station S --area A  take the points from the calibration kept for them\n"
    "  -o, --output FILE     write a GeoTIFF (.tif, .tiff) or a KAP file (.kap, always\n"
    "                        Mercator: other charts are reprojected); give -o twice\n"
    "                        for both\n";

namespace {

enum Status { kFine = 0, kFailed = 1 };

// "save" takes a single value here although the help shows two: WithoutSaveArea has removed AREA
// from the words before this table is used. A change to how --save is written has to be made in
// both places.
constexpr cli::Option kGeorefOptions[] = {
    {.name = "projection", .takes = cli::Takes::kValue, .value = "P"},
    {.name = "point", .takes = cli::Takes::kValue, .value = "X,Y=LAT,LON"},
    {.name = "true-lat", .takes = cli::Takes::kValue, .value = "DEG"},
    {.name = "max-residual", .takes = cli::Takes::kValue, .value = "PX"},
    {.name = "save", .takes = cli::Takes::kValue, .value = "STATION"},
    {.name = "replace"},
    {.name = "station", .takes = cli::Takes::kValue, .value = "S"},
    {.name = "area", .takes = cli::Takes::kValue, .value = "A"},
    {.name = "lpm", .takes = cli::Takes::kValue, .value = "N"},
    {.name = "ioc", .takes = cli::Takes::kValue, .value = "N"},
    {.name = "output", .letter = 'o', .takes = cli::Takes::kValue, .value = "FILE"},
    {.name = "help", .letter = 'h'},
};

// A usage error of georef: the message, the hint to its help, exit status 2.
int Usage(const std::string& message) {
  return cli::UsageError("talvo-fax: georef", message, "Run 'talvo-fax georef --help' for usage.\n");
}

int Fail(const std::string& message) {
  std::cerr << "talvo-fax: " << message << "\n";
  return kFailed;
}

std::string Decimal(double v, int places) {
  // snprintf never writes past the buffer; a number longer than 31 characters would lose its last
  // digits.
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", places, v);
  return text;
}

// The length test must come first: with a text shorter than the ending, the subtraction would wrap
// around and compare would throw. The match is case-sensitive, so callers pass the text through
// Lower.
bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::string Lower(std::string s) {
  // tolower is undefined for negative values other than EOF, which a plain char can hold for
  // non-ASCII bytes, hence the cast.
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Report passes the fit's own projection, so the meridian and true latitude shown are those of the
// result, not of the request. For a polar chart the sign of the true latitude picks the word: -60
// gives "south", 60 gives "north".
std::string Describe(const georef::ProjectionSpec& shape) {
  const std::string meridian = geo::FormatLongitude(shape.centralLongitude);
  switch (shape.kind) {
    case georef::ProjectionKind::kMercator: return "Mercator, centred on " + meridian;
    case georef::ProjectionKind::kFlat: return "equidistant cylindrical (flat), centred on " + meridian;
    case georef::ProjectionKind::kPolar:
      return std::string(shape.trueLatitude < 0 ? "south" : "north") + " polar stereographic, true at " +
             geo::FormatLatitude(shape.trueLatitude) + ", " + meridian + " down the middle";
  }
  return "";
}

void Report(const georef::Fit& fit) {
  std::cout << "fit of " << fit.points.size() << " points: " << Describe(fit.projection) << "\n";
  // Points and residuals are matched by index, and the numbers printed start at 1, as does the one
  // for the worst point below.
  for (std::size_t i = 0; i < fit.points.size(); ++i) {
    char line[200];
    std::snprintf(line, sizeof line, "  point %zu  %-34s %7s px %8s nm\n", i + 1,
                  georef::FormatControlPoint(fit.points[i]).c_str(), Decimal(fit.residuals[i].pixels, 2).c_str(),
                  Decimal(fit.residuals[i].nauticalMiles, 2).c_str());
    std::cout << line;
  }
  if (fit.checked) {
    const georef::Residual& worst = fit.residuals[fit.Worst()];
    std::cout << "worst residual " << Decimal(worst.pixels, 2) << " px (" << Decimal(worst.nauticalMiles, 2)
              << " nm), point " << fit.Worst() + 1 << "\n";
  } else {
    std::cout << "not checked: exactly the " << georef::PointsNeeded(fit.projection.kind) << " points a "
              << georef::ProjectionName(fit.projection.kind)
              << " fit needs, which it meets whatever they are; one more point checks it\n";
  }
}

// `--save STATION AREA` takes two words, which no option table holds: the
// area is taken out of the line before it is parsed; nullopt when a word
// is missing.
std::optional<std::vector<std::string>> WithoutSaveArea(const std::vector<std::string>& words, std::string& area,
                                                        bool& given) {
  // Copies the words while leaving out each AREA. For example "--save", "S", "A", "c.png" becomes
  // "--save", "S", "c.png" with area "A"; the joined form "--save=S", "A" leaves "--save=S". The
  // word in AREA's place is taken whatever it looks like, even another option. With --save
  // repeated, the last area stays.
  std::vector<std::string> rest;
  for (std::size_t i = 0; i < words.size(); ++i) {
    rest.push_back(words[i]);
    // After "--" the words are no longer options, so the rest is copied untouched and a file named
    // "--save" keeps its meaning.
    if (words[i] == "--") {
      rest.insert(rest.end(), words.begin() + std::ptrdiff_t(i) + 1, words.end());
      break;
    }
    const bool joined = words[i].rfind("--save=", 0) == 0;
    if (words[i] != "--save" && !joined) continue;
    given = true;
    if (!joined) {
      if (i + 1 >= words.size()) return std::nullopt;
      rest.push_back(words[++i]);
    }
    if (i + 1 >= words.size()) return std::nullopt;
    area = words[++i];
  }
  return rest;
}

}  // namespace

int GeorefCommand(const std::vector<std::string>& words) {
  std::string chartPath, station, area, saveStation, saveArea;
  std::optional<georef::ProjectionKind> kind;
  std::optional<double> trueLatitude;
  std::vector<georef::ControlPoint> points;
  std::vector<std::string> outputs;
  double maxResidual = georef::kDefaultMaxResidualPixels;
  int lpm = 0, ioc = 0;
  bool save = false, replace = false;

  const std::optional<std::vector<std::string>> rest = WithoutSaveArea(words, saveArea, save);
  if (!rest) return Usage("--save needs STATION and AREA");
  const cli::Parsed parsed = cli::Parse({kGeorefOptions}, *rest);
  if (!parsed.Good()) return Usage(parsed.error);
  const cli::Arguments& args = parsed.arguments;
  // Help is answered before the option values are looked at, so it also appears beside a bad
  // --projection or with no chart named.
  if (args.Has("help")) {
    std::cout << kGeorefHelp;
    return kFine;
  }
  // Digits only, so signs, spaces and an empty text are refused. The limit of four digits keeps
  // the value at 9999 or below, which std::stoi can always convert.
  const auto whole = [](const std::string& text) -> std::optional<int> {
    if (text.empty() || text.size() > 4 || text.find_first_not_of("0123456789") != std::string::npos)
      return std::nullopt;
    return std::stoi(text);
  };
  // A repeated --point or --output adds an entry; for the other options with a value, the last one
  // visited stands.
  for (const cli::Given& g : args.Options()) {
    const std::string value = g.value.value_or("");
    if (g.name == "projection") {
      kind = georef::ProjectionFromName(Lower(value));
      if (!kind) return Usage("--projection " + value + ": use mercator, polar or flat");
    } else if (g.name == "point") {
      const geo::Parsed<georef::ControlPoint> p = georef::ParseControlPoint(value);
      if (!p) return Usage("--point: " + p.error);
      points.push_back(*p);
    } else if (g.name == "true-lat") {
      const geo::Parsed<double> lat = geo::ParseLatitude(value);
      if (!lat) return Usage("--true-lat: " + lat.error);
      trueLatitude = *lat;
    } else if (g.name == "max-residual") {
      char* end = nullptr;
      maxResidual = std::strtod(value.c_str(), &end);
      // The number must use up the whole text: "5px" stops at the "p" and is refused. The range is
      // tested in negated form because NaN fails both comparisons and so is refused too; infinity
      // fails the upper bound.
      if (value.empty() || *end != '\0' || !(maxResidual > 0 && maxResidual < 1e6))
        return Usage("--max-residual " + value + ": a number of pixels above 0");
    } else if (g.name == "save") {
      saveStation = value;
    } else if (g.name == "replace") {
      replace = true;
    } else if (g.name == "station") {
      station = value;
    } else if (g.name == "area") {
      area = value;
    } else if (g.name == "lpm" || g.name == "ioc") {
      const std::optional<int> n = whole(value);
      if (!n) return Usage("--" + std::string(g.name) + " " + value + ": not a whole number");
      if (g.name == "lpm" && !talvo::fax::IsLineRate(*n))
        return Usage("--lpm " + std::to_string(*n) + ": use " + talvo::fax::LineRateList());
      if (g.name == "ioc" && !talvo::fax::IsIoc(*n)) return Usage("--ioc " + std::to_string(*n) + ": use 288 or 576");
      (g.name == "lpm" ? lpm : ioc) = *n;
    } else if (g.name == "output") {
      // The lowered copy serves only to test the ending; the name is kept as typed, so "Chart.TIF"
      // is accepted and written under that spelling.
      const std::string lower = Lower(value);
      if (!EndsWith(lower, ".tif") && !EndsWith(lower, ".tiff") && !EndsWith(lower, ".kap"))
        return Usage(g.spelled + " " + value + ": name a .tif or a .kap file");
      outputs.push_back(value);
    }
  }
  if (args.Operands().size() > 1) return Usage("one CHART.png only, not also " + args.Operands()[1]);
  if (!args.Operands().empty()) chartPath = args.Operands()[0];
  if (chartPath.empty()) return Usage("no CHART.png given");
  // True when just one of the two is empty. Past this line a station implies an area, so
  // fromCalibration can rest on the station alone.
  if (station.empty() != area.empty()) return Usage("--station and --area go together");
  const bool fromCalibration = !station.empty();
  if (fromCalibration && (!points.empty() || kind || trueLatitude))
    return Usage("--station and --area take the calibration's points: no --point, --projection or --true-lat with them");
  if (!fromCalibration && points.empty()) return Usage("no --point given (or --station and --area)");
  // The fit request below dereferences kind on the command-line path, and this check is what
  // guarantees that it is set.
  if (!fromCalibration && !kind) return Usage("no --projection given (mercator, polar or flat)");
  if (fromCalibration && save) return Usage("--save is for a calibration made from --point");
  if (replace && !save) return Usage("--replace is for --save");

  image::GreyImage chart;
  std::string error;
  if (!image::ReadPng(chartPath, chart, error)) return Fail(error);

  georef::FitRequest request;
  double limit = maxResidual;
  if (fromCalibration) {
    const std::string file = georef::CalibrationFilePath();
    // Two outcomes are told apart: a filled error means the lookup failed, while an empty result
    // without one means that nothing is kept for this station and area.
    const std::optional<georef::Calibration> c = georef::FindCalibration(file, station, area, error);
    if (!error.empty()) return Fail(error);
    if (!c) return Fail("no calibration for " + station + " area " + area + " in " + file);
    request = c->Request();
    // A kept calibration was checked when it was saved.
    limit = INFINITY;
  } else {
    request = {*kind, trueLatitude, points};
  }
  const geo::Parsed<georef::Fit> fit = georef::FitChart(request);
  if (!fit) return Fail(fit.error);
  // Printed before the residuals are judged, so that after a refusal the user can still see which
  // point lies off.
  Report(*fit);
  if (const std::string refused = georef::CheckResiduals(*fit, limit); !refused.empty())
    return Fail("the fit is refused: " + refused);

  if (save) {
    // The chart's lpm and IOC: given, else as decode recorded them, else
    // the IOC its width tells.
    std::string sidecarError;
    // The true latitude comes from the fit, so the one it used is kept even when --true-lat was
    // not given. The points are kept as parsed, and a later run with --station fits them afresh.
    georef::Calibration c;
    c.station = saveStation;
    c.area = saveArea;
    c.projection = fit->projection.kind;
    c.trueLatitude = fit->projection.trueLatitude;
    c.points = points;
    c.lpm = lpm, c.ioc = ioc;
    if (const std::optional<georef::SidecarFacts> decoded = georef::ReadSidecarFacts(chartPath, sidecarError)) {
      // Zero stands for "not known" in both fields, so the sidecar fills only what the command
      // line left open.
      if (!c.lpm) c.lpm = decoded->lpm;
      if (!c.ioc) c.ioc = decoded->ioc;
    }
    if (!sidecarError.empty()) return Fail(sidecarError);
    if (!c.ioc) {
      // The width must match exactly; a cropped or resized chart matches neither and needs --ioc.
      for (int candidate : {576, 288})
        if (chart.width == georef::ChartWidthForIoc(candidate)) c.ioc = candidate;
      if (!c.ioc)
        return Fail(chartPath + " is " + std::to_string(chart.width) +
                    " px wide, no received chart's width: give --ioc for the charts the calibration is for");
    }
    // Noted before the default goes in; afterwards an assumed 120 could not be told from a given
    // one, and the closing message depends on the difference.
    const bool lpmKnown = c.lpm != 0;
    if (!lpmKnown) c.lpm = 120;
    const std::string file = georef::CalibrationFilePath();
    if (file.empty()) return Fail("no user data folder: set HOME or XDG_DATA_HOME");
    if (const std::string failed = georef::SaveCalibration(file, c, replace); !failed.empty()) return Fail(failed);
    std::cout << "saved: " << saveStation << " area " << saveArea << " (" << c.lpm << " lpm, IOC " << c.ioc << ") in "
              << file << "\n";
    if (!lpmKnown) std::cout << "the chart's lpm is not known: 120 kept (--lpm gives it; it moves no pixel)\n";
  }

  std::string tif, kap;
  // The option loop let through only .tif, .tiff and .kap, so whatever is not .kap is a GeoTIFF.
  // "-o a.kap -o B.TIFF" sets kap to "a.kap" and tif to "B.TIFF".
  for (const std::string& out : outputs) (EndsWith(Lower(out), ".kap") ? kap : tif) = out;
  if (!tif.empty() || !kap.empty()) {
    const std::string name = fromCalibration ? station + " " + area : save ? saveStation + " " + saveArea : chartPath;
    const georef::GeorefResult written = georef::WriteGeoreferencedFiles(tif, kap, chart, *fit, name);
    // Files already written are listed before the error is reported, since one of the two may
    // exist when the other failed.
    for (const std::string& file : written.written) std::cout << "wrote " << file << "\n";
    if (!written.error.empty()) return Fail(written.error);
  }
  // Also reached with neither --save nor -o, when the printed fit is the whole result.
  return kFine;
}

}  // namespace talvo_fax
