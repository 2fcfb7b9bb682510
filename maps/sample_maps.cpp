#include "maps/sample_maps.h"

#include "ui/windows.h"

namespace talvo {

// The sample maps menu is not built yet: the entry goes straight back,
// closing what the main menu left open for it.
void SampleMaps(Program& p) {
  ui::CloseWindow(p, 0);  // the FooterBar
  ui::CloseWindow(p, 0);  // the TitleBox
}

}  // namespace talvo
