// The fits' refusals and checks, and the calibration file's lines.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "georef/calibration_file.h"
#include "georef/fit.h"
#include "georef/outputs.h"
#include "georef/reproject.h"

namespace georef {
namespace {

// Control points, each a pixel tied to a place, are fitted to a projection, and the tests pin
// which sets FitChart turns down, what CheckResiduals says of a fit and when ToMercator can redraw
// the picture. FitChart judges whether the points can settle a fit; a misplaced one shows up
// afterwards in CheckResiduals. The remaining tests save calibrations to a file and read them
// back. A point text that does not parse fails the test but yields an empty point, so the test
// goes on.
ControlPoint Point(const std::string& text) {
  const geo::Parsed<ControlPoint> p = ParseControlPoint(text);
  EXPECT_TRUE(p) << p.error;
  return p ? *p : ControlPoint{};
}

// A Mercator chart of 10 px a degree of longitude, 0°E at x = 0: the
// pixels of its crossings worked out here, independently of PROJ.
ControlPoint MercatorCrossing(double lat, double lon) {
  // Dividing by radians puts y in degrees like the longitude, so one scale of 10 px serves both
  // axes. Rows grow southwards from y = 60: 50N has y = 57.91 and falls on row 20.9.
  const double radians = 3.14159265358979323846 / 180;
  const double y = std::log(std::tan(3.14159265358979323846 / 4 + lat * radians / 2)) / radians;
  return {lon * 10, (60 - y) * 10, {lat, lon}};
}

TEST(GeorefFit, AWrongPointIsRefusedByName_ExactlyTheNeededPointsAreNotChecked) {
  FitRequest good{ProjectionKind::kMercator, std::nullopt,
                  {MercatorCrossing(50, 10), MercatorCrossing(20, 40), MercatorCrossing(40, 30)}};
  const geo::Parsed<Fit> fit = FitChart(good);
  ASSERT_TRUE(fit) << fit.error;
  EXPECT_TRUE(fit->checked);
  for (const Residual& r : fit->residuals) EXPECT_LT(r.pixels, 1e-6);
  EXPECT_EQ(CheckResiduals(*fit, kDefaultMaxResidualPixels), "");
  // A colour picture is refused rather than written as grey bytes three times too many.
  const GeorefResult colour = WriteGeoreferencedFiles("colour.tif", "", image::GreyImage(4, 4, 255, image::kRgb), *fit, "c");
  EXPECT_TRUE(colour.written.empty());
  EXPECT_EQ(colour.error, "colour.tif: a colour chart is not georeferenced (grey only)");

  // 40N 30E written as 45N: the third point is the one named.
  FitRequest wrong = good;
  wrong.points[2].place.latitude = 45;
  // The wrong point does not stop FitChart, which still returns a fit; only the residuals give it
  // away.
  const geo::Parsed<Fit> refused = FitChart(wrong);
  ASSERT_TRUE(refused);
  const std::string why = CheckResiduals(*refused, kDefaultMaxResidualPixels);
  EXPECT_EQ(why.rfind("point 3 (", 0), 0u) << why;
  EXPECT_NE(why.find("nm) from the fit"), std::string::npos) << why;

  // Two points fit any Mercator chart: nothing checks them, nothing refuses them.
  FitRequest two = wrong;
  // Dropping the first point leaves the wrong one in. The fit still passes, so an empty answer
  // from CheckResiduals vouches for the points only when checked is true.
  two.points.erase(two.points.begin());
  const geo::Parsed<Fit> unchecked = FitChart(two);
  ASSERT_TRUE(unchecked);
  EXPECT_FALSE(unchecked->checked);
  EXPECT_EQ(CheckResiduals(*unchecked, kDefaultMaxResidualPixels), "");
}

TEST(GeorefFit, PointsThatCannotTellTheScaleAreRefused) {
  struct Case {
    ProjectionKind kind;
    std::vector<std::string> points;
    std::string error;
  };
  // Enough points may still settle nothing: two on one meridian give no scale across, two on one
  // parallel none down the chart. The last row has the three points a polar chart needs, but their
  // pixels share a diagonal and their places are the same.
  for (const Case& c : std::vector<Case>{
           {ProjectionKind::kMercator, {"10,10=50N,10W"}, "a mercator chart's fit needs 2 points or more; 1 given"},
           {ProjectionKind::kPolar, {"10,10=50N,10W", "90,90=40N,0E"}, "a polar chart's fit needs 3 points or more"},
           {ProjectionKind::kFlat, {"10,10=50N,10W", "90,90=40N,10W"}, "the points all lie on one meridian"},
           {ProjectionKind::kMercator, {"10,10=50N,10W", "90,90=50N,0E"}, "the points all lie on one parallel"},
           {ProjectionKind::kPolar, {"0,0=50N,10W", "10,10=50N,10W", "20,20=50N,10W"}, "the points lie in a line"},
       }) {
    FitRequest request{c.kind, std::nullopt, {}};
    for (const std::string& p : c.points) request.points.push_back(Point(p));
    const geo::Parsed<Fit> fit = FitChart(request);
    EXPECT_FALSE(fit);
    EXPECT_EQ(fit.error.substr(0, c.error.size()), c.error);
  }
  EXPECT_EQ(ParseControlPoint("812,440=40N,190W").error, "bad point \"812,440=40N,190W\": bad position \"40N,190W\": \"190W\" is beyond 180°");
  // 43 is the length of the expected text, so both change together.
  EXPECT_EQ(ParseControlPoint("812=40N,150W").error.substr(0, 43), "bad point \"812=40N,150W\": \"812\" is no pixel");
}

TEST(GeorefFit, APolarChartHoldingThePoleHasNoMercatorKap) {
  // South polar, the pole at 500,900 of a 1000 x 1000 chart, 150E up the middle.
  FitRequest request{ProjectionKind::kPolar, std::nullopt,
                     {Point("269.060,500=30S,120E"), Point("730.940,500=30S,180E"), Point("500,608.824=50S,150E")}};
  // The two points on 30S stand 230.94 px either side of x = 500 and 400 px above the pole, and
  // 230.94 / 400 = tan 30°, which matches 120E and 180E lying 30° from 150E.
  const geo::Parsed<Fit> fit = FitChart(request);
  ASSERT_TRUE(fit) << fit.error;
  EXPECT_LT(fit->projection.trueLatitude, 0);
  EXPECT_NEAR(fit->projection.centralLongitude, 150, 0.01);
  // Row 900 is within these 1000 rows, and Mercator's y grows without limit towards a pole, so no
  // picture height would do.
  const geo::Parsed<MercatorChart> onPole = ToMercator(image::GreyImage(1000, 1000), *fit);
  EXPECT_FALSE(onPole);
  EXPECT_EQ(onPole.error, "the chart holds the pole, which a Mercator chart cannot show (the GeoTIFF does)");
  // The same map cut off above the pole's row (600 rows) has one.
  EXPECT_TRUE(ToMercator(image::GreyImage(1000, 600), *fit));
}

class CalibrationFile : public ::testing::Test {
 protected:
  // The test's own name in the path keeps tests run side by side apart, and a file left by a run
  // that was cut short is removed first.
  void SetUp() override {
    path_ = std::string(TALVO_BINARY_DIR) + "/tests/georef_calibrations_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".cal";
    std::remove(path_.c_str());
  }
  void TearDown() override { std::remove(path_.c_str()); }
  // The temporary stream closes at the end of the statement, so the text is in the file before it
  // is read.
  void Write(const std::string& text) { std::ofstream(path_, std::ios::binary) << text; }
  std::string path_;
};

TEST_F(CalibrationFile, SavedReadBackAndReplacedOnlyWhenAsked) {
  Calibration kodiak{"Kodiak", "3", 120, 576, ProjectionKind::kPolar, 60,
                     {Point("812,440=40N,150W"), Point("300,900=30N,170E"), Point("1500,850=25.5N,130.25W")}};
  ASSERT_EQ(SaveCalibration(path_, kodiak, false), "");
  Calibration boston{"Boston", "A", 120, 576, ProjectionKind::kMercator, 0,
                     {Point("100,100=50N,70W"), Point("900,800=30N,40W")}};
  ASSERT_EQ(SaveCalibration(path_, boston, false), "");

  std::string error;
  // Station names match whatever their case; the area has to match too, as the miss on area 1
  // below shows.
  const std::optional<Calibration> found = FindCalibration(path_, "KODIAK", "3", error);
  ASSERT_TRUE(found) << error;
  ASSERT_EQ(found->points.size(), 3u);
  EXPECT_DOUBLE_EQ(found->points[2].place.latitude, 25.5);
  EXPECT_DOUBLE_EQ(found->points[2].place.longitude, -130.25);
  EXPECT_FALSE(FindCalibration(path_, "Kodiak", "1", error));

  // Kodiak area 3 again: refused naming its line, then replaced on request,
  // Boston's line kept.
  kodiak.points[0] = Point("810,442=40N,150W");
  EXPECT_EQ(SaveCalibration(path_, kodiak, false),
            path_ + ":3: Kodiak area 3 is calibrated already (--replace replaces it)");
  ASSERT_EQ(SaveCalibration(path_, kodiak, true), "");
  // The replacement takes the old line's place, so Kodiak stays ahead of Boston.
  const geo::Parsed<std::vector<Calibration>> all = ReadCalibrations(path_);
  ASSERT_TRUE(all) << all.error;
  ASSERT_EQ(all->size(), 2u);
  EXPECT_DOUBLE_EQ((*all)[0].points[0].x, 810);
  EXPECT_EQ((*all)[1].station, "Boston");
}

TEST_F(CalibrationFile, ABadLineIsRefusedNamingFileAndLine) {
  // These are four lines, and the comment and the blank one count, so the line added below is
  // number 5.
  const std::string head = "# TALVO chart calibrations 1\n# a comment\n\nBoston\tA\t120\t576\tmercator\t0\t100,100=50N,70W\t900,800=30N,40W\n";
  // The last row is well formed by itself and fails only as a repeat of Boston A, compared without
  // regard to case.
  for (const auto& [line, error] : std::vector<std::pair<std::string, std::string>>{
           {"Kodiak\t3\t120\t576\tpolar\t60", ":5: a line needs station"},
           {"Kodiak\t3\t120\t500\tpolar\t60\t1,1=40N,150W\t2,9=30N,170E\t9,2=25N,130W", ":5: IOC \"500\" is neither 288 nor 576"},
           {"Kodiak\t3\t120\t576\tconic\t60\t1,1=40N,150W\t2,9=30N,170E\t9,2=25N,130W", ":5: projection \"conic\" is none of"},
           {"Kodiak\t3\t120\t576\tpolar\t60\t1,1=40N,150W\t2,9=30N,170E\t9,2=95N,130W", ":5: bad point \"9,2=95N,130W\""},
           {"Kodiak\t3\t120\t576\tpolar\t60\t1,1=40N,150W\t2,9=30N,170E", ":5: a polar chart needs 3 points or more"},
           {"boston\ta\t120\t576\tflat\t0\t1,1=40N,150W\t2,9=30N,170E", ":5: a second line for boston area a"},
       }) {
    Write(head + line + "\n");
    const geo::Parsed<std::vector<Calibration>> read = ReadCalibrations(path_);
    EXPECT_FALSE(read) << line;
    EXPECT_EQ(read.error.substr(0, path_.size() + error.size()), path_ + error) << read.error;
    // A file with a bad line is not saved over either.
    EXPECT_NE(SaveCalibration(path_, Calibration{"X", "1", 120, 576, ProjectionKind::kFlat, 0,
                                                 {Point("1,1=1N,1E"), Point("5,5=0N,2E")}},
                              false),
              "");
  }
}

}  // namespace
}  // namespace georef
