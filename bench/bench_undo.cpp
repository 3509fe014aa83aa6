// Undo on a 1024 x 1024 layer: committing a change of the whole plane (one copy of
// its 3 MiB), committing a small stroke, and undoing plus redoing the whole-plane step
// including the re-render of the shown layer picture.
#include "editor/core/DrawingTools.h"
#include "editor/core/EditUndo.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

void Show1024(kq::TEditorStuff &ed) {
  ed.Document = std::make_unique<kq::TKQF>(1024, 1024);
  ed.Document->AddFrames(1);
  kq::TKQFFrame &frame = ed.Document->GetFrame(0);
  kq::TKQFLayer &layer = frame.Layers[1];
  ed.Document->EnsureLayerPlanes(layer);
  std::mt19937 rng(7);
  for (size_t i = 0; i < layer.Pixels.size(); ++i) {
    layer.Pixels[i] = static_cast<uint16_t>(rng());
    layer.Alpha[i] = static_cast<uint8_t>(rng());
  }
  ed.Frame = &frame;
  ed.RefreshLayer(1);
  ed.DrawLocked = false;
  kq::CommitUndo(ed);
}

void CommitWholePlane(benchmark::State &state) {
  kq::TEditorStuff ed;
  Show1024(ed);
  for (auto _ : state) {
    ed.DirtyRect = {0, 0, 1024, 1024};
    kq::CommitUndo(ed);
    benchmark::DoNotOptimize(ed.UndoSnapshot.data());
    state.PauseTiming();
    ed.Undo.ClearUndo();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * 1024 * 1024 * 3);
}
BENCHMARK(CommitWholePlane)->Unit(benchmark::kMillisecond);

void CommitStroke(benchmark::State &state) {
  kq::TEditorStuff ed;
  Show1024(ed);
  for (auto _ : state) {
    kq::ApplyToolAlong(ed, 100, 100, 400, 180, 1);
    kq::CommitUndo(ed);
    if (ed.Undo.UndoList.size() > 1000) {
      state.PauseTiming();
      ed.Undo.ClearUndo();
      state.ResumeTiming();
    }
  }
  state.SetLabel("a 300-pixel line");
}
BENCHMARK(CommitStroke)->Unit(benchmark::kMicrosecond);

void UndoRedoWholePlane(benchmark::State &state) {
  kq::TEditorStuff ed;
  Show1024(ed);
  ed.DirtyRect = {0, 0, 1024, 1024};
  kq::CommitUndo(ed);
  for (auto _ : state) {
    kq::UndoCurrentPlane(ed);
    kq::RedoCurrentPlane(ed);
  }
  state.SetLabel("one undo and one redo, each re-rendering the layer picture");
}
BENCHMARK(UndoRedoWholePlane)->Unit(benchmark::kMillisecond);

} // namespace
