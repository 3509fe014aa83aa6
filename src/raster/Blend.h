#pragma once

// Compositing of straight-alpha pictures onto opaque ones: the one blend every view,
// preview and flattened export uses.
#include "raster/Image.h"

namespace kq {

// Straight-alpha source over an opaque destination, exact to the nearest value.
inline uint32_t BlendOver(uint32_t dst, uint32_t src) {
  const uint32_t a = src >> 24;
  if (a == 0)
    return dst;
  if (a == 255)
    return src;
  const uint32_t na = 255 - a;
  uint32_t rb = (src & 0x00FF00FFu) * a + (dst & 0x00FF00FFu) * na + 0x00800080u;
  rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
  uint32_t g = ((src >> 8) & 0xFFu) * a + ((dst >> 8) & 0xFFu) * na + 0x80u;
  g = ((g + (g >> 8)) >> 8) & 0xFFu;
  return 0xFF000000u | rb | (g << 8);
}

// Draws a picture onto an opaque target with its top-left corner at (left, top),
// blended by the picture's alpha; what falls outside the target is cut off.
void DrawPictureAt(Image &target, const Image &picture, int left, int top);
// The same at (0, 0): a larger picture is cut to the target, a smaller one covers only
// its own area.
inline void DrawPictureAt00(Image &target, const Image &picture) {
  DrawPictureAt(target, picture, 0, 0);
}

// Every pixel blended onto an opaque background colour (0xRRGGBB; its alpha byte is
// ignored) by its alpha, as BlendOver does: the picture becomes opaque.
void FlattenOnto(Image &image, uint32_t background);

} // namespace kq
