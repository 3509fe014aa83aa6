#pragma once

// The shapes between the points a tool is given: a Bresenham line, a rectangle's
// outline and its filled rows, and the brush stamped at each point of a shape. They
// only name pixels (which may lie outside the sprite); what each pixel becomes is the
// tool's rule (PixelRule.h).
#include "raster/Rect.h"

#include <cstdlib>

namespace kq {

// Every pixel of the line from (x0, y0) to (x1, y1), both ends included, in order from
// the first: one step along the longer axis each time, so the line has no gaps and no
// doubled pixels. The continuous strokes of the pencil and the eraser use it too.
template <class Visit> void ForEachLinePixel(int x0, int y0, int x1, int y1, Visit &&visit) {
  const int dx = std::abs(x1 - x0);
  const int dy = -std::abs(y1 - y0);
  const int sx = x0 < x1 ? 1 : -1;
  const int sy = y0 < y1 ? 1 : -1;
  int err = dx + dy;
  int x = x0;
  int y = y0;
  visit(x, y);
  while (x != x1 || y != y1) {
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
    visit(x, y);
  }
}

// Every pixel of the one-pixel outline of r, each once.
template <class Visit> void ForEachOutlinePixel(const TRect &r, Visit &&visit) {
  if (r.Empty())
    return;
  for (int x = r.X; x < r.XEnd(); ++x)
    visit(x, r.Y);
  if (r.H > 1)
    for (int x = r.X; x < r.XEnd(); ++x)
      visit(x, r.Bottom());
  for (int y = r.Y + 1; y < r.Bottom(); ++y) {
    visit(r.X, y);
    if (r.W > 1)
      visit(r.Right(), y);
  }
}

// The rows of r inside clip, each as one run: visitRun(y, x, count).
template <class VisitRun> void ForEachRowRun(const TRect &r, const TRect &clip, VisitRun &&visitRun) {
  const TRect inside = r.Intersected(clip);
  for (int y = inside.Y; y < inside.YEnd(); ++y)
    visitRun(y, inside.X, inside.W);
}

// What is stamped at each point of a shape: a square of Size x Size pixels centred on
// the point (the top-left one of the middle four for an even size). The editor draws
// with the one-pixel brush.
struct TBrush {
  int Size = 1;

  constexpr explicit TBrush(int size = 1) : Size(size) {}

  template <class Visit> void Stamp(int x, int y, Visit &&visit) const {
    if (Size <= 1) {
      visit(x, y);
      return;
    }
    const int x0 = x - (Size - 1) / 2;
    const int y0 = y - (Size - 1) / 2;
    for (int v = y0; v < y0 + Size; ++v)
      for (int u = x0; u < x0 + Size; ++u)
        visit(u, v);
  }
  // The pixels a stamp at each pixel of area can reach.
  TRect Reach(const TRect &area) const {
    if (Size <= 1 || area.Empty())
      return area;
    const int before = (Size - 1) / 2;
    return {area.X - before, area.Y - before, area.W + Size - 1, area.H + Size - 1};
  }
};

} // namespace kq
