/*
 * Runs the commands that rearrange layers on the frame shown. Each command checks its Can* rule,
 * then builds a layer swap, a renamed insertion, a merge or an all-frames step and passes it to
 * RunStep. The Can* tests read the shown frame through ed.Frame, except CanAddLayerToAllFrames,
 * which checks every frame of the document because that step changes them all. A refused command
 * throws before any step is built.
 */
#include "editor/core/LayerStackCommands.h"

#include "base/Error.h"
#include "editor/core/EditUndo.h"
#include "editor/core/LayerOperations.h"
#include "editor/core/LayerStackSteps.h"
#include "editor/core/LayerStep.h"

#include <algorithm>

namespace kq {

bool CanMoveLayer(const TEditorStuff &ed, int step) {
  if (ShownFrameIndex(ed) < 0)
    return false;
  // With 3 layers and layer 3 current, step +1 gives 4, past the top, and is refused; step -1
  // gives 2 and is allowed.
  const int to = ed.Frame->CurrentLayer + step;
  return (step == 1 || step == -1) && to >= 1 && to <= ed.Frame->LayerCount();
}

bool CanDuplicateLayer(const TEditorStuff &ed) {
  return ShownFrameIndex(ed) >= 0 && ed.Frame->LayerCount() < TKQF::MaxLayers;
}

bool CanMergeDown(const TEditorStuff &ed) {
  // CurrentLayer > 1 guarantees that a layer lies below; the upper layer must also be visible.
  return ShownFrameIndex(ed) >= 0 && ed.Frame->CurrentLayer > 1 &&
         ed.Frame->Layers[ed.Frame->CurrentLayer].Visible;
}

bool CanAddLayerToAllFrames(const TEditorStuff &ed) {
  return ShownFrameIndex(ed) >= 0 &&
         std::all_of(ed.Document->Frames.begin(), ed.Document->Frames.end(),
                     [](const auto &f) { return f->LayerCount() < TKQF::MaxLayers; });
}

TStepPlace MoveLayer(TEditorStuff &ed, int step) {
  const int index = RequireShownFrame(ed);
  if (!CanMoveLayer(ed, step))
    throw Error(step > 0 ? "The top layer cannot move further up."
                         : "The bottom layer cannot move further down.");
  const uint8_t current = ed.Frame->CurrentLayer;
  return RunStep(ed, std::make_unique<TLayerSwapStep>(index, current, static_cast<uint8_t>(current + step)));
}

TStepPlace DuplicateLayer(TEditorStuff &ed) {
  const int index = RequireShownFrame(ed);
  if (!CanDuplicateLayer(ed))
    throw Error("A frame holds at most " + std::to_string(TKQF::MaxLayers) + " layers.");
  const uint8_t current = ed.Frame->CurrentLayer;
  TKQFLayer copy = ed.Frame->Layers[current];
  ed.Document->EnsureLayerPlanes(copy);
  // Visible is taken from the source again after EnsureLayerPlanes, so the copy keeps the
  // original's visibility.
  copy.Visible = ed.Frame->Layers[current].Visible;
  // TRenamedStep wraps the insertion so that the history shows the name built here.
  return RunStep(ed,
                 std::make_unique<TRenamedStep>(
                     TLayerStep::Inserted(index, static_cast<uint8_t>(current + 1), std::move(copy), current),
                     "Duplicate Layer " + LayerNumberText(current) + " on frame " + FrameNumberText(index)));
}

TStepPlace MergeDown(TEditorStuff &ed) {
  const int index = RequireShownFrame(ed);
  if (!CanMergeDown(ed))
    throw Error(ed.Frame->CurrentLayer <= 1
                    ? "Layer 0, the bottom layer, has no layer below to merge into."
                    : "A hidden layer adds nothing to the layer below: show it first.");
  // The step receives the current layer as the upper layer of the pair it merges.
  return RunStep(ed, std::make_unique<TMergeDownStep>(index, ed.Frame->CurrentLayer));
}

TStepPlace AddLayerToAllFrames(TEditorStuff &ed) {
  const int index = RequireShownFrame(ed);
  if (!CanAddLayerToAllFrames(ed))
    throw Error("A frame holds at most " + std::to_string(TKQF::MaxLayers) + " layers.");
  // The step keeps the current layer so that Undo can make it current again in the frame shown.
  return RunStep(ed, std::make_unique<TLayerToAllFramesStep>(index, ed.Frame->CurrentLayer));
}

} // namespace kq
