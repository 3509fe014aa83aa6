/*
 * Draws straight-alpha pictures onto opaque images with BlendOver, either at an offset with
 * clipping or over one background colour.
 */
#include "raster/Blend.h"

#include <algorithm>
#include <cstdint>

namespace kq {

void DrawPictureAt(Image &target, const Image &picture, int left, int top) {
  // The loop covers the overlap of target and placed picture, in 64 bits so left + width cannot
  // overflow: left -3, picture 10 wide, target 5 wide gives columns 0 to 4, read from picture
  // column 3 on.
  const int64_t x0 = std::max(left, 0);
  const int64_t y0 = std::max(top, 0);
  const int64_t x1 = std::min<int64_t>(target.width(), int64_t{left} + picture.width());
  const int64_t y1 = std::min<int64_t>(target.height(), int64_t{top} + picture.height());
  for (int64_t y = y0; y < y1; ++y) {
    const uint32_t *src = picture.row(static_cast<int>(y - top)) + (x0 - left);
    uint32_t *dst = target.row(static_cast<int>(y)) + x0;
    for (int64_t x = 0; x < x1 - x0; ++x)
      dst[x] = BlendOver(dst[x] | 0xFF000000u, src[x]);
  }
}

void FlattenOnto(Image &image, uint32_t background) {
  const uint32_t opaque = 0xFF000000u | background;
  uint32_t *p = image.data();
  const size_t n = image.pixelCount();
  for (size_t i = 0; i < n; ++i)
    p[i] = BlendOver(opaque, p[i]);
}

} // namespace kq
