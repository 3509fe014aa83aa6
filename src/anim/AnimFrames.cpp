/*
 * Renders one sprite frame in the view the options choose into out, then blends it onto the
 * background colour when Flatten is set, leaving it unscaled.
 */
#include "anim/AnimFrames.h"

#include "document/KQF.h"
#include "raster/Blend.h"

namespace kq {

void RenderAnimFrame(TKQF &doc, int index, const TAnimOptions &options, Image &out) {
  TKQFFrame &frame = doc.GetFrame(index);
  switch (options.View) {
  case TAnimView::SideColours:
    doc.SideViewToPNG(frame, out);
    break;
  case TAnimView::ZBuffer:
    doc.ZBufferToPNG(frame, out);
    break;
  case TAnimView::Composite:
    doc.CompositeToPNG(frame, out);
    break;
  }
  if (options.Flatten)
    FlattenOnto(out, options.Background);
}

} // namespace kq
