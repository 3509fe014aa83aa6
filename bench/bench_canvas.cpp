// The canvas work of the editor state: rendering every layer picture of a frame (the
// core of a frame switch) and composing the visible pictures over the background.
// A 256 x 256 frame with 255 layers, either "objects" (each layer one opaque 48 x 48
// block with a soft edge) or "full" (every layer covers the frame, alpha mixed).
#include "editor/core/EdUnit.h"
#include "raster/Checker.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

void FillFrame(kq::TEditorStuff &ed, bool full) {
  ed.Document = std::make_unique<kq::TKQF>(256, 256);
  ed.Document->AddFrames(1);
  kq::TKQFFrame &frame = ed.Document->GetFrame(0);
  ed.Document->AddLayers(frame, 254);
  std::mt19937 rng(11);
  for (int l = 1; l <= 255; ++l) {
    kq::TKQFLayer &layer = frame.Layers[static_cast<size_t>(l)];
    ed.Document->EnsureLayerPlanes(layer);
    const int bx = static_cast<int>(rng() % 208);
    const int by = static_cast<int>(rng() % 208);
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x) {
        const size_t i = static_cast<size_t>(y) * 256 + static_cast<size_t>(x);
        layer.Pixels[i] = static_cast<uint16_t>(rng());
        if (full) {
          const uint32_t r = rng() & 3;
          layer.Alpha[i] = r == 0 ? 0 : r == 1 ? 128 : 255;
        } else {
          const bool inside = x >= bx && x < bx + 48 && y >= by && y < by + 48;
          const bool edge = inside && (x == bx || y == by || x == bx + 47 || y == by + 47);
          layer.Alpha[i] = !inside ? 0 : edge ? 100 : 255;
        }
      }
  }
  frame.Dirty = true;
  ed.Frame = &frame;
  ed.SetBackground(kq::TileToSize(kq::Checker1(), 256, 256));
}

void RenderAllLayers(benchmark::State &state) {
  kq::TEditorStuff ed;
  FillFrame(ed, state.range(0) != 0);
  for (auto _ : state) {
    for (int i = 1; i <= 255; ++i)
      ed.RefreshLayer(i);
    benchmark::DoNotOptimize(ed.Pictures[254].Picture.data());
  }
  state.SetItemsProcessed(state.iterations() * 255 * 256 * 256);
  state.SetLabel(state.range(0) != 0 ? "full layers" : "object layers");
}
BENCHMARK(RenderAllLayers)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void ComposeFrame(benchmark::State &state) {
  kq::TEditorStuff ed;
  FillFrame(ed, state.range(0) != 0);
  for (int i = 1; i <= 255; ++i)
    ed.RefreshLayer(i);
  std::vector<uint32_t> out(256 * 256);
  for (auto _ : state) {
    kq::ComposeCanvas(ed, {0, 0, 256, 256}, out.data(), 256);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * 256 * 256);
  state.SetLabel(state.range(0) != 0 ? "full layers" : "object layers");
}
BENCHMARK(ComposeFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The sprite pixels behind a 1920 x 1080 view at zoom 8 of a one-layer 1024 x 1024 sprite.
void ComposeViewport1024Zoom8(benchmark::State &state) {
  kq::TEditorStuff ed;
  ed.Document = std::make_unique<kq::TKQF>(1024, 1024);
  ed.Document->AddFrames(1);
  kq::TKQFFrame &frame = ed.Document->GetFrame(0);
  kq::TKQFLayer &layer = frame.Layers[1];
  ed.Document->EnsureLayerPlanes(layer);
  std::fill(layer.Alpha.begin(), layer.Alpha.end(), uint8_t{200});
  ed.Frame = &frame;
  ed.RefreshLayer(1);
  ed.SetBackground(kq::TileToSize(kq::Checker1(), 1024, 1024));
  std::vector<uint32_t> out(240 * 135);
  for (auto _ : state) {
    kq::ComposeCanvas(ed, {100, 100, 240, 135}, out.data(), 240);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(ComposeViewport1024Zoom8)->Unit(benchmark::kMicrosecond);

} // namespace
