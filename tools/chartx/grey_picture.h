// A grey picture made to fit the terminal: its size kept in proportion,
// scaled down by averaging, and dithered into dots for braille.
#pragma once

#include "bitmap.h"
#include "image/grey_image.h"

namespace chartx {

struct Extent {
  int width = 0, height = 0;
};

// The largest extent of the source's proportions inside the area, at least
// 1 x 1; pixelAspect is a pixel's height over its width in the area.
Extent FitInside(Extent source, Extent area, double pixelAspect = 1.0);

// The picture scaled to width x height: each pixel the mean of the source
// pixels it covers (nearest pixel when enlarging).
image::GreyImage Scaled(const image::GreyImage& source, Extent size);

// Black and white dots with the picture's greys as their density (error
// diffusion), so a grey area stays grey and a thin grey line a dotted one.
Bitmap Dithered(const image::GreyImage& picture);

}  // namespace chartx
