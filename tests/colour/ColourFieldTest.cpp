/*
 * Tests how points of the hue and saturation field and the lightness bar become colours.
 * FieldColourAt takes hue from x over the width and saturation from the rows, at lightness 0.5,
 * through QuantiseHSL; RenderField and RenderLightnessBar must paint exactly these colours, each
 * on the RGB565 grid. Also checks the grey variant of the field, where the lightness marker sits,
 * and the colours of the side and depth views.
 */
#include "colour/ColourField.h"
#include "colour/ViewColours.h"

#include <gtest/gtest.h>

using namespace kq;

namespace {

// True only when a trip to a 16-bit word and back changes nothing, that is, when the colour
// already lies on the RGB565 grid.
bool Is565(TColor c) {
  return Color16ToColor(ColorToColor16(c)) == c;
}

// Rebuilds a TColor from an image pixel's channels, dropping its alpha so it can be compared with
// FieldColourAt.
TColor PixelColour(const Image &image, int x, int y) {
  const uint32_t p = image.pixel(x, y);
  return MakeColor(RedOf(p), GreenOf(p), BlueOf(p));
}

} // namespace

TEST(ColourField, TopRowIsAlmostFullySaturatedAndTheBottomRowGrey) {
  EXPECT_FLOAT_EQ(ColorToHSL(FieldColourAt(0, 0, 128, 128)).Saturation, 1.0f); // red at hue 0
  // Saturation (128 - 1 - y) / 128: 127/128 on top, 0 at the bottom.
  for (int x : {0, 17, 64, 127}) {
    const TColor bottom = FieldColourAt(x, 127, 128, 128);
    EXPECT_EQ(RedOfColor(bottom), GreenOfColor(bottom));
    EXPECT_EQ(GreenOfColor(bottom), BlueOfColor(bottom));
  }
  EXPECT_EQ(FieldColourAt(0, 0, 128, 128), QuantiseHSL(0.0f, 127.0f / 128.0f, 0.5f));
  // x = 32 of a width of 128 gives hue 32 / 128 = 0.25.
  EXPECT_EQ(FieldColourAt(32, 0, 128, 128), QuantiseHSL(0.25f, 127.0f / 128.0f, 0.5f));
  // Points outside the field are taken as they are.
  EXPECT_EQ(FieldColourAt(-3, 130, 128, 128), QuantiseHSL(-3.0f / 128, -3.0f / 128, 0.5f));
}

TEST(ColourField, EveryColourOfTheFieldAndTheBarsFitsRgb565) {
  const Image field = RenderField(128, 128, false);
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) {
      ASSERT_TRUE(Is565(PixelColour(field, x, y))) << x << "," << y;
      ASSERT_EQ(PixelColour(field, x, y), FieldColourAt(x, y, 128, 128));
      ASSERT_EQ(AlphaOf(field.pixel(x, y)), 255);
    }
  for (TColor c : {TColor{0xFFFFFF}, TColor{0x000000}, FieldColourAt(50, 20, 128, 128), TColor{0x3366CC}}) {
    const Image bar = RenderLightnessBar(17, 128, c);
    // Row 127 is the bar's bottom row.
    EXPECT_EQ(PixelColour(bar, 8, 127), 0u);                   // black at the bottom
    EXPECT_EQ(PixelColour(bar, 0, 0), Color16ToColor(0xFFFF)); // white as RGB565 holds it on top
    for (int y = 0; y < 128; ++y)
      ASSERT_TRUE(Is565(PixelColour(bar, 16, y)));
  }
}

TEST(ColourField, LightnessOneGivesWhiteAndZeroBlackWhateverTheHue) {
  for (int x = 0; x < 128; x += 9)
    for (int y = 0; y < 128; y += 13) {
      const THSL hsl = ColorToHSL(FieldColourAt(x, y, 128, 128));
      // BarLightness gives 1 at the bar's top row and 0 at its bottom row, so the hue and
      // saturation of the field point make no difference.
      EXPECT_EQ(QuantiseHSL(hsl.Hue, hsl.Saturation, BarLightness(0, 128)), Color16ToColor(0xFFFF));
      EXPECT_EQ(QuantiseHSL(hsl.Hue, hsl.Saturation, BarLightness(127, 128)), 0u);
    }
}

TEST(ColourField, GreyFieldAndMarkerPlaces) {
  const Image grey = RenderField(16, 8, true);
  const TColor c = FieldColourAt(3, 1, 16, 8);
  // The grey field shows the truncated mean of the colour's three channels.
  const auto g = static_cast<uint8_t>((RedOfColor(c) + GreenOfColor(c) + BlueOfColor(c)) / 3);
  EXPECT_EQ(PixelColour(grey, 3, 1), GreyColor(g));
  // The marker's top: bar top + height - 4 - round(height x lightness).
  EXPECT_EQ(LightnessMarkerTop(4, 128, 1.0f), 4 - 4);
  EXPECT_EQ(LightnessMarkerTop(4, 128, 0.0f), 4 + 124);
  EXPECT_EQ(LightnessMarkerTop(0, 10, 0.25f), 10 - 4 - 2); // 2.5 rounds to even
}

TEST(ViewColours, SideViewOfWhiteIsGrey187OrGreen255AndDepthGoesThrough565) {
  EXPECT_EQ(SideViewUnmarkedColor(0xFFFF), GreyColor(187));
  EXPECT_EQ(SideViewMarkedColor(0xFFFF), MakeColor(0, 255, 0));
  EXPECT_EQ(SideViewMarkedColor(0x0000), MakeColor(0, 100, 0));
  EXPECT_EQ(ZBufferViewColor(200), GreyColor(200));
  // Depth 203 is cut to the RGB565 grid, 203 & 0xF8 = 200 for red and blue and 203 & 0xFC = 200
  // for green, so it shows as 200 in every channel.
  EXPECT_EQ(ZBufferViewColor(203), MakeColor(200, 200, 200));
  EXPECT_EQ(ColorToARGB(MakeColor(1, 2, 3), 4), MakeARGB(4, 1, 2, 3));
}
