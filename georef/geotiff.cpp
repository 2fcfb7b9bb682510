/*
 * Writes a grey chart as a GeoTIFF that carries its own georeference. GeoTransformOf turns the
 * fit's pixel-to-plane map into raster terms, WriteGeoTiff stores that as tags beside the image
 * rows, and SetProjectionKeys describes the plane those numbers refer to. The file is built under
 * a temporary name and renamed only when every step has worked.
 */
#include "georef/geotiff.h"

#include <cstdio>
#include <unistd.h>

#include <geotiff/geo_normalize.h>
#include <geotiff/geotiffio.h>
#include <geotiff/xtiffio.h>

namespace georef {

namespace {

// Pixel index coordinates (a pixel's centre at its whole numbers) from
// raster coordinates: half a pixel back.
constexpr double kHalfPixel = 0.5;

void SetProjectionKeys(GTIF* keys, const ProjectionSpec& shape) {
  GTIFKeySet(keys, GTModelTypeGeoKey, TYPE_SHORT, 1, ModelTypeProjected);
  // Under this raster type (0,0) is the outer corner of the top left pixel, not its centre, which
  // is why GeoTransformOf shifts by half a pixel.
  GTIFKeySet(keys, GTRasterTypeGeoKey, TYPE_SHORT, 1, RasterPixelIsArea);
  const std::string citation = "TALVO radiofax chart: " + ProjDefinition(shape);
  GTIFKeySet(keys, GTCitationGeoKey, TYPE_ASCII, 0, citation.c_str());
  // The sphere has no registered code, so it is marked user-defined and spelled out by the keys
  // that follow; equal semi-axes make it a sphere.
  GTIFKeySet(keys, GeographicTypeGeoKey, TYPE_SHORT, 1, KvUserDefined);
  GTIFKeySet(keys, GeogCitationGeoKey, TYPE_ASCII, 0, "sphere of radius 6371000 m");
  GTIFKeySet(keys, GeogGeodeticDatumGeoKey, TYPE_SHORT, 1, KvUserDefined);
  GTIFKeySet(keys, GeogAngularUnitsGeoKey, TYPE_SHORT, 1, Angular_Degree);
  GTIFKeySet(keys, GeogEllipsoidGeoKey, TYPE_SHORT, 1, KvUserDefined);
  GTIFKeySet(keys, GeogSemiMajorAxisGeoKey, TYPE_DOUBLE, 1, kEarthRadiusMetres);
  GTIFKeySet(keys, GeogSemiMinorAxisGeoKey, TYPE_DOUBLE, 1, kEarthRadiusMetres);
  GTIFKeySet(keys, GeogPrimeMeridianGeoKey, TYPE_SHORT, 1, PM_Greenwich);
  GTIFKeySet(keys, ProjectedCSTypeGeoKey, TYPE_SHORT, 1, KvUserDefined);
  GTIFKeySet(keys, ProjectionGeoKey, TYPE_SHORT, 1, KvUserDefined);
  GTIFKeySet(keys, ProjLinearUnitsGeoKey, TYPE_SHORT, 1, Linear_Meter);
  // No false origin: the whole offset sits in the tiepoint or matrix, and a value here would shift
  // the chart twice.
  GTIFKeySet(keys, ProjFalseEastingGeoKey, TYPE_DOUBLE, 1, 0.0);
  GTIFKeySet(keys, ProjFalseNorthingGeoKey, TYPE_DOUBLE, 1, 0.0);
  switch (shape.kind) {
    case ProjectionKind::kMercator:
      GTIFKeySet(keys, ProjCoordTransGeoKey, TYPE_SHORT, 1, CT_Mercator);
      GTIFKeySet(keys, ProjNatOriginLongGeoKey, TYPE_DOUBLE, 1, shape.centralLongitude);
      GTIFKeySet(keys, ProjNatOriginLatGeoKey, TYPE_DOUBLE, 1, 0.0);
      // Scale is fixed by one key or the other: a standard parallel where the true latitude is not
      // 0, else a factor of 1 at the equator.
      if (shape.trueLatitude != 0) {
        GTIFKeySet(keys, ProjStdParallel1GeoKey, TYPE_DOUBLE, 1, shape.trueLatitude);
      } else {
        GTIFKeySet(keys, ProjScaleAtNatOriginGeoKey, TYPE_DOUBLE, 1, 1.0);
      }
      break;
    case ProjectionKind::kFlat:
      GTIFKeySet(keys, ProjCoordTransGeoKey, TYPE_SHORT, 1, CT_Equirectangular);
      GTIFKeySet(keys, ProjCenterLongGeoKey, TYPE_DOUBLE, 1, shape.centralLongitude);
      GTIFKeySet(keys, ProjCenterLatGeoKey, TYPE_DOUBLE, 1, 0.0);
      GTIFKeySet(keys, ProjStdParallel1GeoKey, TYPE_DOUBLE, 1, shape.trueLatitude);
      break;
    case ProjectionKind::kPolar:
      // The latitude of true scale as the natural origin's: how GeoTIFF
      // writes the polar stereographic of a standard parallel.
      GTIFKeySet(keys, ProjCoordTransGeoKey, TYPE_SHORT, 1, CT_PolarStereographic);
      GTIFKeySet(keys, ProjStraightVertPoleLongGeoKey, TYPE_DOUBLE, 1, shape.centralLongitude);
      GTIFKeySet(keys, ProjNatOriginLatGeoKey, TYPE_DOUBLE, 1, shape.trueLatitude);
      GTIFKeySet(keys, ProjScaleAtNatOriginGeoKey, TYPE_DOUBLE, 1, 1.0);
      break;
  }
}

}  // namespace

// The order is x = g0 + g1 * column + g2 * row, then y likewise from g3 to g5. With a = 1000, b =
// 0 and c = 5000, g0 is 4500: the left edge of a pixel whose centre lies at 5000.
GeoTransform GeoTransformOf(const Fit& fit) {
  const Affine& m = fit.pixelToPlane;
  return {{m.c - kHalfPixel * (m.a + m.b), m.a, m.b, m.f - kHalfPixel * (m.d + m.e), m.d, m.e}};
}

std::string WriteGeoTiff(const std::string& path, const image::GreyImage& chart, const Fit& fit) {
  if (chart.width <= 0 || chart.height <= 0) return path + ": the chart is empty";
  const std::string temporary = path + ".tmp" + std::to_string(getpid());
  // libtiff's own warnings (unknown tags and the like) are no concern of the user's.
  TIFFSetWarningHandler(nullptr);
  // XTIFFOpen, unlike plain TIFFOpen, makes the GeoTIFF tags known, so that the TIFFSetField calls
  // for them are accepted.
  TIFF* tif = XTIFFOpen(temporary.c_str(), "w");
  if (!tif) return path + ": cannot write the GeoTIFF";
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(chart.width));
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(chart.height));
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
  // libtiff works its default out from the row size, so width, bits and samples have to be set
  // before this.
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));
  TIFFSetField(tif, TIFFTAG_SOFTWARE, "TALVO talvo-fax");

  const GeoTransform t = GeoTransformOf(fit);
  // Scale and tiepoint cannot express a turn or skew. FitWith sets the cross terms of Mercator and
  // flat charts to exactly 0, so the plain comparison holds for them.
  if (t.g[2] == 0 && t.g[4] == 0) {
    double tiepoint[6] = {0, 0, 0, t.g[0], t.g[3], 0};
    // Plane y falls as rows go down, while the tag wants a positive size: g5 = -1000 is stored as
    // 1000.
    double scale[3] = {t.g[1], -t.g[5], 0};
    TIFFSetField(tif, TIFFTAG_GEOTIEPOINTS, 6, tiepoint);
    TIFFSetField(tif, TIFFTAG_GEOPIXELSCALE, 3, scale);
  } else {
    // Four rows of four, taking (column, row, 0, 1) to (x, y, 0, 1).
    double matrix[16] = {t.g[1], t.g[2], 0, t.g[0], t.g[4], t.g[5], 0, t.g[3], 0, 0, 0, 0, 0, 0, 0, 1};
    TIFFSetField(tif, TIFFTAG_GEOTRANSMATRIX, 16, matrix);
  }
  GTIF* keys = GTIFNew(tif);
  bool ok = keys != nullptr;
  if (keys) {
    SetProjectionKeys(keys, fit.projection);
    ok = GTIFWriteKeys(keys) != 0;
    GTIFFree(keys);
  }
  std::vector<std::uint8_t> row(std::size_t(chart.width));
  for (int y = 0; ok && y < chart.height; ++y) {
    // TIFFWriteScanline takes a non-const buffer, so it is handed a copy and the chart stays as it
    // was.
    std::copy(chart.Row(y), chart.Row(y) + chart.width, row.begin());
    ok = TIFFWriteScanline(tif, row.data(), uint32_t(y), 0) >= 0;
  }
  // Closing writes out the file's directory, so it has to come before the rename, and on failure
  // too, to release the handle.
  XTIFFClose(tif);
  if (!ok || std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    return path + ": cannot write the GeoTIFF";
  }
  return {};
}

}  // namespace georef
