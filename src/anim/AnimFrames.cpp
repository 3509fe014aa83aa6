#include "anim/AnimFrames.h"

#include "document/KQF.h"

#include <algorithm>

namespace kq {

namespace {

// (c a + b (255 - a)) / 255 to the nearest integer; no exact half can occur.
uint32_t Blend(uint32_t c, uint32_t b, uint32_t a) {
  return (c * a + b * (255 - a) + 127) / 255;
}

void Flatten(Image &image, uint32_t background) {
  const uint32_t br = (background >> 16) & 0xFF;
  const uint32_t bg = (background >> 8) & 0xFF;
  const uint32_t bb = background & 0xFF;
  const uint32_t opaqueBackground = 0xFF000000u | (background & 0xFFFFFF);
  uint32_t *p = image.data();
  const size_t n = image.pixelCount();
  for (size_t i = 0; i < n; ++i) {
    const uint32_t px = p[i];
    const uint32_t a = px >> 24;
    if (a == 255)
      continue;
    if (a == 0) {
      p[i] = opaqueBackground;
      continue;
    }
    p[i] = 0xFF000000u | (Blend((px >> 16) & 0xFF, br, a) << 16) | (Blend((px >> 8) & 0xFF, bg, a) << 8) |
           Blend(px & 0xFF, bb, a);
  }
}

} // namespace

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
    Flatten(out, options.Background);
}

void ScaleNearest(const Image &source, int scale, Image &out) {
  const int w = source.width();
  const int h = source.height();
  if (out.width() != w * scale || out.height() != h * scale || out.isNull())
    out.resize(w * scale, h * scale);
  for (int y = 0; y < h; ++y) {
    const uint32_t *in = source.row(y);
    uint32_t *first = out.row(y * scale);
    for (int x = 0; x < w; ++x)
      std::fill_n(first + static_cast<size_t>(x) * static_cast<size_t>(scale), scale, in[x]);
    for (int k = 1; k < scale; ++k)
      std::copy_n(first, static_cast<size_t>(w) * static_cast<size_t>(scale), out.row(y * scale + k));
  }
}

} // namespace kq
