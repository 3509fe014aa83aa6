// The document's one history. On a 1024 x 1024 layer: committing a change of the whole
// plane (one copy of its 3 MiB) and a small stroke; undoing and redoing a step on the
// frame shown and on another frame, the switch to that frame included (every picture of
// the frame rendered, the snapshot taken). And what 1000 steps of 16 x 16 strokes on
// the frames of a 256 x 256 sprite of 50 frames cost beyond the strokes' own pixels.
#include "editor/core/DrawingTools.h"
#include "editor/core/EditUndo.h"
#include "editor/core/FrameSwitch.h"
#include "editor/core/Stroke.h"

#include <benchmark/benchmark.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <random>

namespace {

// A sprite of frames x side x side, one layer of noise per frame, frame 0 shown.
void Show(kq::TEditorStuff &ed, int side, int frames) {
  ed.Document = std::make_unique<kq::TKQF>(static_cast<uint16_t>(side), static_cast<uint16_t>(side));
  ed.Document->AddFrames(frames);
  std::mt19937 rng(7);
  for (auto &frame : ed.Document->Frames) {
    kq::TKQFLayer &layer = frame->Layers[1];
    ed.Document->EnsureLayerPlanes(layer);
    for (size_t i = 0; i < layer.Pixels.size(); ++i) {
      layer.Pixels[i] = static_cast<uint16_t>(rng());
      layer.Alpha[i] = static_cast<uint8_t>(rng());
    }
    frame->Dirty = true;
  }
  ed.DrawLocked = false;
  kq::SwitchFrame(ed, 0);
}

void CommitWholePlane(benchmark::State &state) {
  kq::TEditorStuff ed;
  Show(ed, 1024, 1);
  for (auto _ : state) {
    ed.DirtyRect = {0, 0, 1024, 1024};
    kq::CommitUndo(ed);
    benchmark::DoNotOptimize(ed.UndoSnapshot.data());
    state.PauseTiming();
    ed.History.Clear();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * 1024 * 1024 * 3);
}
BENCHMARK(CommitWholePlane)->Unit(benchmark::kMillisecond);

void CommitStroke(benchmark::State &state) {
  kq::TEditorStuff ed;
  Show(ed, 1024, 1);
  for (auto _ : state) {
    kq::ApplyToolAlong(ed, 100, 100, 400, 180, 1);
    kq::CommitUndo(ed);
    if (ed.History.Count() > 1000) {
      state.PauseTiming();
      ed.History.Clear();
      state.ResumeTiming();
    }
  }
  state.SetLabel("a 300-pixel line");
}
BENCHMARK(CommitStroke)->Unit(benchmark::kMicrosecond);

// One step on frame 0 of a 1024 x 1024 sprite: the whole layer (range 1) or a 64 x 64
// stroke. Range 0: 1 while the user looks at frame 1, so that Undo and Redo switch to
// frame 0 first; 0 while frame 0 is shown.
void UndoAndRedo1024(benchmark::State &state, bool redo) {
  const bool elsewhere = state.range(0) != 0;
  const bool whole = state.range(1) != 0;
  kq::TEditorStuff ed;
  Show(ed, 1024, 2);
  ed.DirtyRect = whole ? kq::TRect{0, 0, 1024, 1024} : kq::TRect{300, 300, 64, 64};
  kq::CommitUndo(ed);
  const auto move = [&](bool back) {
    const std::optional<kq::TStepPlace> place = back ? kq::UndoStep(ed) : kq::RedoStep(ed);
    kq::ShowPlace(ed, *place);
  };
  for (auto _ : state) {
    state.PauseTiming();
    if (redo)
      move(true);
    if (elsewhere)
      kq::SwitchFrame(ed, 1);
    state.ResumeTiming();
    move(!redo);
    state.PauseTiming();
    if (!redo)
      move(false);
    state.ResumeTiming();
  }
  state.SetLabel(std::string(redo ? "redo" : "undo") + " of " +
                 (whole ? "the whole layer" : "a 64 x 64 stroke") +
                 (elsewhere ? ", switching to its frame" : " on the frame shown"));
}
void Undo1024(benchmark::State &state) {
  UndoAndRedo1024(state, false);
}
void Redo1024(benchmark::State &state) {
  UndoAndRedo1024(state, true);
}
BENCHMARK(Undo1024)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(Redo1024)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond);

size_t HeapInUse() {
#if defined(__GLIBC__)
  return mallinfo2().uordblks;
#else
  return 0;
#endif
}

void History1000Strokes(benchmark::State &state) {
  constexpr int kSteps = 1000;
  constexpr int kFrames = 50;
  double accounted = 0;
  double measured = 0;
  for (auto _ : state) {
    state.PauseTiming();
    kq::TEditorStuff ed;
    Show(ed, 256, kFrames);
    ed.Tool = kq::PencilTool;
    kq::TStroke stroke;
    // Each frame shown once first: its composite, a cache of the document, is then
    // built and the heap below grows by the history alone.
    for (int f = kFrames - 1; f >= 0; --f)
      kq::SwitchFrame(ed, f);
    const size_t heapBefore = HeapInUse();
    size_t snapshotBefore = ed.UndoSnapshot.capacity();
    state.ResumeTiming();
    for (int k = 0; k < kSteps; ++k) {
      kq::SwitchFrame(ed, k % kFrames);
      // A stroke whose rectangle is 16 x 16, somewhere on the frame.
      const int x = (k * 37) % 240;
      const int y = (k * 53) % 240;
      stroke.Press(ed, x, y, 1, {});
      stroke.Move(ed, x + 15, y + 15, 1, {});
      stroke.Release(ed, x + 15, y + 15, true, {});
    }
    state.PauseTiming();
    const size_t pixels = size_t{kSteps} * 16 * 16 * 3;
    accounted = static_cast<double>(ed.History.Bytes() - pixels);
    measured = static_cast<double>(HeapInUse() - heapBefore) -
               (static_cast<double>(ed.UndoSnapshot.capacity()) - static_cast<double>(snapshotBefore)) -
               static_cast<double>(pixels);
    if (ed.History.Count() != kSteps)
      state.SkipWithError("a stroke did not become one step");
    state.ResumeTiming();
  }
  // Beyond the 750 KiB of the strokes' own old pixels.
  state.counters["overhead_KiB"] = accounted / 1024;
  state.counters["heap_overhead_KiB"] = measured / 1024;
  state.SetLabel("1000 strokes of 16 x 16 on 50 frames of 256 x 256, with the frame switches");
}
BENCHMARK(History1000Strokes)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
