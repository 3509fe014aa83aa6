// Animated picture export of 200 frames of 256 x 256, in memory: animated WebP
// (lossless) and GIF (octree palette, cropped frames), each over two sprites:
//   Rendered: a shaded ball with a turning band over transparency, like a pre-rendered
//             unit (about 2000 colours, every frame differs over the whole ball);
//   Noise:    4 layers of random colours with holes (every pixel differs every frame;
//             the worst case for both encoders and the quantizer).
// The stale composites are rebuilt in the first pass only, as in the editor, where
// they are mostly built already.
#include "BenchSprites.h"
#include "anim/AnimExport.h"
#include "colour/Palette16.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

std::unique_ptr<kq::TKQF> RenderedSprite(uint16_t size, int frames) {
  auto doc = std::make_unique<kq::TKQF>(size, size);
  doc->AddFrames(frames);
  const double c = (size - 1) / 2.0;
  const double r = size * 0.4;
  for (int n = 0; n < frames; ++n) {
    kq::TKQFFrame &f = doc->GetFrame(n);
    doc->EnsureLayerPlanes(f.Layers[1]);
    const double turn = 2 * std::numbers::pi * n / frames;
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        const double dx = (x - c) / r, dy = (y - c) / r, d2 = dx * dx + dy * dy;
        if (d2 > 1)
          continue;
        const double light = std::clamp(0.35 + 0.65 * (1 - d2) * (0.8 - 0.3 * (dx + dy)), 0.0, 1.0);
        const bool band = std::sin(dx * 5 * std::cos(turn) + dy * 5 * std::sin(turn)) > 0.3;
        const auto i = static_cast<size_t>(y) * size + static_cast<size_t>(x);
        const auto v = static_cast<uint8_t>(255 * light);
        f.Layers[1].Pixels[i] = band ? kq::RGBToColor16(v / 4, v, v / 3) : kq::RGBToColor16(v, v / 2, v / 5);
        f.Layers[1].Alpha[i] = d2 > 0.96 ? 128 : 255;
      }
    f.Dirty = true;
  }
  return doc;
}

kq::TKQF &Sprite(int kind) {
  static auto rendered = RenderedSprite(256, 200);
  static auto noise = kqbench::NoiseSprite(256, 200, 7);
  return kind == 0 ? *rendered : *noise;
}

void Export(benchmark::State &state, kq::TAnimFormat format) {
  kq::TKQF &doc = Sprite(static_cast<int>(state.range(0)));
  kq::TAnimOptions options;
  options.Format = format;
  options.Scale = static_cast<int>(state.range(1));
  size_t bytes = 0;
  for (auto _ : state)
    bytes = kq::EncodeAnimation(doc, options).size();
  state.counters["KB"] = static_cast<double>(bytes) / 1024;
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(doc.FrameCount()),
                                                  benchmark::Counter::kIsIterationInvariantRate);
  state.SetLabel(state.range(0) == 0 ? "rendered" : "noise");
}

void WebP(benchmark::State &state) {
  Export(state, kq::TAnimFormat::WebP);
}
void Gif(benchmark::State &state) {
  Export(state, kq::TAnimFormat::Gif);
}

} // namespace

// {sprite (0 rendered, 1 noise), scale}
BENCHMARK(WebP)->Args({0, 1})->Args({1, 1})->Args({0, 2})->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(Gif)->Args({0, 1})->Args({1, 1})->Args({0, 2})->Unit(benchmark::kMillisecond)->Iterations(3);
