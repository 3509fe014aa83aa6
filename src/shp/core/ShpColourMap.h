#pragma once

// From the sprite's colours to the palette indices of an SHP file.
#include "colour/Palette16.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kq {

// A pixel whose alpha is below this is transparent in an SHP file (index 0).
inline constexpr uint8_t ShpOpaqueAlpha = 128;
// The indices every game draws in the owner's colour (the reader marks them so).
inline constexpr uint8_t ShpSideFirst = 16;
inline constexpr uint8_t ShpSideLast = 31;

// The index of every RGB565 colour in one game palette, worked out once for the
// palette so that a frame maps at memory speed. Side-colour pixels take an index of
// 16..31, all other opaque pixels one of 1..15 and 32..255. Within the allowed range
// the lowest index whose colour reduces to exactly the pixel's RGB565 word wins (so
// a sprite imported from an SHP file maps back to its own indices); failing that the
// nearest colour (smallest squared distance of the 8-bit channels, the pixel's widened
// by shifting; ties to the lowest index).
class TShpColourMap {
public:
  explicit TShpColourMap(const TTriplePalette &palette);

  uint8_t Plain(uint16_t colour) const { return table_[colour].Plain; }
  uint8_t Side(uint16_t colour) const { return table_[colour].Side; }

  // n pixels into indices. side may be null (no side-colour marks); a non-zero mark
  // on an opaque pixel picks the side range.
  void MapPixels(const uint16_t *colours, const uint8_t *alpha, const uint8_t *side, size_t n,
                 uint8_t *out) const;

private:
  struct TEntry {
    uint8_t Plain;
    uint8_t Side;
  };
  std::vector<TEntry> table_;
};

} // namespace kq
