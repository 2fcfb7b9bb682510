// A georeferenced chart in the viewer: the latitude and longitude under a
// cursor moved with the arrow keys, and the graticule drawn over the chart
// on request.  The pure parts, apart from the terminal.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "georef/fit.h"
#include "georef/projection.h"
#include "image/grey_image.h"

namespace chartx {

class GeorefOverlay {
 public:
  // Empty with `error` set where PROJ refuses the fit's projection.
  static std::optional<GeorefOverlay> Create(georef::Fit fit, const image::GreyImage& chart, std::string& error);

  // The cursor, in the chart's pixels; it starts at the middle.
  double x() const { return x_; }
  double y() const { return y_; }
  // Moved by `dx`, `dy` steps (a step: a hundredth of the chart's width), kept on the chart.
  void Move(int dx, int dy);
  bool graticule() const { return graticule_; }
  void ToggleGraticule() { graticule_ = !graticule_; }

  // "48°30.0'N  12°15.0'W" at the cursor, or "off the projection".
  std::string CursorPlace() const;
  // The chart with the graticule (when on) and the cursor's cross drawn in.
  image::GreyImage Drawn(const image::GreyImage& chart) const;
  // Degrees between the graticule's lines: 10, or 5 on a chart of less than 30° across.
  double Spacing() const { return spacing_; }

 private:
  GeorefOverlay(georef::Fit fit, std::shared_ptr<georef::Projector> projector, int width, int height);
  void DrawGraticule(image::GreyImage& picture) const;

  georef::Fit fit_;
  std::shared_ptr<georef::Projector> projector_;
  int width_, height_;
  double x_, y_;
  double spacing_ = 10;
  bool graticule_ = false;
};

// The keys of the georeferenced viewer, taken from the front of what was typed.
enum class OverlayKey { kNone, kUp, kDown, kLeft, kRight, kGraticule, kEnd, kOther, kIncomplete };
// The first key in `typed` (consumed); kIncomplete for a start of an escape
// sequence that may go on (a lone Esc is kEnd once no more follows:
// `complete` says nothing more will come).
OverlayKey TakeOverlayKey(std::string& typed, bool complete);

}  // namespace chartx
