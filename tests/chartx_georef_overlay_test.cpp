// The georeferenced viewer's keys, and the graticule it draws over a chart.
#include <gtest/gtest.h>

#include <cmath>

#include <string>
#include <vector>

#include "tools/chartx/georef_overlay.h"

namespace chartx {
namespace {

TEST(GeorefOverlayKeys, ArrowsInEitherFormGAndTheEndKeys) {
  struct Case {
    std::string typed;
    bool complete;
    std::vector<OverlayKey> keys;
    std::string left;  // what stays for the next read
  };
  for (const Case& c : std::vector<Case>{
           {"\x1b[A\x1b[B\x1bOC\x1bOD", false, {OverlayKey::kUp, OverlayKey::kDown, OverlayKey::kRight, OverlayKey::kLeft}, ""},
           {"\x1b[1;2A", false, {OverlayKey::kUp}, ""},
           {"gGq", false, {OverlayKey::kGraticule, OverlayKey::kGraticule, OverlayKey::kEnd}, ""},
           {"x \r", false, {OverlayKey::kOther, OverlayKey::kOther, OverlayKey::kOther}, ""},
           // An Esc alone waits for the rest of a sequence; once none came it ends.
           {"\x1b", false, {OverlayKey::kIncomplete}, "\x1b"},
           {"\x1b", true, {OverlayKey::kEnd}, ""},
           {"\x1b[", false, {OverlayKey::kIncomplete}, "\x1b["},
           {"\x1bx", false, {OverlayKey::kEnd}, "x"},
           {"\x1b[5~", false, {OverlayKey::kOther}, ""},
       }) {
    std::string typed = c.typed;
    std::vector<OverlayKey> got;
    for (OverlayKey k; (k = TakeOverlayKey(typed, c.complete)) != OverlayKey::kNone;) {
      got.push_back(k);
      if (k == OverlayKey::kIncomplete || k == OverlayKey::kEnd) break;
    }
    EXPECT_EQ(got, c.keys) << c.typed;
    EXPECT_EQ(typed, c.left) << c.typed;
  }
}

TEST(GeorefOverlayDrawing, TheGraticuleCrossesWhereTheFitPutsItsPlaces) {
  // A Mercator chart of 600 x 400 from 40W to 20E and about 20N to 60N.
  georef::FitRequest request{georef::ProjectionKind::kMercator, std::nullopt, {}};
  for (const char* p : {"0,0=60N,40W", "600,400=20N,20E"}) request.points.push_back(*georef::ParseControlPoint(p));
  const geo::Parsed<georef::Fit> fit = georef::FitChart(request);
  ASSERT_TRUE(fit) << fit.error;
  const image::GreyImage paper(600, 400);
  std::string error;
  std::optional<GeorefOverlay> overlay = GeorefOverlay::Create(*fit, paper, error);
  ASSERT_TRUE(overlay) << error;
  EXPECT_EQ(overlay->Spacing(), 10);

  std::unique_ptr<georef::Projector> projector = georef::Projector::Create(fit->projection, error);
  const auto pixelOf = [&](double lat, double lon) { return *fit->PixelOf(*projector, {lat, lon}); };
  const auto ink = [](const image::GreyImage& p, georef::PlanePoint at) {
    return p.At(int(std::lround(at.x)), int(std::lround(at.y))) == 0;
  };
  // Off: only the cursor's cross; on: the lines through every 10° crossing, not between them.
  EXPECT_FALSE(ink(overlay->Drawn(paper), pixelOf(30, -10)));
  overlay->ToggleGraticule();
  const image::GreyImage drawn = overlay->Drawn(paper);
  for (double lat : {30.0, 40.0, 50.0})
    for (double lon : {-30.0, -20.0, 10.0}) EXPECT_TRUE(ink(drawn, pixelOf(lat, lon))) << lat << "," << lon;
  EXPECT_FALSE(ink(drawn, pixelOf(35, -25)));
  // The middle row lies halfway in Mercator (43.16N), not in latitude (40N).
  EXPECT_EQ(overlay->CursorPlace().rfind("43°09.6'N  ", 0), 0u) << overlay->CursorPlace();
}

}  // namespace
}  // namespace chartx
