// The viewer on the terminal: the view drawn, drawn again after a resize or
// a resume, until any key; rows fed in meanwhile are shown as they come.
#pragma once

#include <functional>
#include <optional>

#include "chart_view.h"
#include "georef_overlay.h"
#include "picture_choice.h"
#include "ui/terminal/picture_screen.h"

namespace chartx {

// More of the picture, as it is received.
struct ViewerFeed {
  int fd = -1;  // waited on beside the keys; -1: always ready (a file)
  // Called when fd is readable: reads what is there (a block) and adds the
  // rows it gives to the view; false once the feed has ended.
  std::function<bool(ChartView&)> read;
  // Whether to end at once (a signal caught by the caller, which keeps what
  // was received); looked at after every wait.
  std::function<bool()> stopped;
};

// The user's choice, or the terminal's answers and environment, decide the
// kind of picture; `characterArt` is the kind where the terminal has none.
PictureKind AskTerminal(talvo::ui::PictureScreen& screen, std::optional<PictureKind> asked,
                        const Environment& environment, PictureKind characterArt, std::string& typed);

// Shows the view until a key is pressed (or the feed says it is stopped).
// `typed`: keys typed already.
void RunViewer(talvo::ui::PictureScreen& screen, ChartView& view, PictureKind kind, std::string typed,
               ViewerFeed feed = {});

// A georeferenced chart: the place under the cursor on the last row, the
// arrow keys move the cursor, g draws or hides the graticule, q or Esc
// end the viewer (other keys do nothing).
void RunGeorefViewer(talvo::ui::PictureScreen& screen, const image::GreyImage& chart, GeorefOverlay& overlay,
                     PictureKind kind, std::string typed);

// The last row's text: the cursor's place and the keys.
std::string GeorefStatusLine(const GeorefOverlay& overlay, int columns);

}  // namespace chartx
