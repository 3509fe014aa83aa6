#pragma once

// The pictures of the two companion-file tools: one frame of a companion file over
// its whole canvas, as its colours through the palette or its depths as grey, each
// with the frame's opacity. Large canvases are shrunk (nearest pixel) so that a
// picture never needs more than its shown size, whatever offsets the frames have.
// The save options dialog shows its converted frames with ColourPreview too.
#include "colour/Palette16.h"
#include "raster/Image.h"

namespace kq {

class TKQ_File;

// The size a canvas of width x height is shown at when both tool pictures must fit
// maxSide x maxSide at one common scale: the larger of the two canvases decides it.
// Small canvases are enlarged by the largest whole factor that fits, so that their
// pixels stay square and a small sprite can be seen.
struct TPreviewSize {
  int Width = 0;
  int Height = 0;
};
TPreviewSize PreviewSizeFor(int width, int height, int otherWidth, int otherHeight, int maxSide);

// Frame index of file over its canvas, at size (the canvas itself, enlarged or shrunk):
// each pixel the one of the canvas under it, with the colour and opacity that
// ExpandColors24 and ExpandAlpha give there.
Image ColourPreview(const TKQ_File &file, int index, const TTriplePalette &palette, TPreviewSize size);
// The same with the depth ExpandZBuffer gives as grey (red, green and blue alike).
Image DepthPreview(const TKQ_File &file, int index, TPreviewSize size);

} // namespace kq
