#include "raster/Blend.h"

#include <gtest/gtest.h>

using namespace kq;

TEST(Blend, PictureDrawnAtAnyCornerIsCutToTheTarget) {
  // A 3 x 2 picture whose pixel (x, y) is opaque with red 10 x + y + 1, placed so that it
  // sticks out of a 4 x 3 target on each side in turn, and once far away.
  struct Case {
    int left, top;
  };
  for (const Case c : {Case{0, 0}, Case{-2, 0}, Case{2, 2}, Case{-1, -1}, Case{3, -1}, Case{9, 9}, Case{-9, 0}}) {
    Image picture(3, 2);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x)
        picture.setPixel(x, y, MakeARGB(255, static_cast<uint8_t>(10 * x + y + 1), 0, 0));
    const uint32_t back = MakeARGB(255, 0, 0, 7);
    Image target(4, 3, back);
    DrawPictureAt(target, picture, c.left, c.top);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 4; ++x) {
        const int px = x - c.left;
        const int py = y - c.top;
        const bool inside = px >= 0 && px < 3 && py >= 0 && py < 2;
        ASSERT_EQ(target.pixel(x, y), inside ? picture.pixel(px, py) : back)
            << "at " << c.left << "," << c.top << ": " << x << "," << y;
      }
  }
}

TEST(Blend, FlatteningMakesEveryPixelOpaqueOverTheBackground) {
  Image image(3, 1);
  image.setPixel(0, 0, MakeARGB(0, 9, 9, 9));
  image.setPixel(1, 0, MakeARGB(255, 1, 2, 3));
  image.setPixel(2, 0, MakeARGB(128, 255, 0, 0));
  FlattenOnto(image, 0x0000FF);
  EXPECT_EQ(image.pixel(0, 0), MakeARGB(255, 0, 0, 255));
  EXPECT_EQ(image.pixel(1, 0), MakeARGB(255, 1, 2, 3));
  EXPECT_EQ(image.pixel(2, 0), BlendOver(MakeARGB(255, 0, 0, 255), MakeARGB(128, 255, 0, 0)));
}
