/*
 * Scales ARGB pictures, either to fit a square box or by a whole factor. FitSize gives the target
 * size with proportions kept. ScaleToFit picks Enlarge when neither side shrinks; Enlarge takes
 * the source pixel under each target pixel's centre. Otherwise it picks Reduce, a box filter over
 * the span of source pixels that each target pixel covers. ScaleNearest repeats every pixel into a
 * scale x scale block and reuses out when its size already matches.
 */
#include "raster/ImageScale.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace kq {

namespace {

// For each target index, the first source index it takes, plus the source's end, so
// that [starts[i], starts[i + 1]) is its span. With target <= source the spans
// partition the source and none is empty.
std::vector<int> SpanStarts(int source, int target) {
  std::vector<int> starts(static_cast<size_t>(target) + 1);
  // Example: source 10 and target 4 give 0, 2, 5, 7, 10, which are spans of 2, 3, 2 and 3 pixels.
  // The entry at i == target is always source itself.
  for (int i = 0; i <= target; ++i)
    starts[static_cast<size_t>(i)] = static_cast<int>(static_cast<int64_t>(i) * source / target);
  return starts;
}

Image Enlarge(const Image &source, TFitSize fit) {
  Image out(fit.Width, fit.Height);
  // Sample each target pixel's centre.
  std::vector<int> column(static_cast<size_t>(fit.Width));
  // floor((2x + 1) * sw / (2 * tw)) always stays below sw, because 2x + 1 is at most 2tw - 1. With
  // sw 3 and tw 7, x values 0, 3 and 6 take columns 0, 1 and 2.
  for (int x = 0; x < fit.Width; ++x)
    column[static_cast<size_t>(x)] =
        static_cast<int>((int64_t{2} * x + 1) * source.width() / (int64_t{2} * fit.Width));
  for (int y = 0; y < fit.Height; ++y) {
    // Rows are picked the same way, in 64-bit arithmetic, so that large products cannot overflow
    // int.
    const uint32_t *in =
        source.row(static_cast<int>((int64_t{2} * y + 1) * source.height() / (int64_t{2} * fit.Height)));
    uint32_t *to = out.row(y);
    for (int x = 0; x < fit.Width; ++x)
      to[x] = in[column[static_cast<size_t>(x)]];
  }
  return out;
}

Image Reduce(const Image &source, TFitSize fit) {
  Image out(fit.Width, fit.Height);
  const std::vector<int> xs = SpanStarts(source.width(), fit.Width);
  const std::vector<int> ys = SpanStarts(source.height(), fit.Height);
  // Per target column of the current target row: alpha sum and alpha-weighted colours.
  struct Sum {
    uint64_t A = 0, R = 0, G = 0, B = 0;
  };
  std::vector<Sum> sums(static_cast<size_t>(fit.Width));
  for (int ty = 0; ty < fit.Height; ++ty) {
    // The sums hold one target row only, so they restart for each target row, and every source row
    // is read exactly once.
    std::fill(sums.begin(), sums.end(), Sum{});
    for (int y = ys[static_cast<size_t>(ty)]; y < ys[static_cast<size_t>(ty) + 1]; ++y) {
      const uint32_t *in = source.row(y);
      for (int tx = 0; tx < fit.Width; ++tx) {
        Sum &s = sums[static_cast<size_t>(tx)];
        for (int x = xs[static_cast<size_t>(tx)]; x < xs[static_cast<size_t>(tx) + 1]; ++x) {
          const uint32_t p = in[x];
          const uint32_t a = AlphaOf(p);
          s.A += a;
          s.R += a * RedOf(p);
          s.G += a * GreenOf(p);
          s.B += a * BlueOf(p);
        }
      }
    }
    const uint64_t rows =
        static_cast<uint64_t>(ys[static_cast<size_t>(ty) + 1] - ys[static_cast<size_t>(ty)]);
    uint32_t *to = out.row(ty);
    for (int tx = 0; tx < fit.Width; ++tx) {
      const Sum &s = sums[static_cast<size_t>(tx)];
      // Alpha is averaged over every pixel of the block, so clear pixels thin it. The colours are
      // divided by the alpha sum only.
      const uint64_t count =
          rows * static_cast<uint64_t>(xs[static_cast<size_t>(tx) + 1] - xs[static_cast<size_t>(tx)]);
      if (s.A == 0) {
        to[tx] = 0;
        continue;
      }
      // Rounded means. One opaque pixel with red 200 plus one clear pixel gives red (51000 + 127)
      // / 255 = 200 and alpha (255 + 1) / 2 = 128.
      auto mean = [&](uint64_t weighted) { return static_cast<uint8_t>((weighted + s.A / 2) / s.A); };
      to[tx] = MakeARGB(static_cast<uint8_t>((s.A + count / 2) / count), mean(s.R), mean(s.G), mean(s.B));
    }
  }
  return out;
}

} // namespace

TFitSize FitSize(int width, int height, int size) {
  if (width <= 0 || height <= 0 || size <= 0)
    return {};
  const int64_t longer = std::max(width, height);
  auto side = [&](int v) {
    // Rounds half up and clamps to 1. Example: 300 x 100 into 64 gives (19200 + 150) / 300 = 64 by
    // (6400 + 150) / 300 = 21.
    return static_cast<int>(std::max<int64_t>(1, (int64_t{v} * size + longer / 2) / longer));
  };
  return {side(width), side(height)};
}

Image ScaleToFit(const Image &source, int size) {
  const TFitSize fit = FitSize(source.width(), source.height(), size);
  // A zero width only comes from FitSize rejecting an empty picture or a size below 1.
  if (source.isNull() || fit.Width == 0)
    return {};
  // An equal size also lands here; centre sampling then maps each pixel to itself, so the result
  // is a plain copy.
  if (fit.Width >= source.width() && fit.Height >= source.height())
    return Enlarge(source, fit);
  return Reduce(source, fit);
}

void ScaleNearest(const Image &source, int scale, Image &out) {
  const int w = source.width();
  const int h = source.height();
  if (out.width() != w * scale || out.height() != h * scale || out.isNull())
    out.resize(w * scale, h * scale);
  for (int y = 0; y < h; ++y) {
    const uint32_t *in = source.row(y);
    uint32_t *first = out.row(y * scale);
    for (int x = 0; x < w; ++x)
      std::fill_n(first + static_cast<size_t>(x) * static_cast<size_t>(scale), scale, in[x]);
    // The first row of the block is built pixel by pixel, and the other scale - 1 rows copy it
    // whole.
    for (int k = 1; k < scale; ++k)
      std::copy_n(first, static_cast<size_t>(w) * static_cast<size_t>(scale), out.row(y * scale + k));
  }
}

} // namespace kq
