// The whole-sprite commands on 256 x 256, 200 frames of 4 layers of noise with a
// side-colour and a z-buffer plane and two extra points per frame: each as its undo step
// made (Do) and taken back (Undo), frames on every thread. Scale 1/2 runs on a sprite of
// 2 x 2 blocks of the same size; the layer commands run on one frame or, for Add Layer
// to All Frames, on every frame.
#include "BenchSprites.h"
#include "editor/core/LayerStackSteps.h"
#include "editor/core/SpriteStep.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using kq::TSpriteChange;
using kq::TSpriteOp;

std::unique_ptr<kq::TKQF> Planes(std::unique_ptr<kq::TKQF> doc) {
  for (auto &frame : doc->Frames) {
    frame->SideCols.assign(doc->PlaneSize(), 0);
    frame->ZBuffer.assign(doc->PlaneSize(), 0);
    for (size_t i = 0; i < doc->PlaneSize(); i += 7)
      frame->SideCols[i] = 1;
    for (size_t i = 0; i < doc->PlaneSize(); ++i)
      frame->ZBuffer[i] = static_cast<uint8_t>(i);
    frame->SetExtraPoints({{-128, 127, 3}, {5, -6, 7}});
  }
  return doc;
}

kq::TKQF &Noise() {
  static auto doc = Planes(kqbench::NoiseSprite(256, 200, 7));
  return *doc;
}

kq::TKQF &Blocks() {
  static auto doc = [] {
    auto d = Planes(kqbench::NoiseSprite(128, 200, 9));
    kq::ApplySpriteChange(*d, TSpriteChange::Scale(true, 2));
    return d;
  }();
  return *doc;
}

// state.range(0): 0 Do, 1 Undo.
void Run(benchmark::State &state, kq::TKQF &doc, const TSpriteChange &change) {
  const bool undo = state.range(0) == 1;
  for (auto _ : state) {
    kq::TSpriteStep step(change, "bench", 0);
    if (undo) {
      state.PauseTiming();
      step.Redo(doc);
      state.ResumeTiming();
      step.Undo(doc);
    } else {
      step.Redo(doc);
      state.PauseTiming();
      step.Undo(doc);
      state.ResumeTiming();
    }
  }
  state.SetLabel(undo ? "undo" : "do");
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * doc.FrameCount(),
                                                  benchmark::Counter::kIsRate);
}

void BM_CanvasGrow(benchmark::State &state) {
  Run(state, Noise(), kq::CanvasSizeChange(Noise(), 320, 300, kq::TAnchor::Centre));
}
void BM_CanvasCrop(benchmark::State &state) {
  Run(state, Noise(), kq::CropChange({40, 50, 150, 130}));
}
void BM_Trim(benchmark::State &state) {
  // The noise reaches every edge: the bounds are searched in full and the canvas stays.
  for (auto _ : state)
    benchmark::DoNotOptimize(kq::TrimChange(Noise()));
}
void BM_ScaleUp2(benchmark::State &state) {
  Run(state, Noise(), TSpriteChange::Scale(true, 2));
}
void BM_ScaleDown2(benchmark::State &state) {
  Run(state, Blocks(), TSpriteChange::Scale(false, 2));
}
void BM_FlipHorizontal(benchmark::State &state) {
  Run(state, Noise(), TSpriteChange::Flip(TSpriteOp::FlipHorizontal));
}
void BM_FlipVertical(benchmark::State &state) {
  Run(state, Noise(), TSpriteChange::Flip(TSpriteOp::FlipVertical));
}
void BM_Rotate180(benchmark::State &state) {
  Run(state, Noise(), TSpriteChange::Flip(TSpriteOp::Rotate180));
}
void BM_AddLayerToAllFrames(benchmark::State &state) {
  for (auto _ : state) {
    kq::TLayerToAllFramesStep step(0, 1);
    step.Redo(Noise());
    step.Undo(Noise());
  }
  state.SetLabel("do + undo");
}
void BM_MergeDown(benchmark::State &state) {
  for (auto _ : state) {
    kq::TMergeDownStep step(0, 4);
    step.Redo(Noise());
    step.Undo(Noise());
  }
  state.SetLabel("do + undo, one frame");
}

#define KQ_BOTH(name) BENCHMARK(name)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()
KQ_BOTH(BM_CanvasGrow);
KQ_BOTH(BM_CanvasCrop);
KQ_BOTH(BM_ScaleUp2);
KQ_BOTH(BM_ScaleDown2);
KQ_BOTH(BM_FlipHorizontal);
KQ_BOTH(BM_FlipVertical);
KQ_BOTH(BM_Rotate180);
BENCHMARK(BM_Trim)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AddLayerToAllFrames)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MergeDown)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
