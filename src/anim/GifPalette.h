#pragma once

// The one palette of an animated GIF: at most 255 colours made by the octree quantizer
// over the opaque pixels of every frame, plus one transparent index after them. A pixel
// whose alpha is below 128 is transparent, any other opaque.
#include "colour/ColorQuantizationLibrary.h"
#include "raster/Image.h"

#include <array>
#include <cstdint>
#include <vector>

namespace kq {

inline constexpr uint8_t GifOpaqueAlpha = 128;
inline constexpr int GifMaxColours = 255;

struct TGifPalette {
  std::vector<std::array<uint8_t, 3>> Colours; // red, green, blue; at most 255
  // The index of transparent pixels: the one after the colours.
  uint8_t Transparent() const { return static_cast<uint8_t>(Colours.size()); }
};

// Collects the colours of the frames, one frame after the other.
class TGifPaletteBuilder {
public:
  void Add(const Image &frame);
  // Every colour exactly when the frames hold at most 255, else the quantizer's.
  TGifPalette Finish() const;

private:
  TColorQuantizer quantizer_{GifMaxColours, TColorQuantizer::MaxDepth};
};

// Turns frames into palette indices: transparent pixels into the transparent index,
// every other into the palette entry nearest its colour (the lowest index on a tie), so
// a colour the palette holds maps to itself.
class TGifIndexer {
public:
  explicit TGifIndexer(const TGifPalette &palette);

  // out gets one index per pixel of frame, rows top first.
  void Index(const Image &frame, std::vector<uint8_t> &out);
  // Whether some colour indexed so far is not in the palette exactly.
  bool Reduced() const { return reduced_; }

private:
  uint8_t Nearest(uint32_t rgb);
  uint8_t Lookup(uint32_t rgb);
  void Grow();

  struct TSlot {
    uint32_t Key = 0; // the colour with bit 24 set; 0 for an empty slot
    uint8_t Index = 0;
  };
  std::vector<std::array<int, 3>> colours_;
  uint8_t transparent_;
  // Every colour met so far with its index (open addressing), so each distinct colour
  // is searched for once however many pixels carry it. Bounded: when it is full at
  // its largest it starts again empty.
  std::vector<TSlot> table_;
  size_t used_ = 0;
  bool reduced_ = false;
};

} // namespace kq
