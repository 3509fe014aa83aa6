/*
 * Turns hue, saturation and lightness into the colours the pickers show, each passed through
 * RGB565 and widened back, and paints the hue and saturation field and the lightness bar as opaque
 * 0xAARRGGBB images. The bar keeps one colour's hue and saturation and changes only lightness, row
 * by row.
 */
#include "colour/ColourField.h"

#include "colour/RGBHelper.h"
#include "colour/ViewColours.h"

#include <algorithm>
#include <cmath>

namespace kq {

TColor QuantiseHSL(float hue, float saturation, float lightness) {
  const TRGBTriple t = HSLToRGB(hue, saturation, lightness);
  // Narrowing truncates each channel and widening shifts back, so red 255 comes out as 248.
  return Color16ToColor(RGBToColor16(t.Red, t.Green, t.Blue));
}

THSL ColorToHSL(TColor colour) {
  return QuadToHSL(MakeQuad(RedOfColor(colour), GreenOfColor(colour), BlueOfColor(colour), 0));
}

TColor FieldColourAt(int x, int y, int width, int height) {
  // Saturation is 0 in the bottom row and (height - 1) / height in the top one, so it never quite
  // reaches 1.
  return QuantiseHSL(static_cast<float>(x) / static_cast<float>(width),
                     static_cast<float>(height - 1 - y) / static_cast<float>(height), 0.5f);
}

Image RenderField(int width, int height, bool grey) {
  Image field(width, height);
  for (int y = 0; y < height; ++y) {
    uint32_t *row = field.row(y);
    for (int x = 0; x < width; ++x) {
      TColor c = FieldColourAt(x, y, width, height);
      if (grey)
        c = GreyColor(static_cast<uint8_t>((RedOfColor(c) + GreenOfColor(c) + BlueOfColor(c)) / 3));
      row[x] = ColorToARGB(c, 255);
    }
  }
  return field;
}

Image RenderLightnessBar(int width, int height, TColor colour) {
  Image bar(width, height);
  const THSL hsl = ColorToHSL(colour);
  for (int y = 0; y < height; ++y)
    std::fill_n(bar.row(y), width,
                ColorToARGB(QuantiseHSL(hsl.Hue, hsl.Saturation, BarLightness(y, height)), 255));
  return bar;
}

float BarLightness(int y, int height) {
  // A bar of one row, or none, has no span to divide by; its row gets lightness 0.
  if (height <= 1)
    return 0.0f;
  return static_cast<float>(height - 1 - y) / static_cast<float>(height - 1);
}

int LightnessMarkerTop(int barTop, int barHeight, float lightness) {
  return barTop + barHeight - 4 - static_cast<int>(std::nearbyint(static_cast<float>(barHeight) * lightness));
}

} // namespace kq
