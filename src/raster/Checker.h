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

} // namespace kq
