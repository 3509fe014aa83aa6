// Renders of one frame into a straight-alpha image of the document's size: a layer,
// the composite, the side-colour view and mask, and the z-buffer as grey.
#include "colour/ViewColours.h"
#include "document/KQF.h"

namespace kq {

namespace {

// Reuses the image's buffer when it already has the size.
void Prepare(Image &image, int width, int height) {
  if (image.width() != width || image.height() != height || image.isNull())
    image.resize(width, height);
}

// A plane of the document's size, or null when it is absent (or does not fit).
template <class T> const T *PlaneOrNull(const std::vector<T> &plane, size_t size) {
  return plane.size() == size && size != 0 ? plane.data() : nullptr;
}

uint32_t Argb565(uint16_t w, uint8_t alpha) {
  return MakeARGB(alpha, Red16(w), Green16(w), Blue16(w));
}

// Colour from fn(i), alpha from the composite (0 where it has no alpha plane).
template <class Fn> void RenderWithCompositeAlpha(TKQF &doc, TKQFFrame &frame, Image &image, Fn colour) {
  const TKQFLayer &composite = doc.GetLayer(frame, 0);
  const size_t n = doc.PlaneSize();
  Prepare(image, doc.Width, doc.Height);
  const uint8_t *alpha = PlaneOrNull(composite.Alpha, n);
  uint32_t *out = image.data();
  for (size_t i = 0; i < n; ++i)
    out[i] = colour(i) | (static_cast<uint32_t>(alpha != nullptr ? alpha[i] : 0) << 24);
}

} // namespace

void TKQF::LayerToPNG(TKQFFrame &frame, Image &image, uint8_t layerIndex) {
  TKQFLayer &layer = GetLayer(frame, layerIndex);
  EnsureLayerPlanes(layer);
  const size_t n = PlaneSize();
  Prepare(image, Width, Height);
  const uint16_t *colours = layer.Pixels.data();
  const uint8_t *alpha = layer.Alpha.data();
  uint32_t *out = image.data();
  for (size_t i = 0; i < n; ++i)
    out[i] = Argb565(colours[i], alpha[i]);
}

void TKQF::CompositeToPNG(TKQFFrame &frame, Image &image) {
  LayerToPNG(frame, image, 0);
}

void TKQF::SideViewToPNG(TKQFFrame &frame, Image &image) {
  const TKQFLayer &composite = GetLayer(frame, 0);
  const size_t n = PlaneSize();
  const uint16_t *colours = PlaneOrNull(composite.Pixels, n);
  const uint8_t *side = PlaneOrNull(frame.SideCols, n);
  RenderWithCompositeAlpha(*this, frame, image, [&](size_t i) -> uint32_t {
    const uint16_t w = colours != nullptr ? colours[i] : 0;
    const bool marked = side != nullptr && side[i] != 0;
    return ColorToARGB(marked ? SideViewMarkedColor(w) : SideViewUnmarkedColor(w), 0);
  });
}

void TKQF::SideMaskToPNG(TKQFFrame &frame, Image &image) {
  const uint8_t *side = PlaneOrNull(frame.SideCols, PlaneSize());
  RenderWithCompositeAlpha(*this, frame, image, [&](size_t i) -> uint32_t {
    return side != nullptr && side[i] != 0 ? MakeARGB(0, 0, 255, 0) : 0;
  });
}

void TKQF::ZBufferToPNG(TKQFFrame &frame, Image &image) {
  const uint8_t *depth = PlaneOrNull(frame.ZBuffer, PlaneSize());
  RenderWithCompositeAlpha(*this, frame, image, [&](size_t i) -> uint32_t {
    return depth != nullptr ? ColorToARGB(ZBufferViewColor(depth[i]), 0) : 0;
  });
}

} // namespace kq
