#pragma once

#include "colour/Palette16.h"

namespace kq {

// Hue (a full turn is 1), saturation and lightness, each 0..1, in single precision:
// colour matching breaks ties by lightness and must agree to the last bit.
struct THSL {
  float Hue = 0;
  float Saturation = 0;
  float Lightness = 0;
};

THSL QuadToHSL(TQuad quad);
float HueToRGB(float p, float q, float hue);
TRGBTriple HSLToTriple(const THSL &hsl);
TRGBTriple HSLToRGB(float hue, float saturation, float lightness);
// Lightness 0..255 of a packed quad (red in bits 16-23).
int LightnessOf(TQuad quad);
// The same for the three channels, without packing.
int LightnessOfRGB(uint8_t red, uint8_t green, uint8_t blue);

} // namespace kq
