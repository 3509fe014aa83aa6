// The companion-file tools on a 256 x 256 sprite of 200 frames: what one edit of a
// number box costs (ApplyOffsets, ApplyZRange), measuring the file's depth range over
// the boxes against expanding every canvas, and one picture of each preview, also for
// a canvas that offsets have made 64000 pixels a side.
#include "document/ChannelFile.h"
#include "tools/core/OffsetTool.h"
#include "tools/core/ToolPreview.h"
#include "tools/core/ZBufferTool.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int kSide = 256;
constexpr int kFrames = 200;

// An ellipse with depths falling off to its rim, a little smaller than the canvas.
const kq::TKQ_File &Sprite() {
  static const kq::TKQ_File file = [] {
    kq::TKQ_File f('Z');
    f.Width = kSide;
    f.Height = kSide;
    f.AddFrames(kFrames);
    const size_t n = size_t{kSide} * kSide;
    std::vector<uint8_t> index(n), depth(n);
    for (int k = 0; k < kFrames; ++k) {
      for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
          const double dx = (x - 128.0) / 110;
          const double dy = (y - 128.0) / (70 + k % 40);
          const double r = dx * dx + dy * dy;
          const size_t i = size_t(y) * kSide + size_t(x);
          index[i] = r < 1 ? static_cast<uint8_t>(25 + (x + k) % 200) : 0;
          depth[i] = r < 1 ? static_cast<uint8_t>(20 + 200 * (1 - r)) : 0;
        }
      f.StoreFrame(k, index, depth);
    }
    return f;
  }();
  return file;
}

double BoxPixels(const kq::TKQ_File &file) {
  double n = 0;
  for (const kq::TChannelFrame &f : file.Frames)
    n += static_cast<double>(f.BoxSize());
  return n;
}

void BM_ApplyOffsets(benchmark::State &state) {
  const kq::TKQ_File &source = Sprite();
  kq::TKQ_File modified = source;
  int dx = 0;
  for (auto _ : state) {
    kq::ApplyOffsets(source, modified, ++dx % 50, -3);
    benchmark::DoNotOptimize(modified.Width);
  }
}
BENCHMARK(BM_ApplyOffsets);

void BM_ApplyZRange(benchmark::State &state) {
  const kq::TKQ_File &source = Sprite();
  kq::TKQ_File modified = source;
  const kq::TFileZRange range = kq::MeasureZRange(source);
  for (auto _ : state) {
    kq::ApplyZRange(source, modified, range, kq::NewZRange(10, 240));
    benchmark::DoNotOptimize(modified.Frames.front().ZValues.data());
  }
  state.counters["pixels/s"] =
      benchmark::Counter(BoxPixels(source), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ApplyZRange)->Unit(benchmark::kMillisecond);

void BM_MeasureZRangeOverBoxes(benchmark::State &state) {
  const kq::TKQ_File &source = Sprite();
  for (auto _ : state)
    benchmark::DoNotOptimize(kq::MeasureZRange(source));
}
BENCHMARK(BM_MeasureZRangeOverBoxes)->Unit(benchmark::kMillisecond);

// What measuring cost when every frame's canvas was expanded first.
void BM_MeasureZRangeExpanded(benchmark::State &state) {
  const kq::TKQ_File &source = Sprite();
  for (auto _ : state) {
    kq::TFileZRange range;
    for (int i = 0; i < source.FrameCount(); ++i) {
      const std::vector<uint8_t> depth = source.ExpandZBuffer(i);
      const auto [lo, hi] = std::minmax_element(depth.begin(), depth.end());
      range.FileMinZ = std::min(range.FileMinZ, *lo);
      range.FileMaxZ = std::max(range.FileMaxZ, *hi);
    }
    benchmark::DoNotOptimize(range);
  }
}
BENCHMARK(BM_MeasureZRangeExpanded)->Unit(benchmark::kMillisecond);

void BM_PreviewFrame(benchmark::State &state) {
  const kq::TKQ_File &source = Sprite();
  kq::TTriplePalette palette{};
  const kq::TPreviewSize size = kq::PreviewSizeFor(kSide, kSide, kSide, kSide, 185);
  int frame = 0;
  for (auto _ : state) {
    const kq::Image colour = kq::ColourPreview(source, frame, palette, size);
    const kq::Image depth = kq::DepthPreview(source, frame, size);
    benchmark::DoNotOptimize(colour.data());
    benchmark::DoNotOptimize(depth.data());
    frame = (frame + 1) % kFrames;
  }
}
BENCHMARK(BM_PreviewFrame)->Unit(benchmark::kMicrosecond);

void BM_PreviewFrameOfAFarMovedCopy(benchmark::State &state) {
  kq::TKQ_File moved = Sprite();
  kq::ApplyOffsets(Sprite(), moved, 31000, -31000);
  const kq::TPreviewSize size = kq::PreviewSizeFor(moved.Width, moved.Height, kSide, kSide, 185);
  kq::TTriplePalette palette{};
  for (auto _ : state)
    benchmark::DoNotOptimize(kq::ColourPreview(moved, 0, palette, size).data());
  state.SetLabel(std::to_string(moved.Width) + " x " + std::to_string(moved.Height) + " canvas");
}
BENCHMARK(BM_PreviewFrameOfAFarMovedCopy)->Unit(benchmark::kMicrosecond);

// Expanding this copy's canvases would take 3.9 GB a frame; the boxes are all there is.
void BM_MeasureZRangeOfAFarMovedCopy(benchmark::State &state) {
  kq::TKQ_File moved = Sprite();
  kq::ApplyOffsets(Sprite(), moved, 31000, -31000);
  for (auto _ : state)
    benchmark::DoNotOptimize(kq::MeasureZRange(moved));
}
BENCHMARK(BM_MeasureZRangeOfAFarMovedCopy)->Unit(benchmark::kMillisecond);

} // namespace
