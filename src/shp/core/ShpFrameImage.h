#pragma once

#include "raster/Image.h"
#include "shp/core/SHP.h"

namespace kq {

// Frame index of the SHP as a canvas-sized picture: its colours through the current
// palette, its opacity as alpha. Throws kq::Error when the frame cannot be rendered
// (a missing isometric palette) or did not render to the canvas size. A 0 x 0 canvas
// gives a null image.
Image ShpFrameImage(TSHP &shp, int index);

} // namespace kq
