/*
 * Rewrites pixels of the edited canvas picture straight from the stored planes, with the same
 * colour rules a render uses, so a tool can update a few runs instead of rendering the frame. RGB
 * reads the current layer. Side colours and z-buffer colour the composite, which CompositeAt
 * rebuilds for one pixel from the layers. Callers write runs with ShowStoredRun or ShowStoredPixel
 * and then report the area once through NoteShownArea; ShowStoredArea does both.
 */
#include "editor/core/ShownPixels.h"

#include "colour/ViewColours.h"

namespace kq {

namespace {

// A layer whose planes do not match the plane size counts as having none.
bool HasPlanes(const TKQFLayer &layer, size_t n) {
  return layer.Pixels.size() == n && layer.Alpha.size() == n;
}

uint32_t Argb565(uint16_t w, uint8_t alpha) {
  return MakeARGB(alpha, Red16(w), Green16(w), Blue16(w));
}

// What the render of the edited picture gives at plane index i.
uint32_t StoredArgb(const TEditorStuff &ed, size_t i) {
  const TKQF &doc = *ed.Document;
  const TKQFFrame &frame = *ed.Frame;
  const size_t n = doc.PlaneSize();
  if (ed.EditType == 0) {
    const TKQFLayer &layer = frame.Layers[frame.CurrentLayer];
    // A layer without full planes shows as fully transparent.
    return HasPlanes(layer, n) ? Argb565(layer.Pixels[i], layer.Alpha[i]) : 0;
  }
  const TCompositePixel c = CompositeAt(doc, frame, i);
  const uint32_t alpha = static_cast<uint32_t>(c.Alpha) << 24;
  if (ed.EditType == 1) {
    const bool marked = frame.SideCols.size() == n && frame.SideCols[i] != 0;
    return ColorToARGB(marked ? SideViewMarkedColor(c.Colour) : SideViewUnmarkedColor(c.Colour), 0) | alpha;
  }
  // Without a z-buffer only the composite's alpha is kept, so the pixel is black.
  return frame.ZBuffer.size() == n ? ColorToARGB(ZBufferViewColor(frame.ZBuffer[i]), 0) | alpha : alpha;
}

// The edited picture when it has the document's size (it always has once a frame is shown).
Image *EditedImage(TEditorStuff &ed) {
  Image &p = ed.Pictures[static_cast<size_t>(EditedPicture(ed))].Picture;
  // Null when the picture is not the document's size, which makes the Show calls do nothing rather
  // than index past its rows.
  return p.width() == ed.Width() && p.height() == ed.Height() ? &p : nullptr;
}

} // namespace

TCompositePixel CompositeAt(const TKQF &doc, const TKQFFrame &frame, size_t i) {
  const size_t n = doc.PlaneSize();
  // Without layer 1 there is nothing to composite, so the pixel is transparent.
  if (frame.Layers.size() < 2)
    return {};
  // The loop runs from the top layer down to layer 2 and stops once j reaches 1. Layer 0 is never
  // read, and a frame of two layers skips the loop.
  for (size_t j = frame.Layers.size() - 1; j >= 2; --j) {
    const TKQFLayer &layer = frame.Layers[j];
    if (layer.Visible && HasPlanes(layer, n) && layer.Alpha[i] != 0)
      return {layer.Pixels[i], 255};
  }
  // An absent plane of layer 1 reads as zeros.
  const TKQFLayer &bottom = frame.Layers[1];
  return {bottom.Pixels.size() == n ? bottom.Pixels[i] : uint16_t{0},
          bottom.Alpha.size() == n ? bottom.Alpha[i] : uint8_t{0}};
}

int EditedPicture(const TEditorStuff &ed) {
  switch (ed.EditType) {
  case 1:
    return TEditorStuff::SideColsPicture;
  case 2:
    return TEditorStuff::ZBufferPicture;
  default:
    // In RGB, layer n is drawn on picture n - 1.
    return ed.Frame->CurrentLayer - 1;
  }
}

void ShowStoredPixel(TEditorStuff &ed, int x, int y) {
  ShowStoredRun(ed, y, x, 1);
}

void ShowStoredRun(TEditorStuff &ed, int y, int x, int count) {
  Image *image = EditedImage(ed);
  if (image == nullptr)
    return;
  // Nothing is clipped here, so the run must lie inside the frame; the tools in ShapeTools.cpp
  // clip before calling.
  uint32_t *out = image->row(y) + x;
  const size_t first = static_cast<size_t>(y) * ed.Width() + static_cast<size_t>(x);
  const TKQFLayer &layer = ed.Frame->Layers[ed.Frame->CurrentLayer];
  if (ed.EditType == 0 && HasPlanes(layer, ed.Document->PlaneSize())) {
    // The common case without the per-pixel choices.
    const uint16_t *words = layer.Pixels.data() + first;
    const uint8_t *alpha = layer.Alpha.data() + first;
    for (int k = 0; k < count; ++k)
      out[k] = Argb565(words[k], alpha[k]);
    return;
  }
  for (int k = 0; k < count; ++k)
    out[k] = StoredArgb(ed, first + static_cast<size_t>(k));
}

void ShowStoredArea(TEditorStuff &ed, const TRect &area) {
  const TRect inside = area.Intersected({0, 0, ed.Width(), ed.Height()});
  if (inside.Empty())
    return;
  for (int y = inside.Y; y < inside.YEnd(); ++y)
    ShowStoredRun(ed, y, inside.X, inside.W);
  NoteShownArea(ed, inside);
}

void NoteShownArea(TEditorStuff &ed, const TRect &area) {
  if (area.Empty())
    return;
  const int index = EditedPicture(ed);
  TCanvasPicture &p = ed.Pictures[static_cast<size_t>(index)];
  // Content grows to cover everything written, since the picture may now hold visible pixels
  // there.
  p.Content = p.Content.United(area);
  ed.PictureAreaChanged(index, area);
}

} // namespace kq
