// The core of the animation views on a 1024 x 1024 sprite of 30 frames with 4 layers:
// - the playing preview: the first pass, where every frame's composite is stale and each
//   frame is rebuilt, rendered and scaled once; then a frame taken from the pictures held;
// - the onion skin: building it at a frame switch (two neighbours and the background),
//   and composing the canvas pixels of a 1920 x 1080 view at zoom 8 with it on.
#include "editor/core/EdUnit.h"
#include "editor/core/PlaybackFrames.h"
#include "raster/Checker.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>

namespace {

constexpr int kSize = 1024;
constexpr int kFrames = 30;
constexpr int kLayers = 4;
constexpr int kPreviewBox = 128;

// Each layer a block of random colours over a third of the frame, moving from frame to
// frame, with soft edges; layer 1 opaque over the whole frame. With noisyAlpha the upper
// layers are opaque or transparent at random pixel by pixel instead: the worst case for
// the composite.
std::unique_ptr<kq::TKQF> AnimatedSprite(bool noisyAlpha) {
  auto doc = std::make_unique<kq::TKQF>(kSize, kSize);
  doc->AddFrames(kFrames);
  std::mt19937 rng(7);
  for (int f = 0; f < kFrames; ++f) {
    kq::TKQFFrame &frame = doc->GetFrame(f);
    doc->AddLayers(frame, kLayers - 1);
    for (int l = 1; l <= kLayers; ++l) {
      kq::TKQFLayer &layer = frame.Layers[static_cast<size_t>(l)];
      doc->EnsureLayerPlanes(layer);
      const int x0 = (f * 17 + l * 100) % (kSize / 2);
      for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
          const size_t i = static_cast<size_t>(y) * kSize + static_cast<size_t>(x);
          layer.Pixels[i] = static_cast<uint16_t>(rng());
          if (l == 1) {
            layer.Alpha[i] = 255;
          } else if (noisyAlpha) {
            layer.Alpha[i] = (rng() & 1) != 0 ? 200 : 0;
          } else {
            const bool inside = x >= x0 && x < x0 + kSize / 3 && y >= x0 / 2 && y < x0 / 2 + kSize / 3;
            layer.Alpha[i] = inside ? static_cast<uint8_t>(128 + (rng() & 127)) : 0;
          }
        }
    }
    frame.Dirty = true;
  }
  return doc;
}

kq::TKQF &Sprite(bool noisyAlpha = false) {
  static const std::unique_ptr<kq::TKQF> blocks = AnimatedSprite(false);
  static const std::unique_ptr<kq::TKQF> noisy = AnimatedSprite(true);
  return noisyAlpha ? *noisy : *blocks;
}

void PlaybackFirstPassAllDirty(benchmark::State &state) {
  kq::TKQF &doc = Sprite(state.range(0) != 0);
  kq::TPlaybackFrames frames;
  for (auto _ : state) {
    state.PauseTiming();
    for (auto &frame : doc.Frames)
      frame->Dirty = true;
    frames.Reset(kFrames, 0, kPreviewBox);
    state.ResumeTiming();
    for (int f = 0; f < kFrames; ++f)
      benchmark::DoNotOptimize(frames.Picture(doc, f).data());
  }
  // Frames per second: 1000 / that is the time per frame in milliseconds.
  state.SetItemsProcessed(state.iterations() * kFrames);
  state.SetLabel(state.range(0) != 0 ? "noisy alpha" : "blocks");
}
BENCHMARK(PlaybackFirstPassAllDirty)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void PlaybackNextFrameFromCache(benchmark::State &state) {
  kq::TKQF &doc = Sprite();
  kq::TPlaybackFrames frames;
  frames.Reset(kFrames, 0, kPreviewBox);
  for (int f = 0; f < kFrames; ++f)
    frames.Picture(doc, f);
  int f = 0;
  for (auto _ : state) {
    f = kq::NextPlaybackFrame(f, kFrames);
    benchmark::DoNotOptimize(frames.Picture(doc, f).data());
  }
  state.SetLabel(std::to_string(frames.Renders()) + " renders for " + std::to_string(kFrames) + " frames");
}
BENCHMARK(PlaybackNextFrameFromCache)->Unit(benchmark::kNanosecond);

// What the onion skin adds to a frame switch: both neighbours faded over the background.
void OnionSkinAtFrameSwitch(benchmark::State &state) {
  kq::TKQF &doc = Sprite();
  const kq::Image background = kq::TileToSize(kq::Checker1(), kSize, kSize);
  kq::TOnionSkin onion;
  int f = 0;
  for (auto _ : state) {
    f = kq::NextPlaybackFrame(f, kFrames);
    onion.Show(doc, f, background);
    benchmark::DoNotOptimize(onion.Underlay().data());
  }
}
BENCHMARK(OnionSkinAtFrameSwitch)->Unit(benchmark::kMillisecond);

// The sprite pixels behind a 1920 x 1080 view at zoom 8, the onion skin off and on.
void ComposeViewportZoom8(benchmark::State &state) {
  kq::TEditorStuff ed;
  ed.Document = std::make_unique<kq::TKQF>(kSize, kSize);
  ed.Document->AddFrames(3);
  for (auto &frame : ed.Document->Frames) {
    kq::TKQFLayer &layer = frame->Layers[1];
    ed.Document->EnsureLayerPlanes(layer);
    std::fill(layer.Alpha.begin(), layer.Alpha.end(), uint8_t{200});
    frame->Dirty = true;
  }
  ed.Frame = &ed.Document->GetFrame(1);
  ed.RefreshLayer(1);
  ed.SetBackground(kq::TileToSize(kq::Checker1(), kSize, kSize));
  if (state.range(0) != 0)
    ed.ShowOnionSkin(1);
  std::vector<uint32_t> out(240 * 135);
  for (auto _ : state) {
    kq::ComposeCanvas(ed, {100, 100, 240, 135}, out.data(), 240);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetLabel(state.range(0) != 0 ? "onion skin on" : "onion skin off");
}
BENCHMARK(ComposeViewportZoom8)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
