#include "shp/core/ShpColourMap.h"

#include <algorithm>
#include <limits>

namespace kq {

namespace {

constexpr size_t kColours = 0x10000;

bool IsSideIndex(size_t i) {
  return i >= ShpSideFirst && i <= ShpSideLast;
}

// For one of the two index ranges: every colour's index, exact reductions first.
void FillRange(const TTriplePalette &palette, bool side, std::vector<uint8_t> &out) {
  // The candidates' channels, one array per channel so that the distance loop below
  // runs over plain arrays.
  std::array<int32_t, 256> red{}, green{}, blue{};
  std::array<uint8_t, 256> index{};
  size_t count = 0;
  std::vector<int32_t> exact(kColours, -1);
  for (size_t i = 255; i >= 1; --i) {
    if (IsSideIndex(i) != side)
      continue;
    const TRGBTriple &c = palette[i];
    exact[RGBToColor16(c.Red, c.Green, c.Blue)] = static_cast<int32_t>(i); // the lowest comes last
  }
  for (size_t i = 1; i < 256; ++i) {
    if (IsSideIndex(i) != side)
      continue;
    red[count] = palette[i].Red;
    green[count] = palette[i].Green;
    blue[count] = palette[i].Blue;
    index[count] = static_cast<uint8_t>(i);
    ++count;
  }
  // Distances are sums of three channel terms; the red and green ones are shared by
  // the 32 blues of a red and green pair.
  std::array<int32_t, 256> redGreen{};
  std::array<int32_t, 256> distance{};
  for (uint32_t rg = 0; rg < 2048; ++rg) {
    const int32_t r = static_cast<int32_t>((rg >> 6) << 3);
    const int32_t g = static_cast<int32_t>((rg & 63) << 2);
    for (size_t k = 0; k < count; ++k)
      redGreen[k] = (red[k] - r) * (red[k] - r) + (green[k] - g) * (green[k] - g);
    for (uint32_t b5 = 0; b5 < 32; ++b5) {
      const size_t colour = (rg << 5) | b5;
      if (exact[colour] >= 0) {
        out[colour] = static_cast<uint8_t>(exact[colour]);
        continue;
      }
      const int32_t b = static_cast<int32_t>(b5 << 3);
      int32_t best = std::numeric_limits<int32_t>::max();
      for (size_t k = 0; k < count; ++k) {
        distance[k] = redGreen[k] + (blue[k] - b) * (blue[k] - b);
        best = std::min(best, distance[k]);
      }
      // The candidates run in index order: the first at the smallest distance is the lowest.
      const size_t k =
          static_cast<size_t>(std::find(distance.begin(), distance.begin() + count, best) - distance.begin());
      out[colour] = index[k];
    }
  }
}

} // namespace

TShpColourMap::TShpColourMap(const TTriplePalette &palette) : table_(kColours) {
  std::vector<uint8_t> plain(kColours);
  std::vector<uint8_t> side(kColours);
  FillRange(palette, false, plain);
  FillRange(palette, true, side);
  for (size_t c = 0; c < kColours; ++c)
    table_[c] = {plain[c], side[c]};
}

void TShpColourMap::MapPixels(const uint16_t *colours, const uint8_t *alpha, const uint8_t *side, size_t n,
                              uint8_t *out) const {
  const TEntry *table = table_.data();
  if (side == nullptr) {
    for (size_t i = 0; i < n; ++i)
      out[i] = alpha[i] >= ShpOpaqueAlpha ? table[colours[i]].Plain : 0;
    return;
  }
  for (size_t i = 0; i < n; ++i) {
    const TEntry &entry = table[colours[i]];
    out[i] = alpha[i] < ShpOpaqueAlpha ? 0 : side[i] != 0 ? entry.Side : entry.Plain;
  }
}

} // namespace kq
