#pragma once

// Hiding or showing a layer as an undo step: the layer's Visible flag, both ways.
#include "editor/core/UndoStep.h"

namespace kq {

class TLayerVisibilityStep final : public TUndoStep {
public:
  // The layer of the frame at frameIndex became `visible`.
  TLayerVisibilityStep(int frameIndex, uint8_t layer, bool visible)
      : frame_(frameIndex), layer_(layer), visible_(visible) {}

  TStepPlace Redo(TKQF &doc) override { return Set(doc, visible_); }
  TStepPlace Undo(TKQF &doc) override { return Set(doc, !visible_); }
  size_t Bytes() const override { return sizeof(TLayerVisibilityStep); }
  // "Hide Layer 2 on frame 1", "Show Layer 2 on frame 1".
  std::string Name() const override;

private:
  TStepPlace Set(TKQF &doc, bool visible);

  int frame_;
  uint8_t layer_;
  bool visible_;
};

} // namespace kq
