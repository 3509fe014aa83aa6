/*
 * Converts between packed quads and hue, saturation and lightness in single precision. HSLToTriple
 * evaluates HueToRGB once per channel, at the hue plus one third, the hue itself and the hue minus
 * one third. The lightness helpers repeat only the lightness step of QuadToHSL.
 */
#include "colour/HSLUnit.h"

#include <algorithm>
#include <cmath>

namespace kq {

THSL QuadToHSL(TQuad quad) {
  const float r = static_cast<float>((quad >> 16) & 0xFF) / 255.0f;
  const float g = static_cast<float>((quad >> 8) & 0xFF) / 255.0f;
  const float b = static_cast<float>(quad & 0xFF) / 255.0f;
  const float mx = std::max({r, g, b});
  const float mn = std::min({r, g, b});
  const float d = mx - mn;
  THSL hsl;
  hsl.Lightness = (mx + mn) / 2.0f;
  // A grey has no hue or saturation, so both stay 0.
  if (d == 0.0f)
    return hsl;
  hsl.Saturation = hsl.Lightness < 0.5f ? d / (mx + mn) : d / (2.0f - mx - mn);
  // Each channel's distance from the maximum, in sixths of a turn and offset by half. For pure
  // green, dr and db are both 2/3, so the hue below is exactly 1/3.
  const float dr = ((mx - r) / 6.0f + d / 2.0f) / d;
  const float dg = ((mx - g) / 6.0f + d / 2.0f) / d;
  const float db = ((mx - b) / 6.0f + d / 2.0f) / d;
  if (r == mx)
    hsl.Hue = db - dg;
  else if (g == mx)
    hsl.Hue = 1.0f / 3.0f + dr - db;
  else
    hsl.Hue = 2.0f / 3.0f + dg - dr;
  if (hsl.Hue < 0.0f)
    hsl.Hue += 1.0f;
  if (hsl.Hue > 1.0f)
    hsl.Hue -= 1.0f;
  return hsl;
}

float HueToRGB(float p, float q, float h) {
  // h is wrapped once into 0..1 because the callers pass the hue plus or minus one third.
  if (h < 0.0f)
    h += 1.0f;
  if (h > 1.0f)
    h -= 1.0f;
  // The turn has four pieces: a rising ramp below 1/6, q up to 1/2, a falling ramp up to 2/3, and
  // p after that.
  if (6.0f * h < 1.0f)
    return p + (q - p) * 6.0f * h;
  if (2.0f * h < 1.0f)
    return q;
  if (3.0f * h < 2.0f)
    return p + (q - p) * (2.0f / 3.0f - h) * 6.0f;
  return p;
}

namespace {
uint8_t RoundByte(float v) {
  return static_cast<uint8_t>(std::nearbyint(std::clamp(v, 0.0f, 255.0f)));
}
} // namespace

TRGBTriple HSLToTriple(const THSL &hsl) {
  if (hsl.Saturation == 0.0f) {
    const uint8_t v = RoundByte(hsl.Lightness * 255.0f);
    return {v, v, v};
  }
  const float l = hsl.Lightness;
  const float s = hsl.Saturation;
  // q and p are the top and bottom of the channel range. For l 0.5 and s 1, q is 1 and p is 0,
  // which gives the full-intensity hues.
  const float q = l < 0.5f ? l * (1.0f + s) : (l + s) - l * s;
  const float p = 2.0f * l - q;
  TRGBTriple t;
  t.Red = RoundByte(255.0f * HueToRGB(p, q, hsl.Hue + 1.0f / 3.0f));
  t.Green = RoundByte(255.0f * HueToRGB(p, q, hsl.Hue));
  t.Blue = RoundByte(255.0f * HueToRGB(p, q, hsl.Hue - 1.0f / 3.0f));
  return t;
}

TRGBTriple HSLToRGB(float hue, float saturation, float lightness) {
  return HSLToTriple({hue, saturation, lightness});
}

int LightnessOfRGB(uint8_t red, uint8_t green, uint8_t blue) {
  // Only max and min matter for lightness; the division happens in single precision
  // on the channel fractions exactly as the full conversion does it.
  const float mx = static_cast<float>(std::max({red, green, blue})) / 255.0f;
  const float mn = static_cast<float>(std::min({red, green, blue})) / 255.0f;
  const float l = (mx + mn) / 2.0f;
  // float x 255 is exact in double; the rounding is to nearest, halves to even.
  return static_cast<int>(std::nearbyint(static_cast<double>(l) * 255.0));
}

int LightnessOf(TQuad quad) {
  return LightnessOfRGB(static_cast<uint8_t>((quad >> 16) & 0xFF), static_cast<uint8_t>((quad >> 8) & 0xFF),
                        static_cast<uint8_t>(quad & 0xFF));
}

} // namespace kq
