#pragma once

// A whole-sprite change (SpriteTransform.h) as one undo step. A flip or turn is its own
// inverse and holds nothing; a change of size keeps the frames it replaced, moved out of
// the document whole, and moves them back on Undo; Redo makes the change anew.
#include "document/KQF.h"
#include "editor/core/SpriteTransform.h"
#include "editor/core/UndoStep.h"

#include <memory>
#include <string>
#include <vector>

namespace kq {

class TSpriteStep final : public TUndoStep {
public:
  // shown: the frame to show after either run. name: what the History panel says.
  TSpriteStep(const TSpriteChange &change, std::string name, int shown);

  // Redo throws kq::Error, changing nothing, when the change cannot be made.
  TStepPlace Redo(TKQF &doc) override;
  TStepPlace Undo(TKQF &doc) override;
  size_t Bytes() const override;
  std::string Name() const override { return name_; }

private:
  TSpriteChange change_;
  std::string name_;
  int shown_;
  uint16_t oldWidth_ = 0;
  uint16_t oldHeight_ = 0;
  std::vector<std::unique_ptr<TKQFFrame>> held_; // the frames before, while changed
};

} // namespace kq
