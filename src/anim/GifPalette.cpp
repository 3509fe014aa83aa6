#include "anim/GifPalette.h"

#include <cstdint>

namespace kq {

namespace {

constexpr int kCacheBits = 16;

bool Opaque(uint32_t argb) {
  return AlphaOf(argb) >= GifOpaqueAlpha;
}

} // namespace

void TGifPaletteBuilder::Add(const Image &frame) {
  // Runs of one colour go in as one weighted add: sprites are mostly runs.
  const uint32_t *p = frame.data();
  const size_t n = frame.pixelCount();
  size_t i = 0;
  while (i < n) {
    if (!Opaque(p[i])) {
      ++i;
      continue;
    }
    const uint32_t rgb = p[i] & 0xFFFFFF;
    size_t end = i + 1;
    while (end < n && Opaque(p[end]) && (p[end] & 0xFFFFFF) == rgb)
      ++end;
    quantizer_.AddColor(RedOf(rgb), GreenOf(rgb), BlueOf(rgb), static_cast<int64_t>(end - i));
    i = end;
  }
}

TGifPalette TGifPaletteBuilder::Finish() const {
  TGifPalette palette;
  for (const TQuad q : quantizer_.ReadPalette())
    palette.Colours.push_back({static_cast<uint8_t>((q >> 16) & 0xFF), static_cast<uint8_t>((q >> 8) & 0xFF),
                               static_cast<uint8_t>(q & 0xFF)});
  return palette;
}

TGifIndexer::TGifIndexer(const TGifPalette &palette)
    : transparent_(palette.Transparent()), cache_(size_t{1} << kCacheBits) {
  for (const auto &c : palette.Colours)
    colours_.push_back({c[0], c[1], c[2]});
}

uint8_t TGifIndexer::Nearest(uint32_t rgb) {
  const int r = RedOf(rgb), g = GreenOf(rgb), b = BlueOf(rgb);
  int best = 0;
  int bestDistance = INT32_MAX;
  for (size_t i = 0; i < colours_.size(); ++i) {
    const int dr = colours_[i][0] - r, dg = colours_[i][1] - g, db = colours_[i][2] - b;
    const int d = dr * dr + dg * dg + db * db;
    if (d < bestDistance) {
      bestDistance = d;
      best = static_cast<int>(i);
      if (d == 0)
        break;
    }
  }
  if (bestDistance != 0)
    reduced_ = true;
  return static_cast<uint8_t>(best);
}

void TGifIndexer::Index(const Image &frame, std::vector<uint8_t> &out) {
  const size_t n = frame.pixelCount();
  out.resize(n);
  const uint32_t *p = frame.data();
  uint32_t lastKey = 0;
  uint8_t lastIndex = transparent_;
  for (size_t i = 0; i < n; ++i) {
    const uint32_t px = p[i];
    if (!Opaque(px) || colours_.empty()) {
      out[i] = transparent_;
      continue;
    }
    const uint32_t key = (px & 0xFFFFFF) | 0x1000000u;
    if (key != lastKey) {
      TSlot &slot = cache_[(key * 2654435761u) >> (32 - kCacheBits)];
      if (slot.Key != key) {
        slot.Key = key;
        slot.Index = Nearest(px & 0xFFFFFF);
      }
      lastKey = key;
      lastIndex = slot.Index;
    }
    out[i] = lastIndex;
  }
}

} // namespace kq
