/*
 * Describes plane bytes through TPlaneBlock views. PlaneBlockOf points at a frame's own plane,
 * PackedBlock lays the same parts over a packed buffer sized by PackedBytes, and CopyArea and
 * SwapArea move a rectangle between any two such views row by row. Both views must have the same
 * parts and bytes per pixel, since the rows are walked by the first block's Count and
 * BytesPerPixel.
 */
#include "editor/core/PlaneBlock.h"

#include "document/KQF.h"
#include "editor/core/UndoStep.h"

#include <algorithm>
#include <cstring>

namespace kq {

TPlaneBlock PlaneBlockOf(const TKQF &doc, TKQFFrame &frame, uint16_t key) {
  TPlaneBlock block;
  const size_t n = doc.PlaneSize();
  // A frame's plane holds the whole document, with its origin at 0, 0.
  block.Held = {0, 0, doc.Width, doc.Height};
  // Keys from 1 to LayerCount name layers; any other key must be one of the two plane keys.
  if (key >= 1 && key <= frame.LayerCount()) {
    TKQFLayer &layer = frame.Layers[key];
    if (layer.Pixels.size() != n || layer.Alpha.size() != n)
      return {};
    // The colour words are read as bytes, two per pixel in memory order.
    block.Part[0] = reinterpret_cast<uint8_t *>(layer.Pixels.data());
    block.Part[1] = layer.Alpha.data();
    block.BytesPerPixel[0] = 2;
    block.BytesPerPixel[1] = 1;
    block.Count = 2;
    return block;
  }
  if (key != SideColsKey && key != ZBufferKey)
    return {};
  std::vector<uint8_t> &plane = key == SideColsKey ? frame.SideCols : frame.ZBuffer;
  if (plane.size() != n)
    return {};
  block.Part[0] = plane.data();
  block.BytesPerPixel[0] = 1;
  block.Count = 1;
  return block;
}

size_t PackedBytes(const TPlaneBlock &shape, const TRect &held) {
  // A layer rectangle of 10 x 4 pixels packs into 40 * (2 + 1) = 120 bytes.
  return static_cast<size_t>(held.PixelCount()) * shape.PixelBytes();
}

TPlaneBlock PackedBlock(const TPlaneBlock &shape, uint8_t *data, const TRect &held) {
  TPlaneBlock block = shape;
  block.Held = held;
  block.Part[0] = data;
  // The alpha part starts after the colour part: for 40 pixels, 80 bytes in.
  block.Part[1] = shape.Count > 1 ? data + static_cast<size_t>(held.PixelCount()) *
                                               static_cast<size_t>(shape.BytesPerPixel[0])
                                  : nullptr;
  return block;
}

namespace {

// rows(to, from, bytes) for each row of area in each part.
template <class Rows>
void ForEachRow(const TPlaneBlock &a, const TPlaneBlock &b, const TRect &area, Rows rows) {
  for (int p = 0; p < a.Count; ++p) {
    const size_t bytes = static_cast<size_t>(area.W) * static_cast<size_t>(a.BytesPerPixel[p]);
    // Rows are found from Held's origin: with Held at 5, 2 and width 10, part 0 of a layer at x 7,
    // y 3 lies 1 * 20 + 2 * 2 = 24 bytes in.
    for (int y = area.Y; y < area.YEnd(); ++y)
      rows(a.At(p, area.X, y), b.At(p, area.X, y), bytes);
  }
}

} // namespace

void CopyArea(const TPlaneBlock &from, const TPlaneBlock &to, const TRect &area) {
  ForEachRow(from, to, area, [](uint8_t *src, uint8_t *dst, size_t bytes) { std::memcpy(dst, src, bytes); });
}

void SwapArea(const TPlaneBlock &a, const TPlaneBlock &b, const TRect &area) {
  ForEachRow(a, b, area, [](uint8_t *x, uint8_t *y, size_t bytes) { std::swap_ranges(x, x + bytes, y); });
}

} // namespace kq
