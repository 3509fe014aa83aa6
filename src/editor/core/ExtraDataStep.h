#pragma once

// A change of a frame's extra data points as an undo step: adding, editing or deleting a
// point. The points are a few bytes, so the step keeps the frame's whole block from the
// other side of the change and swaps it with the frame's.
#include "editor/core/UndoStep.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kq {

class TExtraDataStep final : public TUndoStep {
public:
  enum class TAction : uint8_t { Add, Edit, Delete };

  // The frame at frameIndex held `before` until the action on the point at index.
  TExtraDataStep(TAction action, int frameIndex, size_t index, std::vector<uint8_t> before)
      : action_(action), frame_(frameIndex), index_(index), other_(std::move(before)) {}

  TStepPlace Redo(TKQF &doc) override { return Swap(doc); }
  TStepPlace Undo(TKQF &doc) override { return Swap(doc); }
  size_t Bytes() const override { return sizeof(TExtraDataStep) + other_.capacity(); }
  // "Add Extra Data Point on frame 3", "Delete Extra Data Point 2 on frame 3".
  std::string Name() const override;

private:
  TStepPlace Swap(TKQF &doc);

  TAction action_;
  int frame_;
  size_t index_;
  std::vector<uint8_t> other_; // the block from the other side of the change
};

} // namespace kq
