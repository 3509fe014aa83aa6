/*
 * Adds or removes one layer of a frame, with one Run serving both directions: a step made by
 * Inserted puts its held layer in when run forward and takes it out when run backward, and a step
 * made by Removed does the reverse. The factories fill in which layer is current on each side.
 * Between runs the layer sits either in the frame or in held_, and holds_ says which.
 */
#include "editor/core/LayerStep.h"

#include "base/Error.h"

#include <utility>

namespace kq {

TLayerStep::TLayerStep(TMadeHere, bool insert, int frameIndex, uint8_t index, uint8_t currentBefore,
                       uint8_t currentAfter)
    : insert_(insert), frame_(frameIndex), index_(index), currentBefore_(currentBefore),
      currentAfter_(currentAfter) {}

std::unique_ptr<TLayerStep> TLayerStep::Inserted(int frameIndex, uint8_t index, TKQFLayer layer,
                                                 uint8_t currentBefore) {
  // currentAfter is index, so after Redo the inserted layer is current; Undo restores
  // currentBefore.
  auto step = std::make_unique<TLayerStep>(TMadeHere{}, true, frameIndex, index, currentBefore, index);
  step->held_ = std::move(layer);
  step->holds_ = true;
  return step;
}

std::unique_ptr<TLayerStep> TLayerStep::Removed(int frameIndex, uint8_t index, uint8_t currentAfter) {
  // currentBefore is index, so undoing puts the layer back and makes it current again: Removed(2,
  // 3, 2) leaves layer 2 current after Redo and layer 3 after Undo.
  return std::make_unique<TLayerStep>(TMadeHere{}, false, frameIndex, index, index, currentAfter);
}

TStepPlace TLayerStep::Run(TKQF &doc, bool forward) {
  TKQFFrame &frame = doc.GetFrame(frame_);
  // Deleting is adding backwards.
  if (forward == insert_) {
    // Every check comes before any change, so a throw leaves both the frame and the step as they
    // were; slot 0 is never a target.
    if (!holds_ || index_ < 1 || index_ > frame.LayerCount() + 1 || frame.LayerCount() >= TKQF::MaxLayers)
      throw Error("Layer " + LayerNumberText(index_) + " cannot be put back into frame " +
                  FrameNumberText(frame_) + ".");
    frame.Layers.insert(frame.Layers.begin() + index_, std::move(held_));
    // Emptied after the move so that Bytes no longer counts the layer's planes.
    held_ = {};
    holds_ = false;
  } else {
    // A frame's last remaining layer is never taken out.
    if (index_ < 1 || index_ > frame.LayerCount() || frame.LayerCount() == 1)
      throw Error("Frame " + FrameNumberText(frame_) + " has no layer " + LayerNumberText(index_) +
                  " to take out.");
    held_ = std::move(frame.Layers[index_]);
    holds_ = true;
    frame.Layers.erase(frame.Layers.begin() + index_);
  }
  frame.CurrentLayer = forward ? currentAfter_ : currentBefore_;
  frame.Dirty = true;
  return {frame_, frame.CurrentLayer, TStepReach::Layers, {}};
}

size_t TLayerStep::Bytes() const {
  return sizeof(TLayerStep) + held_.Pixels.capacity() * sizeof(uint16_t) + held_.Alpha.capacity();
}

std::string TLayerStep::Name() const {
  return (insert_ ? "Add Layer " : "Delete Layer ") + LayerNumberText(index_) + " on frame " +
         FrameNumberText(frame_);
}

} // namespace kq
