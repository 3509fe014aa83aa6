#pragma once

// Steps that rearrange a frame's layer stack: moving a layer past its neighbour, merging
// a layer into the one below, an empty layer on top of every frame, and a step of
// another kind under a name of its own. Layers are moved, never copied, except the layer
// a merge paints over, whose old content the merge step keeps.
#include "document/KQF.h"
#include "editor/core/UndoStep.h"

#include <memory>
#include <string>
#include <vector>

namespace kq {

// Layer `index` of a frame changes places with layer `index + 1`; the layer that was
// current (`from`) stays current where it went.
class TLayerSwapStep final : public TUndoStep {
public:
  TLayerSwapStep(int frameIndex, uint8_t from, uint8_t to);
  TStepPlace Redo(TKQF &doc) override { return Run(doc, to_); }
  TStepPlace Undo(TKQF &doc) override { return Run(doc, from_); }
  size_t Bytes() const override { return sizeof(TLayerSwapStep); }
  // "Move Layer 2 Up on frame 3"
  std::string Name() const override;

private:
  TStepPlace Run(TKQF &doc, uint8_t current);
  int frame_;
  uint8_t from_;
  uint8_t to_;
};

// Layer `upper` is painted over layer upper - 1 by the composite's rule and goes; the
// merged layer becomes current.
class TMergeDownStep final : public TUndoStep {
public:
  TMergeDownStep(int frameIndex, uint8_t upper);
  TStepPlace Redo(TKQF &doc) override;
  TStepPlace Undo(TKQF &doc) override;
  size_t Bytes() const override;
  // "Merge Down Layer 2 on frame 1"
  std::string Name() const override;

private:
  int frame_;
  uint8_t upper_;
  bool merged_ = false;
  TKQFLayer upperLayer_; // the layer merged, while merged
  TKQFLayer lowerLayer_; // the layer below as it was, while merged
};

// An empty, shown layer on top of every frame, so that the stacks stay alike from frame
// to frame; in the frame shown it becomes current.
class TLayerToAllFramesStep final : public TUndoStep {
public:
  TLayerToAllFramesStep(int shownFrame, uint8_t currentBefore);
  TStepPlace Redo(TKQF &doc) override;
  TStepPlace Undo(TKQF &doc) override;
  size_t Bytes() const override { return sizeof(TLayerToAllFramesStep); }
  std::string Name() const override { return "Add Layer to All Frames"; }

private:
  int shown_;
  uint8_t currentBefore_;
};

// Another step under another name ("Duplicate Layer 2 on frame 1" for an added layer).
class TRenamedStep final : public TUndoStep {
public:
  TRenamedStep(std::unique_ptr<TUndoStep> step, std::string name)
      : step_(std::move(step)), name_(std::move(name)) {}
  TStepPlace Redo(TKQF &doc) override { return step_->Redo(doc); }
  TStepPlace Undo(TKQF &doc) override { return step_->Undo(doc); }
  size_t Bytes() const override { return sizeof(TRenamedStep) + step_->Bytes() + name_.capacity(); }
  std::string Name() const override { return name_; }

private:
  std::unique_ptr<TUndoStep> step_;
  std::string name_;
};

} // namespace kq
