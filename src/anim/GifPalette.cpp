/*
 * Builds a GIF palette from the frames and maps pixels onto it. Pixels whose alpha is below
 * GifOpaqueAlpha count as transparent in both steps. The builder feeds each frame's opaque
 * colours, weighted by run length, into a quantizer, and Finish reads the palette back. The
 * indexer turns every opaque pixel into the index of its nearest palette colour and every other
 * pixel into the transparent index. It caches each colour's answer in an open-addressed table with
 * linear probing and records whether any colour lacked an exact match.
 */
#include "anim/GifPalette.h"

#include <algorithm>
#include <cstdint>

namespace kq {

namespace {

constexpr size_t kFirstTableSize = size_t{1} << 12;
constexpr size_t kLargestTableSize = size_t{1} << 18; // 2 MB

// The high half of a 64-bit multiplicative hash: every bit of the colour moves the slot,
// not only its low (blue) bits.
size_t SlotOf(uint32_t key, size_t mask) {
  return static_cast<size_t>((uint64_t{key} * 0x9E3779B97F4A7C15ull) >> 32) & mask;
}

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
    // A row of five red pixels, then a transparent one, then one red pixel becomes two adds: red
    // with weight 5 and red with weight 1.
    size_t end = i + 1;
    while (end < n && Opaque(p[end]) && (p[end] & 0xFFFFFF) == rgb)
      ++end;
    quantizer_.AddColor(RedOf(rgb), GreenOf(rgb), BlueOf(rgb), static_cast<int64_t>(end - i));
    i = end;
  }
}

TGifPalette TGifPaletteBuilder::Finish() const {
  TGifPalette palette;
  // Bits 16–23, 8–15 and 0–7 of each entry become the three channels in that order.
  for (const TQuad q : quantizer_.ReadPalette())
    palette.Colours.push_back({static_cast<uint8_t>((q >> 16) & 0xFF), static_cast<uint8_t>((q >> 8) & 0xFF),
                               static_cast<uint8_t>(q & 0xFF)});
  return palette;
}

TGifIndexer::TGifIndexer(const TGifPalette &palette)
    : transparent_(palette.Transparent()), table_(kFirstTableSize) {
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
    // The strict less-than sends ties to the lower index. With black and white in the palette,
    // (100, 100, 100) is 30000 from black and 72075 from white, so it maps to black and marks the
    // colours reduced.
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

void TGifIndexer::Grow() {
  // At the largest size the table is emptied rather than grown. Cached answers are dropped and are
  // found again by Nearest when asked.
  if (table_.size() >= kLargestTableSize) {
    std::fill(table_.begin(), table_.end(), TSlot{});
    used_ = 0;
    return;
  }
  std::vector<TSlot> old(table_.size() * 2);
  old.swap(table_);
  const size_t mask = table_.size() - 1;
  for (const TSlot &slot : old)
    if (slot.Key != 0) {
      size_t i = SlotOf(slot.Key, mask);
      while (table_[i].Key != 0)
        i = (i + 1) & mask;
      table_[i] = slot;
    }
}

uint8_t TGifIndexer::Lookup(uint32_t rgb) {
  // Setting a bit above the 24 colour bits keeps every key nonzero, so black can never look like
  // the empty slot, which is marked by Key 0.
  const uint32_t key = rgb | 0x1000000u;
  size_t mask = table_.size() - 1;
  size_t i = SlotOf(key, mask);
  while (table_[i].Key != 0) {
    if (table_[i].Key == key)
      return table_[i].Index;
    i = (i + 1) & mask;
  }
  // At most half full, so that probes stay short.
  if (2 * (used_ + 1) > table_.size()) {
    Grow();
    mask = table_.size() - 1;
    i = SlotOf(key, mask);
    while (table_[i].Key != 0)
      i = (i + 1) & mask;
  }
  // i is now an empty slot, which may have been found again after Grow changed the mask.
  const uint8_t index = Nearest(rgb);
  table_[i] = {key, index};
  ++used_;
  return index;
}

void TGifIndexer::Index(const Image &frame, std::vector<uint8_t> &out) {
  const size_t n = frame.pixelCount();
  out.resize(n);
  const uint32_t *p = frame.data();
  // A masked colour has only 24 bits, so this start value can never match, and the first opaque
  // pixel always does a lookup.
  uint32_t last = 0xFFFFFFFFu; // no colour
  uint8_t lastIndex = transparent_;
  for (size_t i = 0; i < n; ++i) {
    const uint32_t px = p[i];
    if (!Opaque(px) || colours_.empty()) {
      out[i] = transparent_;
      continue;
    }
    const uint32_t rgb = px & 0xFFFFFF;
    // Only a change of colour costs a lookup, so a run of one colour reuses the last index.
    if (rgb != last) {
      last = rgb;
      lastIndex = Lookup(rgb);
    }
    out[i] = lastIndex;
  }
}

} // namespace kq
