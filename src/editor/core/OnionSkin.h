#pragma once

// The onion skin: the composites of the frames before and after the current one, faded
// to 30 % and tinted - the previous one red, the next one blue - laid over the canvas
// background and under the current frame's layers. It is a view only: the canvas paints
// it in place of its background, so it never reaches the document, a file, the
// clipboard, the preview or an export.
#include "document/KQF.h"
#include "raster/Image.h"

#include <cstdint>

namespace kq {

constexpr int OnionOpacityPercent = 30;
constexpr uint32_t OnionPreviousTint = MakeARGB(255, 255, 0, 0);
constexpr uint32_t OnionNextTint = MakeARGB(255, 0, 0, 255);

// The frames shown around current (-1: none). The ends wrap round only when the sprite
// has more than two frames: with two, each frame's one neighbour would be both.
struct TOnionNeighbours {
  int Previous = -1;
  int Next = -1;
};
TOnionNeighbours OnionNeighbours(int frameCount, int current);

// A composite pixel as the onion skin shows it: the colour halfway to the tint, the
// alpha at 30 %. Straight alpha.
uint32_t OnionPixel(uint16_t colour, uint8_t alpha, uint32_t tint);

class TOnionSkin {
public:
  // Takes the neighbours of frame current of doc (their composites are rebuilt only
  // when stale) and lays them over background. With no neighbour, nothing is shown.
  void Show(TKQF &doc, int current, const Image &background);
  void Hide();
  bool Shown() const { return !underlay_.isNull(); }
  // The background changed (zoom, level background): the underlay follows it.
  void BackgroundChanged(const Image &background);
  // The background with the neighbours over it, at the sprite's size, painted in place
  // of the background; null while hidden.
  const Image &Underlay() const { return underlay_; }

private:
  void Compose(const Image &background);

  Image previous_; // faded and tinted, straight alpha; null for none
  Image next_;
  Image underlay_;
};

} // namespace kq
