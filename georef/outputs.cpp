/*
 * Turns a decoded chart and its reception facts into georeferenced files.
 * WriteGeoreferencedOutputs looks up the calibration, checks that it fits the chart's IOC and
 * width, makes the fit and hands it to WriteGeoreferencedFiles, then records facts and fit in the
 * sidecar. The sidecar comes last, so an error on the way returns before it is touched. Errors
 * travel as text in GeorefResult, an empty string meaning success.
 */
#include "georef/outputs.h"

#include <cmath>
#include <numbers>

#include "georef/geotiff.h"
#include "georef/kap.h"
#include "georef/reproject.h"
#include "georef/sidecar.h"

namespace georef {

namespace {

// The suffix is swapped only after a lower-case ".png" with something before it: "chart.png" gives
// "chart.tif", while "chart.PNG" gives "chart.PNG.tif".
std::string WithSuffix(const std::string& pngPath, const std::string& suffix) {
  const std::string png = ".png";
  if (pngPath.size() > png.size() && pngPath.compare(pngPath.size() - png.size(), png.size(), png) == 0)
    return pngPath.substr(0, pngPath.size() - png.size()) + suffix;
  return pngPath + suffix;
}

}  // namespace

// IOC 576 gives 1809 (π · 576 = 1809.56) and IOC 288 gives 904. The calibration check below
// compares for equality, so the rounding here must match the width charts are really decoded at.
int ChartWidthForIoc(int ioc) { return int(std::floor(std::numbers::pi * ioc)); }

// An empty path means that format is not wanted. The GeoTIFF is tried first, so when the KAP file
// fails `written` still names the GeoTIFF already on disk.
GeorefResult WriteGeoreferencedFiles(const std::string& tifPath, const std::string& kapPath,
                                     const image::GreyImage& chart, const Fit& fit, const std::string& name) {
  GeorefResult result;
  // GeoTIFF and KAP are written grey, as every chart is received today.
  if (chart.channels != image::kGrey) {
    result.error = (tifPath.empty() ? kapPath : tifPath) + ": a colour chart is not georeferenced (grey only)";
    return result;
  }
  if (!tifPath.empty()) {
    result.error = WriteGeoTiff(tifPath, chart, fit);
    if (!result.error.empty()) return result;
    result.written.push_back(tifPath);
  }
  if (!kapPath.empty()) {
    // The GeoTIFF keeps the chart's own pixels, but the KAP file gets a redrawn chart together
    // with its new fit. The two must go on as a pair, since the old fit does not describe the new
    // pixels.
    const geo::Parsed<MercatorChart> mercator = ToMercator(chart, fit);
    if (!mercator) {
      result.error = kapPath + ": " + mercator.error;
      return result;
    }
    result.error = WriteKap(kapPath, mercator->chart, mercator->fit, name);
    if (!result.error.empty()) return result;
    result.written.push_back(kapPath);
  }
  return result;
}

GeorefResult WriteGeoreferencedOutputs(const std::string& pngPath, const image::GreyImage& chart,
                                       const ChartFacts& facts, GeorefFormats formats,
                                       const std::string& calibrationPath) {
  GeorefResult result;
  const SidecarFacts sidecar{facts.station, facts.area, facts.lpm, facts.ioc};
  std::optional<Calibration> calibration;
  if (formats != GeorefFormats::kNone && !facts.station.empty() && !facts.area.empty()) {
    // An empty result with no error means there is no entry for this station and area. That is not
    // a failure: the code goes on to the note and the sidecar.
    calibration = FindCalibration(calibrationPath, facts.station, facts.area, result.error);
    if (!result.error.empty()) return result;
  }
  std::optional<Fit> fit;
  if (calibration) {
    // The line rate moves no pixel (a line is a row at any speed); the IOC
    // sets the width, so a chart of another IOC is not the calibrated map.
    if (facts.ioc > 0 && facts.ioc != calibration->ioc) {
      result.error = "the chart came at IOC " + std::to_string(facts.ioc) + ", but " + facts.station + " area " +
                     facts.area + " is calibrated at IOC " + std::to_string(calibration->ioc);
      return result;
    }
    // This also guards charts whose IOC is unknown (0), which pass the test above. At another
    // width the calibrated pixel positions would point at the wrong places.
    if (chart.width != ChartWidthForIoc(calibration->ioc)) {
      result.error = pngPath + " is " + std::to_string(chart.width) + " px wide, but the calibration of " +
                     facts.station + " area " + facts.area + " is for IOC " + std::to_string(calibration->ioc) +
                     " (" + std::to_string(ChartWidthForIoc(calibration->ioc)) + " px)";
      return result;
    }
    geo::Parsed<Fit> made = FitChart(calibration->Request());
    if (!made) {
      result.error = "the calibration of " + facts.station + " area " + facts.area + ": " + made.error;
      return result;
    }
    fit = std::move(*made.value);
    const bool tif = formats == GeorefFormats::kTif || formats == GeorefFormats::kBoth;
    const bool kap = formats == GeorefFormats::kKap || formats == GeorefFormats::kBoth;
    GeorefResult files = WriteGeoreferencedFiles(tif ? WithSuffix(pngPath, ".tif") : "",
                                                 kap ? WithSuffix(pngPath, ".kap") : "", chart, *fit,
                                                 facts.station + " " + facts.area);
    // Returns `files` whole, so that its list of files already written reaches the caller with the
    // error.
    if (!files.error.empty()) return files;
    result.written = std::move(files.written);
  } else if (formats != GeorefFormats::kNone && !facts.station.empty()) {
    result.note = "no calibration for " + facts.station + " area " + (facts.area.empty() ? "(none given)" : facts.area) +
                  " in " + calibrationPath + ": the chart is not georeferenced";
  }
  // Without a fit the sidecar still gets the reception facts, and a "georef" entry it already
  // holds stays as it is.
  result.error = WriteSidecar(pngPath, sidecar, fit ? &*fit : nullptr);
  if (result.error.empty()) result.written.push_back(SidecarPath(pngPath));
  return result;
}

}  // namespace georef
