// The fill, line and rectangle tools on a 1024 x 1024 sprite, as the window calls
// them (planes, the shown picture and the pending undo rectangle), in RGB and in the
// z-buffer: a fill of the whole sprite (alone, and with the commit that makes it an
// undo step), a full-width line, a rectangle round the sprite (outline and filled),
// and one move of a line drag (taking the last line back and drawing the next).
#include "editor/core/EditUndo.h"
#include "editor/core/ShapeTools.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kSide = 1024;

// An editor showing frame 0 of a one-layer opaque sprite, drawing allowed, in the
// given edit type.
std::unique_ptr<kq::TEditorStuff> Shown(int editType) {
  auto ed = std::make_unique<kq::TEditorStuff>();
  ed->Document = std::make_unique<kq::TKQF>(kSide, kSide);
  ed->Document->AddFrames(1);
  kq::TKQFFrame &frame = ed->Document->GetFrame(0);
  kq::TKQFLayer &layer = frame.Layers[1];
  ed->Document->EnsureLayerPlanes(layer);
  std::fill(layer.Pixels.begin(), layer.Pixels.end(), uint16_t{0x1234});
  std::fill(layer.Alpha.begin(), layer.Alpha.end(), uint8_t{255});
  frame.Dirty = true;
  ed->Frame = &frame;
  ed->Layer = &layer;
  ed->RefreshLayer(1);
  ed->RenderSideColsImage();
  ed->RenderZBufferImage();
  ed->EditColours = {
      {{0x000000, 0xFFFFFF}, {0x008000, 0x008000}, {kq::TColor{0x404040}, kq::TColor{0xC0C0C0}}}};
  ed->EditType = static_cast<uint8_t>(editType);
  kq::CommitUndo(*ed);
  ed->DrawLocked = false;
  return ed;
}

const char *TypeName(int64_t type) {
  return type == 0 ? "RGB" : "z-buffer";
}

void BM_FillWholeSprite(benchmark::State &state) {
  auto ed = Shown(static_cast<int>(state.range(0)));
  const bool commit = state.range(1) != 0;
  int slot = 0;
  for (auto _ : state) {
    slot = 1 - slot; // the other colour each time: the region is always the whole sprite
    benchmark::DoNotOptimize(kq::FillAt(*ed, 512, 512, slot));
    if (commit) {
      kq::CommitUndo(*ed);
      ed->History.Clear();
    } else {
      ed->DirtyRect = {};
    }
  }
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
  state.SetLabel(std::string(TypeName(state.range(0))) + (commit ? ", with the undo commit" : ""));
}
BENCHMARK(BM_FillWholeSprite)->Args({0, 0})->Args({2, 0})->Args({0, 1})->Unit(benchmark::kMillisecond);

void BM_FullWidthLine(benchmark::State &state) {
  auto ed = Shown(static_cast<int>(state.range(0)));
  int y = 0;
  for (auto _ : state) {
    y = (y + 37) % kSide;
    benchmark::DoNotOptimize(kq::DrawLine(*ed, 0, y, kSide - 1, kSide - 1 - y, {}));
    ed->DirtyRect = {};
  }
  state.SetItemsProcessed(state.iterations() * kSide);
  state.SetLabel(TypeName(state.range(0)));
}
BENCHMARK(BM_FullWidthLine)->Arg(0)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_RectangleRoundTheSprite(benchmark::State &state) {
  auto ed = Shown(0);
  const bool filled = state.range(0) != 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(kq::DrawRectangle(*ed, 0, 0, kSide - 1, kSide - 1, {.Filled = filled}));
    ed->DirtyRect = {};
  }
  state.SetLabel(filled ? "filled" : "outline");
}
BENCHMARK(BM_RectangleRoundTheSprite)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_LineDragMove(benchmark::State &state) {
  auto ed = Shown(0);
  ed->Tool = kq::LineTool;
  kq::TShapeDrag drag;
  kq::BeginShapeDrag(*ed, drag, 0, 0, 1);
  int x = 0;
  for (auto _ : state) {
    x = (x + 101) % kSide;
    benchmark::DoNotOptimize(kq::DragShapeTo(*ed, drag, kSide - 1 - x / 8, kSide - 1, false, false));
  }
  state.SetLabel("a line across the sprite, taken back and drawn anew");
}
BENCHMARK(BM_LineDragMove)->Unit(benchmark::kMicrosecond);

} // namespace
