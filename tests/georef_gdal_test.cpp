// Georeferenced charts read back by GDAL, as a GIS and a chart plotter read
// them: graticule charts drawn here in Mercator and flat, and chartx's polar
// sample sent through the fax encoder and decoder, calibrated from three of
// its grid crossings; every other crossing must come back within the limit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "image/png.h"
#include "tools/chartx/projection.h"  // chartx's sample projection: its true coordinates

namespace {

const std::string kFax = TALVO_BINARY_DIR "/talvo-fax";
const std::string kChartx = TALVO_BINARY_DIR "/chartx";
constexpr double kPi = std::numbers::pi;

struct Place {
  double lat, lon;
};
struct Pixel {
  double x, y;
};

std::string RunCommand(const std::string& command, int& status) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) {
    status = -1;
    return out;
  }
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  const int raw = pclose(pipe);
  status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return out;
}

// gdaltransform over the points: pixel to lon/lat, or with `inverse` lon/lat to pixel.
std::vector<Pixel> GdalTransform(const std::string& file, const std::vector<Pixel>& in, bool inverse) {
  const std::string input = file + ".points";
  FILE* f = std::fopen(input.c_str(), "w");
  for (const Pixel& p : in) std::fprintf(f, "%.9f %.9f\n", p.x, p.y);
  std::fclose(f);
  int status = 0;
  const std::string out = RunCommand(std::string("gdaltransform ") + (inverse ? "-i " : "") + "-t_srs EPSG:4326 '" + file +
                                  "' < '" + input + "' 2>&1",
                              status);
  EXPECT_EQ(status, 0) << out;
  std::vector<Pixel> result;
  std::istringstream lines(out);
  for (double a, b, z; lines >> a >> b >> z;) result.push_back({a, b});
  EXPECT_EQ(result.size(), in.size()) << out;
  return result;
}

double LongitudeApart(double a, double b) { return std::fabs(std::remainder(a - b, 360.0)); }

