/*
 * Builds two-grey checker patterns and tiles them across images; the three fixed patterns are made
 * once, in function-local statics, and shared read-only.
 */
#include "raster/Checker.h"

#include <algorithm>

namespace kq {

Image MakeChecker(int square) {
  // A square below 1 counts as 1. Square 3 gives a 6 x 6 image, dark where x and y are both below
  // 3 or both 3 or more.
  const int size = 2 * std::max(square, 1);
  Image pattern(size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x)
      pattern.setPixel(x, y, ((x < size / 2) == (y < size / 2)) ? CheckerDark : CheckerLight);
  return pattern;
}

const Image &Checker1() {
  static const Image pattern = MakeChecker(1);
  return pattern;
}

const Image &Checker2() {
  static const Image pattern = MakeChecker(2);
  return pattern;
}

const Image &Checker8() {
  static const Image pattern = MakeChecker(8);
  return pattern;
}

void TileToImage(Image &target, const Image &pattern) {
  const int p = pattern.width();
  const int q = pattern.height();
  if (p <= 0 || q <= 0)
    return;
  for (int y = 0; y < target.height(); ++y) {
    const uint32_t *src = pattern.row(y % q);
    uint32_t *dst = target.row(y);
    // The last copy in each row is cut to the width left: a pattern 4 wide on a target 10 wide
    // copies 4, 4 and then 2 pixels.
    for (int x = 0; x < target.width(); x += p)
      std::copy_n(src, std::min(p, target.width() - x), dst + x);
  }
}

Image TileToSize(const Image &pattern, int width, int height) {
  // Filled opaque black first, so a zero-size pattern leaves a black image.
  Image image(width, height, MakeARGB(255, 0, 0, 0));
  TileToImage(image, pattern);
  return image;
}

} // namespace kq
