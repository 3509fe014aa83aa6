/*
 * Runs the layer commands on the frame shown. Each command finds that frame's index, checks its
 * Can* rule, builds a step and passes it to RunStep. Layers count from 1, and layer 1, the bottom
 * one, can be neither deleted nor hidden here.
 */
#include "editor/core/LayerOperations.h"

#include "base/Error.h"
#include "editor/core/EditUndo.h"
#include "editor/core/LayerStep.h"
#include "editor/core/LayerVisibilityStep.h"

#include <algorithm>

namespace kq {

// ShownFrameIndex gives a negative value when no frame is shown; this turns that case into a
// message for the user.
int RequireShownFrame(const TEditorStuff &ed) {
  const int index = ShownFrameIndex(ed);
  if (index < 0)
    throw Error("There is no frame to change.");
  return index;
}

bool CanAddLayer(const TEditorStuff &ed) {
  return ShownFrameIndex(ed) >= 0 && ed.Frame->LayerCount() < TKQF::MaxLayers;
}

bool CanDeleteLayer(const TEditorStuff &ed) {
  // CurrentLayer > 1 protects layer 1: while it is current, Delete is refused.
  return ShownFrameIndex(ed) >= 0 && ed.Frame->CurrentLayer > 1 && ed.Frame->LayerCount() > 1;
}

TStepPlace AddLayer(TEditorStuff &ed) {
  const int index = RequireShownFrame(ed);
  if (!CanAddLayer(ed))
    throw Error("A frame holds at most " + std::to_string(TKQF::MaxLayers) + " layers.");
  const TKQFFrame &frame = *ed.Frame;
  const uint8_t current = frame.CurrentLayer;
  const uint8_t count = frame.LayerCount();
  // With 4 layers, current 1 or 4 puts the new layer at 5, on top; current 2 puts it at 2, and the
  // old layer 2 moves up to 3.
  const auto at = static_cast<uint8_t>(current == 1 || current == count ? count + 1 : current);
  TKQFLayer layer;
  ed.Document->EnsureLayerPlanes(layer); // visible, transparent everywhere
  return RunStep(ed, TLayerStep::Inserted(index, at, std::move(layer), current));
}

TStepPlace DeleteLayer(TEditorStuff &ed) {
  const int index = RequireShownFrame(ed);
  if (!CanDeleteLayer(ed))
    throw Error("Layer 0, the bottom layer, cannot be deleted.");
  const TKQFFrame &frame = *ed.Frame;
  const uint8_t current = frame.CurrentLayer;
  // Deleting layer 4 of 4 makes min(4, 3) = 3 current; deleting layer 2 of 4 keeps 2, the layer
  // that slid down into its place.
  const auto after = static_cast<uint8_t>(std::min<int>(current, frame.LayerCount() - 1));
  return RunStep(ed, TLayerStep::Removed(index, current, after));
}

std::optional<TStepPlace> SetLayerVisible(TEditorStuff &ed, int layer, bool visible) {
  const int index = RequireShownFrame(ed);
  // Layer 1, a number out of range, or a visibility that is already as asked all return nullopt,
  // so no empty step enters the history.
  if (layer <= 1 || layer > ed.Frame->LayerCount() ||
      ed.Frame->Layers[static_cast<size_t>(layer)].Visible == visible)
    return std::nullopt;
  return RunStep(ed, std::make_unique<TLayerVisibilityStep>(index, static_cast<uint8_t>(layer), visible));
}

} // namespace kq
