/*
 * Checks how pictures are sized and resampled. FitSize gives a size whose longer side equals the
 * requested one, with the proportions kept. ScaleToFit produces an image of that size, taking the
 * nearest source pixel when it grows and an alpha-weighted average when it shrinks. A zero side or
 * a zero size gives 0 x 0 or a null image.
 */
#include "raster/ImageScale.h"

#include <gtest/gtest.h>

#include <vector>

using namespace kq;

// 6 x 4 at 128 gives 128 x (128 * 4 / 6 = 85.3), so 85; 100 x 3 at 10 gives 0.3, yet the short
// side stays 1; a zero side or size gives 0 x 0.
TEST(ImageScale, FitSizeKeepsProportionsWithTheLongerSideAtSize) {
  struct Case {
    int w, h, size, outW, outH;
  };
  const Case cases[] = {
      {6, 4, 128, 128, 85},      {4, 6, 128, 85, 128}, {300, 1, 128, 128, 1}, {1, 1, 128, 128, 128},
      {256, 256, 128, 128, 128}, {100, 3, 10, 10, 1},  {0, 5, 128, 0, 0},     {5, 5, 0, 0, 0},
  };
  for (const Case &c : cases) {
    const TFitSize fit = FitSize(c.w, c.h, c.size);
    EXPECT_EQ(fit.Width, c.outW) << c.w << " x " << c.h << " at " << c.size;
    EXPECT_EQ(fit.Height, c.outH) << c.w << " x " << c.h << " at " << c.size;
  }
}

TEST(ImageScale, SmallPicturesGrowWithSharpPixels) {
  Image source(3, 1);
  source.setPixel(0, 0, 0xFF000001u);
  source.setPixel(1, 0, 0x80000002u);
  source.setPixel(2, 0, 0x00000003u);
  // Each target pixel takes the source pixel under its centre; colours pass unmixed,
  // transparent ones included.
  const Image out = ScaleToFit(source, 5);
  ASSERT_EQ(out.width(), 5);
  ASSERT_EQ(out.height(), 2);
  // For 3 x 1 at 5, the target centres (x + 0.5) * 3 / 5 are 0.3, 0.9, 1.5, 2.1 and 2.7, which
  // picks source columns 0, 0, 1, 2 and 2; the height is 5 / 3 = 1.67, so 2 rows.
  const std::vector<uint32_t> row = {0xFF000001u, 0xFF000001u, 0x80000002u, 0x00000003u, 0x00000003u};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 5; ++x)
      EXPECT_EQ(out.pixel(x, y), row[static_cast<size_t>(x)]) << x << ", " << y;
  // A size equal to the longer side gives back an identical image.
  EXPECT_EQ(ScaleToFit(source, 3), source);
}

TEST(ImageScale, LargePicturesAverageByAlpha) {
  // Four 2 x 2 blocks reduced to one pixel each.
  Image source(8, 2);
  auto block = [&](int bx, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    source.setPixel(2 * bx, 0, a);
    source.setPixel(2 * bx + 1, 0, b);
    source.setPixel(2 * bx, 1, c);
    source.setPixel(2 * bx + 1, 1, d);
  };
  const uint32_t red = 0xFFFF0000u, blue = 0xFF0000FFu, clearBlue = 0x000000FFu;
  block(0, red, clearBlue, red, clearBlue); // transparent colours do not bleed in
  block(1, red, blue, red, blue);           // opaque colours mix
  block(2, clearBlue, clearBlue, clearBlue, clearBlue);
  block(3, 0x40FF0000u, 0xC00000FFu, 0x40FF0000u, 0xC00000FFu); // weighted by alpha
  const Image out = ScaleToFit(source, 4);
  ASSERT_EQ(out.width(), 4);
  ASSERT_EQ(out.height(), 1);
  EXPECT_EQ(out.pixel(0, 0), 0x80FF0000u); // alpha (255 + 0) / 2 rounded
  EXPECT_EQ(out.pixel(1, 0), 0xFF800080u); // 127.5 rounds up
  EXPECT_EQ(out.pixel(2, 0), 0x00000000u);
  // Red 255 * 64 / 256 = 63.75, blue 255 * 192 / 256 = 191.25; alpha 128.
  EXPECT_EQ(out.pixel(3, 0), 0x80400000u | 0xBFu);
}

TEST(ImageScale, NothingToScale) {
  EXPECT_TRUE(ScaleToFit(Image(), 128).isNull());
  EXPECT_TRUE(ScaleToFit(Image(4, 4), 0).isNull());
}
