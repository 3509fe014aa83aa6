#pragma once

// The flood region of the fill tool: the pixels 4-connected to a seed inside a clip
// rectangle for which `same` holds. Found by scanlines - each row run is taken whole,
// and the rows above and below are searched along it - into a list of row runs before
// anything is changed, so the caller may then write into the very plane `same` reads.
// Memory is one byte per pixel of the clip rectangle plus the runs, taken once per
// fill; nothing is allocated per pixel.
#include "raster/Rect.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kq {

class TFloodRegion {
public:
  struct TRun {
    int Y = 0;
    int X = 0;
    int Count = 0;
  };

  // same(i) for plane index i = x + y * width says whether pixel (x, y) belongs to the
  // region; the seed must belong to it, or the region stays empty. A seed outside clip
  // gives an empty region.
  template <class Same> void Find(int width, const TRect &clip, int seedX, int seedY, Same &&same);

  const std::vector<TRun> &Runs() const { return runs_; }
  // The smallest rectangle holding the region (empty for none).
  const TRect &Bounds() const { return bounds_; }
  int64_t PixelCount() const { return pixels_; }

private:
  struct TSeed {
    int X;
    int Y;
  };
  std::vector<uint8_t> visited_; // clip-sized, row-major
  std::vector<TSeed> stack_;
  std::vector<TRun> runs_;
  TRect bounds_;
  int64_t pixels_ = 0;
};

template <class Same>
void TFloodRegion::Find(int width, const TRect &clip, int seedX, int seedY, Same &&same) {
  runs_.clear();
  stack_.clear();
  bounds_ = {};
  pixels_ = 0;
  if (clip.Empty() || seedX < clip.X || seedY < clip.Y || seedX >= clip.XEnd() || seedY >= clip.YEnd())
    return;
  visited_.assign(static_cast<size_t>(clip.PixelCount()), 0);
  const auto planeIndex = [width](int x, int y) {
    return static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
  };
  const auto visitedAt = [&](int x, int y) -> uint8_t & {
    return visited_[static_cast<size_t>(y - clip.Y) * static_cast<size_t>(clip.W) +
                    static_cast<size_t>(x - clip.X)];
  };
  const auto open = [&](int x, int y) { return visitedAt(x, y) == 0 && same(planeIndex(x, y)); };

  int x0 = clip.XEnd();
  int y0 = clip.YEnd();
  int x1 = clip.X - 1;
  int y1 = clip.Y - 1;
  stack_.push_back({seedX, seedY});
  while (!stack_.empty()) {
    const TSeed s = stack_.back();
    stack_.pop_back();
    if (!open(s.X, s.Y))
      continue;
    // The whole run of the row through the seed.
    int left = s.X;
    while (left > clip.X && open(left - 1, s.Y))
      --left;
    int right = s.X;
    while (right + 1 < clip.XEnd() && open(right + 1, s.Y))
      ++right;
    std::fill(&visitedAt(left, s.Y), &visitedAt(right, s.Y) + 1, uint8_t{1});
    runs_.push_back({s.Y, left, right - left + 1});
    pixels_ += right - left + 1;
    x0 = std::min(x0, left);
    x1 = std::max(x1, right);
    y0 = std::min(y0, s.Y);
    y1 = std::max(y1, s.Y);
    // One seed for each stretch of open pixels above and below the run.
    for (const int y : {s.Y - 1, s.Y + 1}) {
      if (y < clip.Y || y >= clip.YEnd())
        continue;
      bool inStretch = false;
      for (int x = left; x <= right; ++x) {
        const bool o = open(x, y);
        if (o && !inStretch)
          stack_.push_back({x, y});
        inStretch = o;
      }
    }
  }
  if (!runs_.empty())
    bounds_ = TRect::FromEdges(x0, y0, x1, y1);
}

} // namespace kq
