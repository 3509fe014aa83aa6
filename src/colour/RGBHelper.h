/*
 * Packs and unpacks quads (blue in the low byte, red in bits 16-23, alpha on top) and the
 * blue-first three-byte triples.
 */
#pragma once

#include "colour/Palette16.h"

#include <cstdint>

namespace kq {

constexpr TQuad MakeQuad(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) {
  return static_cast<TQuad>(blue) | (static_cast<TQuad>(green) << 8) | (static_cast<TQuad>(red) << 16) |
         (static_cast<TQuad>(alpha) << 24);
}
constexpr TQuad SetQuadAlpha(uint8_t alpha, TQuad quad) {
  return (quad & 0x00FFFFFFu) | (static_cast<TQuad>(alpha) << 24);
}
constexpr TQuad QuadNoAlpha(TQuad quad) {
  return quad & 0x00FFFFFFu;
}
constexpr TRGBTriple MakeTriple(uint8_t red, uint8_t green, uint8_t blue) {
  return {blue, green, red};
}
// A TColor keeps red in its low byte, so the bytes land in reverse order in the blue-first triple.
constexpr TRGBTriple ColorToTriple(TColor c) {
  return {static_cast<uint8_t>((c >> 16) & 0xFF), static_cast<uint8_t>((c >> 8) & 0xFF),
          static_cast<uint8_t>(c & 0xFF)};
}
constexpr TRGBTriple QuadToTriple(TQuad q) {
  return {static_cast<uint8_t>(q & 0xFF), static_cast<uint8_t>((q >> 8) & 0xFF),
          static_cast<uint8_t>((q >> 16) & 0xFF)};
}
constexpr TQuad TripleToQuad(TRGBTriple t) {
  return MakeQuad(t.Red, t.Green, t.Blue, 0);
}

} // namespace kq
