#pragma once

#include <array>
#include <cstdint>
#include <filesystem>

namespace kq {

// The platform colour: red in the low byte, green in the second, blue in the third.
using TColor = uint32_t;
// Packed quad: blue in the low byte, green, red, and alpha (or 0) on top.
using TQuad = uint32_t;

// Three-byte pixel in memory order blue, green, red.
struct TRGBTriple {
  uint8_t Blue = 0;
  uint8_t Green = 0;
  uint8_t Red = 0;
  friend bool operator==(const TRGBTriple &, const TRGBTriple &) = default;
};
static_assert(sizeof(TRGBTriple) == 3);

using TPalette16 = std::array<uint16_t, 256>;
using TTriplePalette = std::array<TRGBTriple, 256>;
using TQuadPalette = std::array<TQuad, 256>;

// Widening is a plain shift (full red reads 248, full green 252); narrowing truncates.
constexpr uint8_t Red16(uint16_t w) {
  return static_cast<uint8_t>((w >> 11) << 3);
}
constexpr uint8_t Green16(uint16_t w) {
  return static_cast<uint8_t>(((w >> 5) & 63) << 2);
}
constexpr uint8_t Blue16(uint16_t w) {
  return static_cast<uint8_t>((w & 31) << 3);
}

constexpr TRGBTriple Color16ToTriple(uint16_t w) {
  return {Blue16(w), Green16(w), Red16(w)};
}
constexpr TColor Color16ToColor(uint16_t w) {
  return static_cast<TColor>(Red16(w)) | (static_cast<TColor>(Green16(w)) << 8) |
         (static_cast<TColor>(Blue16(w)) << 16);
}
constexpr void SplitColor16(uint16_t w, uint8_t &red, uint8_t &green, uint8_t &blue) {
  red = Red16(w);
  green = Green16(w);
  blue = Blue16(w);
}
constexpr uint16_t RGBToColor16(uint8_t red, uint8_t green, uint8_t blue) {
  return static_cast<uint16_t>(((red >> 3) << 11) | ((green >> 2) << 5) | (blue >> 3));
}
constexpr uint16_t ColorToColor16(TColor c) {
  return RGBToColor16(static_cast<uint8_t>(c & 0xFF), static_cast<uint8_t>((c >> 8) & 0xFF),
                      static_cast<uint8_t>((c >> 16) & 0xFF));
}
constexpr uint16_t QuadToColor16(TQuad q) {
  return RGBToColor16(static_cast<uint8_t>((q >> 16) & 0xFF), static_cast<uint8_t>((q >> 8) & 0xFF),
                      static_cast<uint8_t>(q & 0xFF));
}

// Clamp to 0..255, then round to nearest with halves to even.
uint8_t ClampByte(double v);
// Divide each channel by alpha / 255 (alpha 1..255), clamped and rounded.
void Unpremultiply(uint8_t &red, uint8_t &green, uint8_t &blue, uint8_t alpha);

// A missing or short .p16 file leaves the entries it does not supply black.
TPalette16 ReadPalette16(const std::filesystem::path &path);
void WritePalette16(const std::filesystem::path &path, const TPalette16 &palette);
TTriplePalette LoadPalette16(const std::filesystem::path &path);
void SavePalette16(const std::filesystem::path &path, const TTriplePalette &palette);
// The 512 bytes of palette's .p16 file, for writing it together with other files.
std::array<uint8_t, 512> Palette16FileBytes(const TTriplePalette &palette);

} // namespace kq
