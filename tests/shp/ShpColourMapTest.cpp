// The colour table of the SHP export: exact 16-bit matches before the nearest colour,
// the side-colour range, and the alpha threshold.
#include "shp/core/ShpColourMap.h"

#include <gtest/gtest.h>

namespace kq {
namespace {

TTriplePalette Grey(uint8_t level) {
  TTriplePalette palette{};
  palette.fill({level, level, level});
  return palette;
}

TRGBTriple Rgb(uint8_t r, uint8_t g, uint8_t b) {
  return {b, g, r};
}

TEST(ShpColourMap, ExactReductionsWinInTheirRangeAndTheLowestIndexAmongThem) {
  TTriplePalette palette = Grey(0);
  // 200 and 202 reduce to the same word as red 200 (low three bits dropped); the exact
  // pixel colour 0xC800 sits at 40 while 33 is nearer in 8 bits than the rest.
  palette[40] = Rgb(202, 0, 0);
  palette[60] = Rgb(200, 0, 0);
  palette[20] = Rgb(200, 0, 0); // the side range has its own
  palette[5] = Rgb(100, 100, 100);
  const TShpColourMap map(palette);
  const uint16_t red200 = RGBToColor16(200, 0, 0);
  EXPECT_EQ(map.Plain(red200), 40);
  EXPECT_EQ(map.Side(red200), 20);
  EXPECT_EQ(map.Plain(RGBToColor16(100, 100, 100)), 5);
  // Index 0 is never chosen, even when its colour matches exactly.
  palette = Grey(0);
  palette[0] = Rgb(8, 8, 8);
  palette[1] = Rgb(16, 16, 16);
  EXPECT_EQ(TShpColourMap(palette).Plain(RGBToColor16(8, 8, 8)), 1);
}

TEST(ShpColourMap, WithoutAnExactMatchTheNearestColourAndTheLowestIndexOnTies) {
  TTriplePalette palette = Grey(255);
  palette[33] = Rgb(100, 0, 0);
  palette[34] = Rgb(0, 0, 120);
  palette[35] = Rgb(0, 0, 136); // as far from blue 128 as 34
  palette[17] = Rgb(0, 200, 0);
  palette[18] = Rgb(0, 210, 0);
  const TShpColourMap map(palette);
  EXPECT_EQ(map.Plain(RGBToColor16(96, 8, 0)), 33);
  EXPECT_EQ(map.Plain(RGBToColor16(0, 0, 128)), 34);
  EXPECT_EQ(map.Side(RGBToColor16(0, 212, 0)), 18);
  EXPECT_EQ(map.Side(RGBToColor16(0, 180, 0)), 17);
  // Every colour lands in its range.
  for (uint32_t c = 0; c < 0x10000; c += 97) {
    const uint8_t plain = map.Plain(static_cast<uint16_t>(c));
    const uint8_t side = map.Side(static_cast<uint16_t>(c));
    EXPECT_TRUE(plain != 0 && (plain < 16 || plain > 31)) << c;
    EXPECT_TRUE(side >= 16 && side <= 31) << c;
  }
}

TEST(ShpColourMap, AlphaBelow128IsTransparentAndSideMarksPickTheSideRange) {
  TTriplePalette palette = Grey(0);
  palette[50] = Rgb(248, 0, 0);
  palette[25] = Rgb(248, 0, 0);
  const TShpColourMap map(palette);
  const uint16_t red = RGBToColor16(248, 0, 0);
  const uint16_t colours[5] = {red, red, red, red, red};
  const uint8_t alpha[5] = {127, 128, 255, 255, 0};
  const uint8_t side[5] = {1, 0, 0, 255, 255};
  uint8_t out[5] = {9, 9, 9, 9, 9};
  map.MapPixels(colours, alpha, side, 5, out);
  EXPECT_EQ(std::vector<uint8_t>(out, out + 5), (std::vector<uint8_t>{0, 50, 50, 25, 0}));
  map.MapPixels(colours, alpha, nullptr, 5, out);
  EXPECT_EQ(std::vector<uint8_t>(out, out + 5), (std::vector<uint8_t>{0, 50, 50, 50, 0}));
}

} // namespace
} // namespace kq
