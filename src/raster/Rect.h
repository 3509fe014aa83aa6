#pragma once

#include <algorithm>
#include <cstdint>

namespace kq {

// A rectangle of pixels, held as the top-left corner X, Y and the size W x H, so that
// X + W and Y + H are the first column and row outside it. The editor's dirty
// rectangles, undo records, selections and repaint areas and the animated GIF's frame
// rectangles all use it; where they are spoken of by inclusive edges (Left, Top,
// Right, Bottom), FromEdges and the edge accessors convert. An empty rectangle (W or
// H of 0 or less) stands for "none".
struct TRect {
  int X = 0;
  int Y = 0;
  int W = 0;
  int H = 0;

  // From inclusive edges: Right and Bottom belong to the rectangle.
  static constexpr TRect FromEdges(int left, int top, int right, int bottom) {
    return {left, top, right - left + 1, bottom - top + 1};
  }
  // The rectangle spanned by two corner pixels given in any order.
  static constexpr TRect Spanning(int x1, int y1, int x2, int y2) {
    return FromEdges(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
  }

  // Inclusive edges.
  constexpr int Left() const { return X; }
  constexpr int Top() const { return Y; }
  constexpr int Right() const { return X + W - 1; }
  constexpr int Bottom() const { return Y + H - 1; }
  // Exclusive ends: the first column and row past the rectangle.
  constexpr int XEnd() const { return X + W; }
  constexpr int YEnd() const { return Y + H; }

  constexpr bool Empty() const { return W <= 0 || H <= 0; }
  constexpr int64_t PixelCount() const { return Empty() ? 0 : int64_t{W} * H; }

  // The smallest rectangle holding both; an empty side is ignored.
  constexpr TRect United(const TRect &o) const {
    if (o.Empty())
      return *this;
    if (Empty())
      return o;
    const int x0 = std::min(X, o.X);
    const int y0 = std::min(Y, o.Y);
    return {x0, y0, std::max(XEnd(), o.XEnd()) - x0, std::max(YEnd(), o.YEnd()) - y0};
  }
  // Widened by one pixel; cheaper than United for the drawing tools' hot path.
  constexpr TRect WithPixel(int x, int y) const {
    if (Empty())
      return {x, y, 1, 1};
    const int x0 = std::min(X, x);
    const int y0 = std::min(Y, y);
    return {x0, y0, std::max(XEnd(), x + 1) - x0, std::max(YEnd(), y + 1) - y0};
  }
  constexpr TRect Intersected(const TRect &o) const {
    const int x0 = std::max(X, o.X);
    const int y0 = std::max(Y, o.Y);
    const int x1 = std::min(XEnd(), o.XEnd());
    const int y1 = std::min(YEnd(), o.YEnd());
    if (x1 <= x0 || y1 <= y0)
      return {};
    return {x0, y0, x1 - x0, y1 - y0};
  }

  friend constexpr bool operator==(const TRect &, const TRect &) = default;
};

} // namespace kq