class GeorefGdal : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = TALVO_BINARY_DIR "/tests/georef_gdal_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::system(("rm -rf '" + dir_ + "' && mkdir -p '" + dir_ + "'").c_str());
  }
  void TearDown() override {
    if (!HasFailure()) std::system(("rm -rf '" + dir_ + "'").c_str());
  }

  int Fax(const std::string& args, std::string* output = nullptr) {
    int status = 0;
    const std::string out = RunCommand("cd '" + dir_ + "' && XDG_DATA_HOME='" + dir_ + "/data' " + kFax + " " + args + " 2>&1", status);
    if (output) *output = out;
    return status;
  }

  // The GeoTIFF holds each place at its pixel (the pixel's centre).
  void ExpectTifPlaces(const std::string& tif, const std::vector<Pixel>& pixels, const std::vector<Place>& places,
                       double limit) {
    std::vector<Pixel> centres;
    for (const Pixel& p : pixels) centres.push_back({p.x + 0.5, p.y + 0.5});
    const std::vector<Pixel> got = GdalTransform(dir_ + "/" + tif, centres, false);
    for (std::size_t i = 0; i < got.size() && i < places.size(); ++i) {
      EXPECT_NEAR(got[i].y, places[i].lat, limit) << tif << " point " << i;
      EXPECT_LE(LongitudeApart(got[i].x, places[i].lon), limit) << tif << " point " << i << " lon " << got[i].x;
    }
  }

  // The KAP is Mercator: its meridians run straight down and its parallels
  // straight across.  Each crossing is looked for where GDAL puts its place,
  // found in the picture (as GDAL reads it) as the darkest column and row
  // within a few pixels of it (the grid's long straight stretch, not an
  // isobar's curve), and taken back to a place through GDAL.
  void ExpectKapCrossings(const std::string& kap, const std::vector<Place>& places, double limit) {
    int status = 0;
    const std::string png = dir_ + "/" + kap + ".png";
    RunCommand("gdal_translate -q -of PNG '" + dir_ + "/" + kap + "' '" + png + "' 2>&1", status);
    ASSERT_EQ(status, 0);
    image::GreyImage picture;
    std::string error;
    ASSERT_TRUE(image::ReadPng(png, picture, error)) << error;
    std::vector<Pixel> lonLat;
    for (const Place& p : places) lonLat.push_back({p.lon, p.lat});
    const std::vector<Pixel> at = GdalTransform(dir_ + "/" + kap, lonLat, true);
    std::vector<Pixel> found;
    constexpr int kReach = 40, kSearch = 8;
    for (const Pixel& p : at) {
      const int cx = int(p.x), cy = int(p.y);
      ASSERT_TRUE(cx >= kReach && cy >= kReach && cx < picture.width - kReach && cy < picture.height - kReach)
          << kap << ": " << p.x << "," << p.y << " is off the chart";
      // How much of a straight thin line runs here: dark pixels with paper
      // three pixels to either side (a front's teeth and a thick line are
      // dark there too; a curve crosses the stretch in a few pixels).
      const auto darkness = [&](int x0, int y0, int dx, int dy) {
        int count = 0;
        for (int k = -kReach; k <= kReach; ++k) {
          const int x = x0 + k * dx, y = y0 + k * dy;
          count += picture.At(x, y) < 128 && picture.At(x + 3 * dy, y + 3 * dx) > 160 &&
                   picture.At(x - 3 * dy, y - 3 * dx) > 160;
        }
        return count;
      };
      int bestColumn = cx, bestRow = cy;
      for (int d = -kSearch; d <= kSearch; ++d) {
        if (darkness(cx + d, cy, 0, 1) > darkness(bestColumn, cy, 0, 1)) bestColumn = cx + d;
        if (darkness(cx, cy + d, 1, 0) > darkness(cx, bestRow, 1, 0)) bestRow = cy + d;
      }
      found.push_back({bestColumn + 0.5, bestRow + 0.5});
    }
    const std::vector<Pixel> back = GdalTransform(dir_ + "/" + kap, found, false);
    for (std::size_t i = 0; i < back.size() && i < places.size(); ++i) {
      EXPECT_NEAR(back[i].y, places[i].lat, limit) << kap << " crossing " << i << " at " << places[i].lat << ","
                                                   << places[i].lon << ": GDAL's pixel " << at[i].x << "," << at[i].y
                                                   << ", the grid's " << found[i].x << "," << found[i].y;
      EXPECT_LE(LongitudeApart(back[i].x, places[i].lon), limit) << kap << " crossing " << i << " lon " << back[i].x;
    }
  }

  // The KAP's picture laid on the received chart through GDAL's reading of
  // its georeference and the sample's own projection: it must match better
  // there than with the places moved `limit` degrees north, south, east or
  // west, so GDAL's places are within the limit of the picture's.
  void ExpectKapPictureOnTheChart(const std::string& kap, const image::GreyImage& chart,
                                  const std::function<Pixel(Place)>& chartPixel, double limit) {
    int status = 0;
    const std::string png = dir_ + "/" + kap + ".png";
    RunCommand("gdal_translate -q -of PNG '" + dir_ + "/" + kap + "' '" + png + "' 2>&1", status);
    ASSERT_EQ(status, 0);
    image::GreyImage picture;
    std::string error;
    ASSERT_TRUE(image::ReadPng(png, picture, error)) << error;
    std::vector<Pixel> pixels;
    for (int y = 2; y < picture.height; y += 5)
      for (int x = 2; x < picture.width; x += 5) pixels.push_back({x + 0.5, y + 0.5});
    const std::vector<Pixel> places = GdalTransform(dir_ + "/" + kap, pixels, false);
    ASSERT_EQ(places.size(), pixels.size());
    const auto chartValue = [&](Pixel p) {
      const int x = int(std::floor(p.x)), y = int(std::floor(p.y));
      if (x < 0 || y < 0 || x + 1 >= chart.width || y + 1 >= chart.height) return -1.0;
      const double tx = p.x - x, ty = p.y - y;
      return (chart.At(x, y) * (1 - tx) + chart.At(x + 1, y) * tx) * (1 - ty) +
             (chart.At(x, y + 1) * (1 - tx) + chart.At(x + 1, y + 1) * tx) * ty;
    };
    // Normalised correlation of the KAP's pixels with the chart's at the places moved by (dLat, dLon).
    const auto correlation = [&](double dLat, double dLon) {
      double n = 0, sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
      for (std::size_t i = 0; i < pixels.size(); ++i) {
        const double b = chartValue(chartPixel({places[i].y + dLat, places[i].x + dLon}));
        if (b < 0) continue;
        const double a = picture.At(int(pixels[i].x), int(pixels[i].y));
        n += 1, sa += a, sb += b, saa += a * a, sbb += b * b, sab += a * b;
      }
      const double cov = sab / n - sa / n * sb / n;
      return cov / std::sqrt((saa / n - sa / n * sa / n) * (sbb / n - sb / n * sb / n));
    };
    const double here = correlation(0, 0);
    EXPECT_GT(here, 0.8) << kap << ": the picture does not lie where GDAL says";
    for (const auto& [dLat, dLon] : std::vector<std::pair<double, double>>{{limit, 0}, {-limit, 0}, {0, limit}, {0, -limit}})
      EXPECT_GT(here, correlation(dLat, dLon)) << kap << " fits the chart better moved by " << dLat << "," << dLon;
  }

  std::string dir_;
};

