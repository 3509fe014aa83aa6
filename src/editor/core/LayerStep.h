#pragma once

// Adding or deleting a layer of a frame as an undo step. As with frames, the layer is
// moved, never copied: deleting moves the layer into the step and undoing moves it back
// to its place; deleting is adding run backwards. Each run makes the layer the user
// worked on current again.
#include "document/KQF.h"
#include "editor/core/UndoStep.h"

#include <memory>

namespace kq {

class TLayerStep final : public TUndoStep {
public:
  // Puts layer in at index of the frame at frameIndex, where it becomes current;
  // currentBefore is the layer current before.
  static std::unique_ptr<TLayerStep> Inserted(int frameIndex, uint8_t index, TKQFLayer layer,
                                              uint8_t currentBefore);
  // Takes the layer at index out (the step keeps it) and makes currentAfter current.
  static std::unique_ptr<TLayerStep> Removed(int frameIndex, uint8_t index, uint8_t currentAfter);

  // Throw kq::Error, changing nothing, when the frame lacks the layer or has no room.
  TStepPlace Redo(TKQF &doc) override { return Run(doc, true); }
  TStepPlace Undo(TKQF &doc) override { return Run(doc, false); }
  size_t Bytes() const override;
  // "Add Layer 3 on frame 2", "Delete Layer 1 on frame 4".
  std::string Name() const override;

private:
  struct TMadeHere {};

public:
  TLayerStep(TMadeHere, bool insert, int frameIndex, uint8_t index, uint8_t currentBefore,
             uint8_t currentAfter);

private:
  TStepPlace Run(TKQF &doc, bool forward);

  bool insert_;
  int frame_;
  uint8_t index_;
  uint8_t currentBefore_;
  uint8_t currentAfter_;
  bool holds_ = false;
  TKQFLayer held_; // the layer while it is out of the frame
};

} // namespace kq
