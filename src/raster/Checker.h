#pragma once

#include "raster/Image.h"

namespace kq {

// The two greys of every checker pattern.
constexpr uint32_t CheckerDark = MakeARGB(255, 200, 200, 200);
constexpr uint32_t CheckerLight = MakeARGB(255, 250, 250, 250);

// Opaque checker patterns, built once on first use and never changed:
// Checker1 is 2 x 2 (one square per pixel), Checker2 4 x 4 (2 x 2 squares),
// Checker8 16 x 16 (8 x 8 squares). The dark square is at the top left.
const Image &Checker1();
const Image &Checker2();
const Image &Checker8();
// A pattern of 2 x 2 squares of the given side.
Image MakeChecker(int square);

// Covers the whole target, at its own size, with copies of the pattern starting at the
// top-left corner. An empty pattern leaves the target alone.
void TileToImage(Image &target, const Image &pattern);
// The same into a new opaque image of the given size.
Image TileToSize(const Image &pattern, int width, int height);

// Draws a picture onto an opaque target at (0, 0), blended by the picture's alpha; a
// larger picture is cut to the target, a smaller one covers only its own area.
void DrawPictureAt00(Image &target, const Image &picture);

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

} // namespace kq