std::string PointArgs(const std::vector<Pixel>& pixels, const std::vector<Place>& places) {
  std::string args;
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    char text[160];
    std::snprintf(text, sizeof text, " --point %.3f,%.3f=%.6f,%.6f", pixels[i].x, pixels[i].y, places[i].lat,
                  places[i].lon);
    args += text;
  }
  return args;
}

// A graticule chart every 10°, lines three pixels wide, drawn through the
// projection given as place -> pixel.
image::GreyImage GraticuleChart(int width, int height, const std::function<Pixel(Place)>& toPixel, Place south_west,
                                Place north_east) {
  image::GreyImage chart(width, height, 255);
  const auto ink = [&](Pixel p) {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const int x = int(std::lround(p.x)) + dx, y = int(std::lround(p.y)) + dy;
        if (x >= 0 && y >= 0 && x < width && y < height) chart.At(x, y) = 0;
      }
  };
  for (double lat = std::ceil(south_west.lat / 10) * 10; lat <= north_east.lat; lat += 10)
    for (double lon = south_west.lon; lon <= north_east.lon; lon += 0.02) ink(toPixel({lat, lon}));
  for (double lon = std::ceil(south_west.lon / 10) * 10; lon <= north_east.lon; lon += 10)
    for (double lat = south_west.lat; lat <= north_east.lat; lat += 0.02) ink(toPixel({lat, lon}));
  return chart;
}

struct CylinderCase {
  const char* projection;
  Place south_west, north_east;  // the chart's corners, longitudes as a run (east of 180 above 180)
  std::function<double(double)> northing;  // latitude in degrees to the projection's y, any unit
  std::vector<Place> control, check;
};

TEST_F(GeorefGdal, MercatorAndFlatChartsComeBackWithinATenthOfADegree) {
  const auto mercator = [](double lat) { return std::log(std::tan(kPi / 4 + lat * kPi / 360)); };
  const auto flat = [](double lat) { return lat; };
  const std::vector<CylinderCase> cases = {
      // The North Pacific across the 180° meridian.
      {"mercator", {5, 145}, {62, 245}, mercator,
       {{50, 160}, {20, 230}, {40, 190}},
       {{20, 160}, {50, 230}, {30, 180}, {60, 200}}},
      {"flat", {-5, -65}, {72, 35}, flat,
       {{60, -50}, {10, 20}, {40, 0}},
       {{10, -50}, {60, 20}, {30, -30}, {0, 10}}},
  };
  for (const CylinderCase& c : cases) {
    SCOPED_TRACE(c.projection);
    constexpr int kWidth = 1809, kHeight = 1300;
    const double top = c.northing(c.north_east.lat), bottom = c.northing(c.south_west.lat);
    const auto toPixel = [&](Place p) {
      return Pixel{(p.lon - c.south_west.lon) / (c.north_east.lon - c.south_west.lon) * kWidth,
                   (top - c.northing(p.lat)) / (top - bottom) * kHeight};
    };
    const image::GreyImage chart = GraticuleChart(kWidth, kHeight, toPixel, c.south_west, c.north_east);
    std::string error;
    const std::string name = std::string(c.projection) + ".png";
    ASSERT_TRUE(image::WritePng(dir_ + "/" + name, chart, error)) << error;

    std::vector<Pixel> controlPixels, checkPixels;
    std::vector<Place> control, check;  // longitudes as people write them
    for (Place p : c.control) controlPixels.push_back(toPixel(p)), control.push_back({p.lat, std::remainder(p.lon, 360)});
    for (Place p : c.check) checkPixels.push_back(toPixel(p)), check.push_back({p.lat, std::remainder(p.lon, 360)});

    std::string out;
    ASSERT_EQ(Fax("georef " + name + " --projection " + c.projection + PointArgs(controlPixels, control) + " -o " +
                      c.projection + ".tif -o " + c.projection + ".kap",
                  &out),
              0)
        << out;
    ExpectTifPlaces(std::string(c.projection) + ".tif", controlPixels, control, 0.1);
    ExpectTifPlaces(std::string(c.projection) + ".tif", checkPixels, check, 0.1);
    std::vector<Place> all = control;
    all.insert(all.end(), check.begin(), check.end());
    ExpectKapCrossings(std::string(c.projection) + ".kap", all, 0.1);
  }
}

