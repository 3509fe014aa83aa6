#pragma once

// The colours of the side-colour and z-buffer views, per pixel. The whole-frame renders
// and the drawing tools (which change one shown pixel without a render) share them, so
// a drawn pixel looks as the next render will show it.
#include "colour/Palette16.h"

#include <algorithm>
#include <cstdint>

namespace kq {

// A TColor from its three channels.
constexpr TColor MakeColor(uint8_t red, uint8_t green, uint8_t blue) {
  return static_cast<TColor>(red) | (static_cast<TColor>(green) << 8) | (static_cast<TColor>(blue) << 16);
}
// The grey (v, v, v).
constexpr TColor GreyColor(uint8_t v) {
  return MakeColor(v, v, v);
}
constexpr uint8_t RedOfColor(TColor c) {
  return static_cast<uint8_t>(c & 0xFF);
}
constexpr uint8_t GreenOfColor(TColor c) {
  return static_cast<uint8_t>((c >> 8) & 0xFF);
}
constexpr uint8_t BlueOfColor(TColor c) {
  return static_cast<uint8_t>((c >> 16) & 0xFF);
}
// A TColor as a straight-alpha 0xAARRGGBB pixel.
constexpr uint32_t ColorToARGB(TColor c, uint8_t alpha) {
  return (static_cast<uint32_t>(alpha) << 24) | (static_cast<uint32_t>(RedOfColor(c)) << 16) |
         (static_cast<uint32_t>(GreenOfColor(c)) << 8) | BlueOfColor(c);
}

// The side-colour view of a composite colour word: a marked pixel is green, brighter
// for brighter colours; an unmarked one a darkened grey.
constexpr TColor SideViewMarkedColor(uint16_t w) {
  const unsigned sum = unsigned{Red16(w)} + Green16(w) + Blue16(w);
  return MakeColor(0, static_cast<uint8_t>(std::min(sum / 3 + 100, 255u)), 0);
}
constexpr TColor SideViewUnmarkedColor(uint16_t w) {
  const unsigned sum = unsigned{Red16(w)} + Green16(w) + Blue16(w);
  return GreyColor(static_cast<uint8_t>(sum / 4));
}

// The z-buffer view of a depth: the grey (z, z, z) as RGB565 holds it, like every
// colour of the document.
constexpr TColor ZBufferViewColor(uint8_t z) {
  return Color16ToColor(RGBToColor16(z, z, z));
}

} // namespace kq
