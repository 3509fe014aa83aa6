#pragma once

// The pictures an animation is made of: one view of a frame, flattened onto the
// background when asked.
#include "anim/AnimOptions.h"
#include "raster/Image.h"

namespace kq {

class TKQF;

// Renders frame index of doc into out at the sprite's size (not scaled): the view the
// options name, then, with Flatten, every pixel blended onto the background by its
// alpha, (c a + b (255 - a)) / 255 rounded, and made opaque.
void RenderAnimFrame(TKQF &doc, int index, const TAnimOptions &options, Image &out);

} // namespace kq