TEST_F(GeorefGdal, ThePolarSampleReceivedAndCalibratedOnceGeoreferencesTheNextChartWithinTwoTenths) {
  std::string out;
  int status = 0;
  RunCommand("cd '" + dir_ + "' && " + kChartx + " --png sample.png 2>&1", status);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(Fax("encode sample.png -o sample.wav --lpm 240", &out), 0) << out;
  ASSERT_EQ(Fax("decode sample.wav -o first.png", &out), 0) << out;
  image::GreyImage first;
  std::string error;
  ASSERT_TRUE(image::ReadPng(dir_ + "/first.png", first, error)) << error;

  // The sample's grid crossings, away from its edges and its title block,
  // where the received chart has them: scaled to the line and the rows.
  const chartx::PolarStereographic sample = chartx::SampleProjection();
  const double sx = first.width / chartx::kChartWidth, sy = first.height / chartx::kChartHeight;
  std::vector<Place> crossings;
  std::vector<Pixel> pixels;
  for (int lat = 30; lat <= 70; lat += 10) {
    for (int lon = -70; lon <= 30; lon += 10) {
      const chartx::Point at = sample.ToChart({double(lat), double(lon)});
      const bool inTitle = at.x < 640 && at.y < 200;
      if (at.x < 60 || at.y < 60 || at.x > chartx::kChartWidth - 60 || at.y > chartx::kChartHeight - 60 || inTitle) continue;
      crossings.push_back({double(lat), double(lon)});
      pixels.push_back({at.x * sx, at.y * sy});
    }
  }
  ASSERT_GE(crossings.size(), 7u);
  // Three spread out to calibrate from: the first, the last and the middle one.
  const std::size_t pick[3] = {0, crossings.size() - 1, crossings.size() / 2};
  std::vector<Pixel> controlPixels, checkPixels;
  std::vector<Place> control, check;
  for (std::size_t i = 0; i < crossings.size(); ++i) {
    const bool isControl = i == pick[0] || i == pick[1] || i == pick[2];
    (isControl ? controlPixels : checkPixels).push_back(pixels[i]);
    (isControl ? control : check).push_back(crossings[i]);
  }
  ASSERT_EQ(Fax("georef first.png --projection polar" + PointArgs(controlPixels, control) + " --save Sample NATL", &out), 0)
      << out;
  EXPECT_NE(out.find("not checked"), std::string::npos) << out;

  // The next chart of the same map, georeferenced as it is received.
  ASSERT_EQ(Fax("decode sample.wav -o next.png --station Sample --area NATL", &out), 0) << out;
  EXPECT_NE(out.find("wrote next.tif"), std::string::npos) << out;
  EXPECT_NE(out.find("wrote next.kap"), std::string::npos) << out;
  EXPECT_NE(out.find("wrote next.json"), std::string::npos) << out;
  ExpectTifPlaces("next.tif", controlPixels, control, 0.2);
  ExpectTifPlaces("next.tif", std::vector<Pixel>(checkPixels.begin(), checkPixels.begin() + 4),
                  std::vector<Place>(check.begin(), check.begin() + 4), 0.2);
  image::GreyImage next;
  ASSERT_TRUE(image::ReadPng(dir_ + "/next.png", next, error)) << error;
  ExpectKapPictureOnTheChart(
      "next.kap", next,
      [&](Place p) {
        const chartx::Point at = sample.ToChart({p.lat, p.lon});
        return Pixel{at.x * sx, at.y * sy};
      },
      0.2);
}

}  // namespace
