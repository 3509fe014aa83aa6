/*
 * Sets one layer's Visible flag to the step's value on Redo and to its opposite on Undo. It checks
 * first that the layer exists and marks the frame dirty.
 */
#include "editor/core/LayerVisibilityStep.h"

#include "base/Error.h"
#include "document/KQF.h"

namespace kq {

TStepPlace TLayerVisibilityStep::Set(TKQF &doc, bool visible) {
  TKQFFrame &frame = doc.GetFrame(frame_);
  // Slot 0 is never a target.
  if (layer_ < 1 || layer_ > frame.LayerCount())
    throw Error("Frame " + FrameNumberText(frame_) + " has no layer " + LayerNumberText(layer_) + ".");
  frame.Layers[layer_].Visible = visible;
  frame.Dirty = true;
  return {frame_, layer_, TStepReach::Visibility, {}};
}

std::string TLayerVisibilityStep::Name() const {
  return (visible_ ? "Show Layer " : "Hide Layer ") + LayerNumberText(layer_) + " on frame " +
         FrameNumberText(frame_);
}

} // namespace kq
