#pragma once

// The bytes of a rectangle of one plane, wherever they are kept: in the frame itself, in
// the undo snapshot or in a step. A layer has two parts, its colour words (2 bytes per
// pixel, in memory order) and its alpha bytes; the side-colour and z-buffer planes one
// part of one byte per pixel. A packed buffer holds each part of its rectangle row by
// row, the parts one after the other: a buffer of the whole plane is the snapshot, a
// buffer of a smaller rectangle the old pixels of a step.
#include "raster/Rect.h"

#include <cstddef>
#include <cstdint>

namespace kq {

class TKQF;
struct TKQFFrame;

struct TPlaneBlock {
  uint8_t *Part[2] = {nullptr, nullptr};
  int BytesPerPixel[2] = {0, 0};
  int Count = 0; // 0: no such plane
  // The rectangle the parts hold, row by row.
  TRect Held;

  size_t PixelBytes() const { return static_cast<size_t>(BytesPerPixel[0] + BytesPerPixel[1]); }
  size_t Stride(int p) const { return static_cast<size_t>(Held.W) * static_cast<size_t>(BytesPerPixel[p]); }
  uint8_t *At(int p, int x, int y) const {
    return Part[p] + static_cast<size_t>(y - Held.Y) * Stride(p) +
           static_cast<size_t>(x - Held.X) * static_cast<size_t>(BytesPerPixel[p]);
  }
};

// The plane a key names in a frame (a layer, SideColsKey or ZBufferKey), or Count 0 when
// it is absent or not of the document's size.
TPlaneBlock PlaneBlockOf(const TKQF &doc, TKQFFrame &frame, uint16_t key);
// The bytes of a packed buffer of `held` in the parts of `shape`.
size_t PackedBytes(const TPlaneBlock &shape, const TRect &held);
// A packed buffer of PackedBytes bytes at data, holding `held` in the parts of `shape`.
TPlaneBlock PackedBlock(const TPlaneBlock &shape, uint8_t *data, const TRect &held);

// The pixels of area (inside both blocks' rectangles) from one block into the other, or
// exchanged between them.
void CopyArea(const TPlaneBlock &from, const TPlaneBlock &to, const TRect &area);
void SwapArea(const TPlaneBlock &a, const TPlaneBlock &b, const TRect &area);

} // namespace kq
