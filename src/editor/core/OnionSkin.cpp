/*
 * Builds the onion-skin underlay. OnionNeighbours picks the frames around the current one, and
 * Faded turns each neighbour's composite into a tinted, faded image at the document's size.
 * Compose then tiles the background and blends the previous image and then the next one over it.
 * BackgroundChanged has an effect only after Show, since Shown is true only while the underlay
 * exists; Hide drops all three images.
 */
#include "editor/core/OnionSkin.h"

#include "colour/Palette16.h"
#include "raster/Blend.h"

#include <algorithm>

namespace kq {

namespace {

// The colour the canvas shows where there is no background picture.
constexpr uint32_t kNoBackground = MakeARGB(255, 0x6C, 0x6C, 0x6C);

uint8_t Halfway(uint8_t a, uint8_t b) {
  // Rounds halves up: Halfway(10, 255) is 266 / 2 = 133.
  return static_cast<uint8_t>((unsigned{a} + b + 1) / 2);
}

// Frame index of doc faded and tinted, or a null image for none.
Image Faded(TKQF &doc, int index, uint32_t tint) {
  if (index < 0)
    return {};
  TKQFFrame &frame = doc.GetFrame(index);
  TKQFLayer &composite = doc.GetLayer(frame, 0); // rebuilt only when stale
  doc.EnsureLayerPlanes(composite);
  Image out(doc.Width, doc.Height);
  const uint16_t *colours = composite.Pixels.data();
  const uint8_t *alpha = composite.Alpha.data();
  uint32_t *dst = out.data();
  const size_t n = doc.PlaneSize();
  for (size_t i = 0; i < n; ++i)
    dst[i] = alpha[i] == 0 ? 0 : OnionPixel(colours[i], alpha[i], tint);
  return out;
}

} // namespace

TOnionNeighbours OnionNeighbours(int frameCount, int current) {
  TOnionNeighbours n;
  if (frameCount < 2 || current < 0 || current >= frameCount)
    return n;
  // With three frames and current 0, Previous is 2 and Next is 1; with two frames and current 0,
  // Previous stays -1 and Next is 1.
  const bool wrap = frameCount > 2;
  if (current > 0)
    n.Previous = current - 1;
  else if (wrap)
    n.Previous = frameCount - 1;
  if (current + 1 < frameCount)
    n.Next = current + 1;
  else if (wrap)
    n.Next = 0;
  return n;
}

uint32_t OnionPixel(uint16_t colour, uint8_t alpha, uint32_t tint) {
  // Rounded to the nearest: alpha 255 gives (7650 + 50) / 100 = 77.
  const auto faded = static_cast<uint8_t>((unsigned{alpha} * OnionOpacityPercent + 50) / 100);
  return MakeARGB(faded, Halfway(Red16(colour), RedOf(tint)), Halfway(Green16(colour), GreenOf(tint)),
                  Halfway(Blue16(colour), BlueOf(tint)));
}

void TOnionSkin::Show(TKQF &doc, int current, const Image &background) {
  const TOnionNeighbours n = OnionNeighbours(doc.FrameCount(), current);
  previous_ = Faded(doc, n.Previous, OnionPreviousTint);
  next_ = Faded(doc, n.Next, OnionNextTint);
  Compose(background);
}

void TOnionSkin::Hide() {
  previous_ = {};
  next_ = {};
  underlay_ = {};
}

void TOnionSkin::BackgroundChanged(const Image &background) {
  if (Shown())
    Compose(background);
}

void TOnionSkin::Compose(const Image &background) {
  // Both neighbour images are at the document's size, so whichever exists sets the underlay's
  // size; with neither, the underlay goes null and Shown turns false.
  const Image &size = previous_.isNull() ? next_ : previous_;
  if (size.isNull()) {
    underlay_ = {};
    return;
  }
  const int w = size.width();
  const int h = size.height();
  // Reallocated only when the size changes, since every pixel is rewritten below.
  if (underlay_.width() != w || underlay_.height() != h)
    underlay_ = Image(w, h);
  for (int y = 0; y < h; ++y) {
    uint32_t *dst = underlay_.row(y);
    // The background is a tile: it repeats over the sprite as the canvas paints it.
    if (background.isNull()) {
      std::fill_n(dst, w, kNoBackground);
    } else {
      const uint32_t *tile = background.row(y % background.height());
      const int tw = background.width();
      for (int x = 0; x < w; ++x)
        dst[x] = tile[x < tw ? x : x % tw];
    }
    // The next frame is blended last, so it lies over the previous one where both show.
    for (const Image *layer : {&previous_, &next_}) {
      if (layer->isNull())
        continue;
      const uint32_t *src = layer->row(y);
      for (int x = 0; x < w; ++x)
        dst[x] = BlendOver(dst[x], src[x]);
    }
  }
}

} // namespace kq
