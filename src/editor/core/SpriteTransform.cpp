/*
 * Describes and performs whole-sprite changes: canvas size (with crop and trim as special cases),
 * integer scaling and flips. A TSpriteChange is built by the helper for its kind and then checked
 * by CheckSpriteChange. The check covers factor, size, memory, plane sizes and extra data points,
 * and for down-scaling any loss of detail. ApplySpriteChange then applies it. Flips rewrite every
 * plane in place. The other changes build new frames in parallel with ChangedFrames, swap them
 * into the document and return the old ones. Extra data points move with the pixels through
 * MovedOffset, which works on offsets from the centre pixel side / 2.
 */
#include "editor/core/SpriteTransform.h"

#include "base/Error.h"
#include "base/Parallel.h"
#include "editor/core/EdUnit.h"
#include "editor/core/UndoStep.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

namespace kq {

namespace {

bool IsFlip(TSpriteOp op) {
  return op == TSpriteOp::FlipHorizontal || op == TSpriteOp::FlipVertical || op == TSpriteOp::Rotate180;
}

// Rounds towards minus infinity for positive b: FloorDiv(-3, 2) is -2, where -3 / 2 is -1.
int64_t FloorDiv(int64_t a, int64_t b) {
  return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// Where a pixel-column (or row) offset of the old canvas goes on the new one.
// Canvas: the point stays on the pixel it marked. Scale: the point's distance from the
// centre is scaled (down: rounded towards minus infinity). Flip: the point goes to the
// mirrored pixel, so that flipping twice gives it back.
int64_t MovedOffset(int64_t offset, int oldSide, int newSide, int shift, int factor, TSpriteOp op,
                    bool flipped) {
  switch (op) {
  case TSpriteOp::Canvas:
    // Old pixel side / 2 + offset moves by shift and is measured again from the new centre. A
    // 10-wide canvas grown to 16 with shift 3 sends offset 0 (pixel 5) to pixel 8, which is offset
    // 0 again.
    return offset + oldSide / 2 + shift - newSide / 2;
  case TSpriteOp::ScaleUp:
    return offset * factor;
  case TSpriteOp::ScaleDown:
    return FloorDiv(offset, factor);
  // For side 4, offset 0 is pixel 2, which mirrors to pixel 1, offset -1. For an odd side 5, the
  // centre pixel stays at offset 0.
  default:
    // Pixel c (= side div 2 + offset) goes to side - 1 - c.
    return flipped ? int64_t{oldSide} - 1 - 2 * (oldSide / 2) - offset : offset;
  }
}

bool FitsPoint(int64_t v) {
  return v >= std::numeric_limits<int16_t>::min() && v <= std::numeric_limits<int16_t>::max();
}

// The point after the change, or nothing when it would not fit 16 bits.
std::optional<TExtraDataPoint> MovedPoint(const TKQF &doc, const TSpriteChange &c, const TExtraDataPoint &p) {
  // Rotate180 mirrors both axes; each flip mirrors one.
  const bool h = c.Op == TSpriteOp::FlipHorizontal || c.Op == TSpriteOp::Rotate180;
  const bool v = c.Op == TSpriteOp::FlipVertical || c.Op == TSpriteOp::Rotate180;
  const int64_t x = MovedOffset(p.X, doc.Width, c.Width, c.DX, c.Factor, c.Op, h);
  const int64_t y = MovedOffset(p.Y, doc.Height, c.Height, c.DY, c.Factor, c.Op, v);
  if (!FitsPoint(x) || !FitsPoint(y))
    return std::nullopt;
  return TExtraDataPoint{static_cast<int16_t>(x), static_cast<int16_t>(y), p.Z};
}

// A plane on a new canvas: old pixel (x, y) at (x + dx, y + dy), zeros elsewhere.
template <class T> std::vector<T> Recanvas(const std::vector<T> &src, int w, int h, const TSpriteChange &c) {
  // An absent plane stays absent.
  if (src.empty())
    return {};
  std::vector<T> out(static_cast<size_t>(c.Width) * static_cast<size_t>(c.Height), T{});
  // x0..x1 and y0..y1 bound the part of the new canvas that the old one covers. With no overlap
  // the loop writes nothing and the plane stays zero. Cropping columns 10..19 of a 32-wide plane
  // (DX -10, Width 10) copies source columns 10..19 to 0..9.
  const int x0 = std::max(0, c.DX);
  const int x1 = std::min(c.Width, w + c.DX);
  const int y0 = std::max(0, c.DY);
  const int y1 = std::min(c.Height, h + c.DY);
  for (int y = y0; y < y1 && x0 < x1; ++y)
    std::memcpy(&out[static_cast<size_t>(y) * c.Width + x0],
                &src[static_cast<size_t>(y - c.DY) * w + static_cast<size_t>(x0 - c.DX)],
                static_cast<size_t>(x1 - x0) * sizeof(T));
  return out;
}

template <class T> std::vector<T> ScaledUp(const std::vector<T> &src, int w, int h, int n) {
  if (src.empty())
    return {};
  const size_t W = static_cast<size_t>(w) * n;
  std::vector<T> out(W * static_cast<size_t>(h) * n);
  for (int y = 0; y < h; ++y) {
    T *row = &out[static_cast<size_t>(y) * n * W];
    const T *in = &src[static_cast<size_t>(y) * w];
    // Each source row is widened once into the first of its n output rows, which is then copied to
    // the other n - 1.
    for (int x = 0; x < w; ++x)
      std::fill_n(row + static_cast<size_t>(x) * n, n, in[x]);
    for (int k = 1; k < n; ++k)
      std::memcpy(row + k * W, row, W * sizeof(T));
  }
  return out;
}

template <class T> std::vector<T> ScaledDown(const std::vector<T> &src, int w, int h, int n) {
  if (src.empty())
    return {};
  const int W = w / n;
  const int H = h / n;
  std::vector<T> out(static_cast<size_t>(W) * H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      out[static_cast<size_t>(y) * W + x] = src[static_cast<size_t>(y) * n * w + static_cast<size_t>(x) * n];
  return out;
}

// Every n x n block of the plane holds one value; where `alpha` is given, only the
// blocks whose alpha is not 0 count (colours under alpha 0 show nowhere).
template <class T>
bool BlocksUniform(const std::vector<T> &p, int w, int h, int n, const std::vector<uint8_t> *alpha) {
  if (p.empty())
    return true;
  // w and h are multiples of n here, since CheckSpriteChange refuses others, so every block is
  // whole.
  for (int by = 0; by < h; by += n)
    for (int bx = 0; bx < w; bx += n) {
      const size_t first = static_cast<size_t>(by) * w + bx;
      // A block is skipped by its first pixel's alpha. The alpha plane is checked for uniform
      // blocks first, so that pixel stands for the whole block.
      if (alpha != nullptr && (*alpha)[first] == 0)
        continue;
      for (int y = by; y < by + n; ++y)
        for (int x = bx; x < bx + n; ++x)
          if (p[static_cast<size_t>(y) * w + x] != p[first])
            return false;
    }
  return true;
}

bool FrameScalesDownExactly(const TKQFFrame &f, int w, int h, int n) {
  // The composite (layer 0) is made from the layers, so the layers decide.
  for (size_t l = 1; l < f.Layers.size(); ++l) {
    const TKQFLayer &layer = f.Layers[l];
    if (!BlocksUniform(layer.Alpha, w, h, n, nullptr) ||
        !BlocksUniform(layer.Pixels, w, h, n, layer.Alpha.empty() ? nullptr : &layer.Alpha))
      return false;
  }
  return BlocksUniform(f.SideCols, w, h, n, nullptr) && BlocksUniform(f.ZBuffer, w, h, n, nullptr);
}

template <class T> void FlipPlane(std::vector<T> &p, int w, int h, TSpriteOp op) {
  if (p.empty())
    return;
  if (op == TSpriteOp::Rotate180) {
    // Reversing the whole plane turns it 180 degrees.
    std::reverse(p.begin(), p.end());
  } else if (op == TSpriteOp::FlipHorizontal) {
    for (int y = 0; y < h; ++y)
      std::reverse(p.begin() + static_cast<ptrdiff_t>(y) * w, p.begin() + static_cast<ptrdiff_t>(y + 1) * w);
  } else {
    // Row y swaps with row h - 1 - y; the middle row of an odd height stays where it is.
    for (int y = 0; y < h / 2; ++y)
      std::swap_ranges(p.begin() + static_cast<ptrdiff_t>(y) * w,
                       p.begin() + static_cast<ptrdiff_t>(y + 1) * w,
                       p.begin() + static_cast<ptrdiff_t>(h - 1 - y) * w);
  }
}

// Canvas changes, crop and trim included, all go through Recanvas; flips are handled by FlipFrames
// and never reach here.
template <class Plane>
std::vector<Plane> MapPlane(const std::vector<Plane> &p, int w, int h, const TSpriteChange &c) {
  switch (c.Op) {
  case TSpriteOp::ScaleUp:
    return ScaledUp(p, w, h, c.Factor);
  case TSpriteOp::ScaleDown:
    return ScaledDown(p, w, h, c.Factor);
  default:
    return Recanvas(p, w, h, c);
  }
}

void MovePoints(const TKQF &doc, const TSpriteChange &c, TKQFFrame &frame) {
  for (size_t i = 0; i < frame.ExtraPointCount(); ++i)
    frame.SetExtraPoint(i, *MovedPoint(doc, c, frame.ExtraPoint(i)));
}

// A side of the sprite after the change; canvasSide: the side a Canvas change asks for.
int ChangedSide(int side, int canvasSide, const TSpriteChange &c) {
  switch (c.Op) {
  case TSpriteOp::Canvas:
    return canvasSide;
  case TSpriteOp::ScaleUp:
    return side * c.Factor;
  case TSpriteOp::ScaleDown:
    return side / c.Factor;
  default:
    return side;
  }
}

std::string FactorText(int factor) {
  return std::to_string(factor);
}

} // namespace

std::string SizeText(int width, int height) {
  return std::to_string(width) + "\u00d7" + std::to_string(height);
}

TSpriteChange CanvasSizeChange(const TKQF &doc, int width, int height, TAnchor anchor) {
  // Anchors count three to a row: anchor 5 gives column 2 (east) and row 1.
  const int column = static_cast<int>(anchor) % 3; // 0 west, 1 centre, 2 east
  const int row = static_cast<int>(anchor) / 3;
  auto shift = [](int part, int oldSide, int newSide) {
    if (part == 0)
      return 0;
    if (part == 2)
      return newSide - oldSide;
    // Centre anchors: growing 10 to 16 shifts by 8 - 5 = 3.
    return newSide / 2 - oldSide / 2;
  };
  return {
      TSpriteOp::Canvas, width, height, shift(column, doc.Width, width), shift(row, doc.Height, height), 1};
}

TSpriteChange CropChange(const TRect &rect) {
  // The rectangle's top-left corner moves to the origin.
  return {TSpriteOp::Canvas, rect.W, rect.H, -rect.X, -rect.Y, 1};
}

TRect OpaqueBounds(const TKQF &doc) {
  std::vector<TRect> bounds(doc.Frames.size());
  const size_t n = doc.PlaneSize();
  // Each frame's bounds go into its own slot so the frames can be scanned in parallel; the slots
  // are united afterwards.
  ForEachFrame(doc.Frames.size(), [&](size_t i) {
    const TKQFFrame &frame = *doc.Frames[i];
    TRect b;
    for (size_t l = 1; l < frame.Layers.size(); ++l)
      if (frame.Layers[l].Alpha.size() == n && n > 0)
        b = b.United(PlaneBounds(frame.Layers[l].Alpha.data(), doc.Width, doc.Height));
    bounds[i] = b;
  });
  TRect all;
  for (const TRect &b : bounds)
    all = all.United(b);
  return all;
}

std::optional<TSpriteChange> TrimChange(const TKQF &doc) {
  const TRect b = OpaqueBounds(doc);
  if (b.Empty())
    return std::nullopt;
  // The new canvas keeps the old centre pixel at its centre, so extra data offsets stay the same.
  // Bounds x 40..85 on a 128-wide sprite give cx 64, hw = max(24, 22) = 24, width 48 and DX -40.
  const int cx = doc.Width / 2;
  const int cy = doc.Height / 2;
  const int hw = std::max(cx - b.Left(), b.XEnd() - cx);
  const int hh = std::max(cy - b.Top(), b.YEnd() - cy);
  return TSpriteChange{TSpriteOp::Canvas, 2 * hw, 2 * hh, hw - cx, hh - cy, 1};
}

int ChangedWidth(const TKQF &doc, const TSpriteChange &c) {
  return ChangedSide(doc.Width, c.Width, c);
}

int ChangedHeight(const TKQF &doc, const TSpriteChange &c) {
  return ChangedSide(doc.Height, c.Height, c);
}

void CheckSpriteChange(const TKQF &doc, const TSpriteChange &c) {
  if (c.Op == TSpriteOp::ScaleUp && (c.Factor < 2 || c.Factor > 8))
    throw Error("A sprite can be scaled up by 2 to 8 times, not " + FactorText(c.Factor) + ".");
  if (c.Op == TSpriteOp::ScaleDown && (c.Factor < 2 || c.Factor > 4))
    throw Error("A sprite can be scaled down to 1/2, 1/3 or 1/4, not 1/" + FactorText(c.Factor) + ".");
  // A size that does not divide is named as such, before the side it would round down to.
  if (c.Op == TSpriteOp::ScaleDown && (doc.Width % c.Factor != 0 || doc.Height % c.Factor != 0))
    throw Error("The sprite cannot be scaled to 1/" + FactorText(c.Factor) + ": " +
                SizeText(doc.Width, doc.Height) + " is not a multiple of " + FactorText(c.Factor) + ".");
  // Up-scaled sides are computed in 64 bits before they are compared with the limit.
  const int64_t w = c.Op == TSpriteOp::ScaleUp ? int64_t{doc.Width} * c.Factor : ChangedWidth(doc, c);
  const int64_t h = c.Op == TSpriteOp::ScaleUp ? int64_t{doc.Height} * c.Factor : ChangedHeight(doc, c);
  if (w < 1 || h < 1 || w > MaxSpriteSide || h > MaxSpriteSide)
    throw Error("A sprite of " + std::to_string(w) + "\u00d7" + std::to_string(h) +
                " cannot be made: each side must be 1 to " + std::to_string(MaxSpriteSide) + " pixels.");
  const size_t n = doc.PlaneSize();
  // Three frames, each with three layers of colour and alpha plus side colours and z-buffer, count
  // 3 x (3 x 3 + 2) = 33 bytes a pixel, about 2.2 MB at 256x256.
  uint64_t bytesPerPixel = 0; // of every frame's planes together
  for (const auto &f : doc.Frames) {
    bytesPerPixel += (f->SideCols.empty() ? 0 : 1) + (f->ZBuffer.empty() ? 0 : 1);
    for (const TKQFLayer &l : f->Layers)
      bytesPerPixel += (l.Pixels.empty() ? 0 : 2) + (l.Alpha.empty() ? 0 : 1);
  }
  if (bytesPerPixel * static_cast<uint64_t>(w) * static_cast<uint64_t>(h) > MaxChangedSpriteBytes)
    throw Error("A sprite of " + SizeText(static_cast<int>(w), static_cast<int>(h)) + " with these " +
                std::to_string(doc.FrameCount()) + " frames needs more memory than the editor allows.");
  for (size_t i = 0; i < doc.Frames.size(); ++i) {
    const TKQFFrame &f = *doc.Frames[i];
    // A plane must be either absent or the sprite's size, since the mappings index every plane by
    // the sprite's width and height.
    auto fits = [n](size_t size) { return size == 0 || size == n; };
    bool planesFit = fits(f.SideCols.size()) && fits(f.ZBuffer.size());
    for (const TKQFLayer &l : f.Layers)
      planesFit = planesFit && fits(l.Pixels.size()) && fits(l.Alpha.size());
    if (!planesFit)
      throw Error("Frame " + FrameNumberText(static_cast<int>(i)) +
                  " holds a plane of another size than the sprite.");
    // Every extra data point is tried now so that MovePoints can rely on each moved point
    // existing.
    for (size_t p = 0; p < f.ExtraPointCount(); ++p)
      if (!MovedPoint(doc, c, f.ExtraPoint(p)))
        throw Error("Extra data point " + std::to_string(p + 1) + " of frame " +
                    FrameNumberText(static_cast<int>(i)) +
                    " would lie too far from the centre to be stored.");
  }
  if (c.Op == TSpriteOp::ScaleDown) {
    const std::string name = "1/" + FactorText(c.Factor);
    std::vector<char> exact(doc.Frames.size(), 1);
    // Frames are tested in parallel, each into its own slot; find then reports the lowest-numbered
    // frame that fails.
    ForEachFrame(doc.Frames.size(), [&](size_t i) {
      exact[i] = FrameScalesDownExactly(*doc.Frames[i], doc.Width, doc.Height, c.Factor) ? 1 : 0;
    });
    const auto bad = std::find(exact.begin(), exact.end(), 0);
    if (bad != exact.end())
      throw Error("The sprite cannot be scaled to " + name + " without losing pixels: frame " +
                  FrameNumberText(static_cast<int>(bad - exact.begin())) + " has detail finer than " +
                  FactorText(c.Factor) + "\u00d7" + FactorText(c.Factor) + " blocks.");
  }
}

std::vector<std::unique_ptr<TKQFFrame>> ChangedFrames(const TKQF &doc, const TSpriteChange &change) {
  // c carries the final sides, which Recanvas reads.
  TSpriteChange c = change;
  c.Width = ChangedWidth(doc, change);
  c.Height = ChangedHeight(doc, change);
  std::vector<std::unique_ptr<TKQFFrame>> out(doc.Frames.size());
  const int w = doc.Width;
  const int h = doc.Height;
  // Each frame is built into its own slot, and the document is only read.
  ForEachFrame(doc.Frames.size(), [&](size_t i) {
    const TKQFFrame &from = *doc.Frames[i];
    auto frame = std::make_unique<TKQFFrame>();
    frame->Layers.resize(from.Layers.size());
    for (size_t l = 0; l < from.Layers.size(); ++l) {
      frame->Layers[l].Pixels = MapPlane(from.Layers[l].Pixels, w, h, c);
      frame->Layers[l].Alpha = MapPlane(from.Layers[l].Alpha, w, h, c);
      frame->Layers[l].Visible = from.Layers[l].Visible;
    }
    frame->SideCols = MapPlane(from.SideCols, w, h, c);
    frame->ZBuffer = MapPlane(from.ZBuffer, w, h, c);
    frame->ExtraData = from.ExtraData;
    // MovePoints gets the change as given. For a canvas change its sides are the ones requested,
    // and the other kinds do not read them.
    MovePoints(doc, change, *frame);
    frame->CurrentLayer = from.CurrentLayer;
    // A down-scale keeps the layers' visible pixels only: the composite is made anew.
    frame->Dirty = from.Dirty || c.Op == TSpriteOp::ScaleDown;
    out[i] = std::move(frame);
  });
  return out;
}

void FlipFrames(TKQF &doc, TSpriteOp op) {
  const TSpriteChange c = TSpriteChange::Flip(op);
  ForEachFrame(doc.Frames.size(), [&](size_t i) {
    TKQFFrame &f = *doc.Frames[i];
    for (TKQFLayer &l : f.Layers) {
      FlipPlane(l.Pixels, doc.Width, doc.Height, op);
      FlipPlane(l.Alpha, doc.Width, doc.Height, op);
    }
    FlipPlane(f.SideCols, doc.Width, doc.Height, op);
    FlipPlane(f.ZBuffer, doc.Width, doc.Height, op);
    // Points are moved with the unchanged width and height, since flips keep the sprite's size.
    MovePoints(doc, c, f);
  });
}

std::vector<std::unique_ptr<TKQFFrame>> ApplySpriteChange(TKQF &doc, const TSpriteChange &change) {
  // Checked again here, so Redo of a history step refuses a change the document no longer allows.
  CheckSpriteChange(doc, change);
  if (IsFlip(change.Op)) {
    FlipFrames(doc, change.Op);
    return {};
  }
  std::vector<std::unique_ptr<TKQFFrame>> frames = ChangedFrames(doc, change);
  const int w = ChangedWidth(doc, change);
  const int h = ChangedHeight(doc, change);
  // The document changes only by this swap, after every new frame exists; the old frames go back
  // to the caller.
  std::swap(doc.Frames, frames);
  doc.Width = static_cast<uint16_t>(w);
  doc.Height = static_cast<uint16_t>(h);
  return frames;
}

std::string SpriteChangeName(const TSpriteChange &c) {
  switch (c.Op) {
  case TSpriteOp::Canvas:
    return "Canvas Size " + SizeText(c.Width, c.Height);
  case TSpriteOp::ScaleUp:
    return "Scale \u00d7" + FactorText(c.Factor);
  case TSpriteOp::ScaleDown:
    return "Scale 1/" + FactorText(c.Factor);
  case TSpriteOp::FlipHorizontal:
    return "Flip Horizontal";
  case TSpriteOp::FlipVertical:
    return "Flip Vertical";
  case TSpriteOp::Rotate180:
    return "Rotate 180\u00b0";
  }
  // Reached only for a value outside the listed operations.
  return {};
}

} // namespace kq
