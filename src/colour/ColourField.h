#pragma once

// The colour pickers' pictures and picks: the hue and saturation field, the lightness
// bars and the lightness a bar position stands for. Every colour they give is
// quantised: what RGB565 can hold of it, widened back to 8 bits per channel, so that a
// picked colour is exactly what a layer can store.
#include "colour/HSLUnit.h"
#include "colour/Palette16.h"
#include "raster/Image.h"

namespace kq {

TColor QuantiseHSL(float hue, float saturation, float lightness);
inline TColor QuantiseHSL(const THSL &hsl) {
  return QuantiseHSL(hsl.Hue, hsl.Saturation, hsl.Lightness);
}
// Hue, saturation and lightness of a TColor.
THSL ColorToHSL(TColor colour);

// The field colour at (x, y) of a field of width x height: hue x / width, saturation
// (height - 1 - y) / height, lightness 0.5. Points outside the field are taken as they
// are.
TColor FieldColourAt(int x, int y, int width, int height);
// The whole field; grey replaces each colour by (red + green + blue) div 3. Opaque.
Image RenderField(int width, int height, bool grey);

// The lightness bar of a colour's hue and saturation: black in the bottom row, white
// in the top one. Opaque.
Image RenderLightnessBar(int width, int height, TColor colour);
// The lightness of bar row y: (height - 1 - y) / (height - 1).
float BarLightness(int y, int height);
// Where a slot's marker goes: its top row for a bar at barTop of barHeight rows.
int LightnessMarkerTop(int barTop, int barHeight, float lightness);

} // namespace kq
