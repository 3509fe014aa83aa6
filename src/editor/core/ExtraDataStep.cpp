/*
 * Undoes and redoes an extra data change by swapping the kept block with the frame's, so every
 * call reverses the last; the place names the frame with Points reach.
 */
#include "editor/core/ExtraDataStep.h"

#include "document/KQF.h"

namespace kq {

TStepPlace TExtraDataStep::Swap(TKQF &doc) {
  doc.GetFrame(frame_).ExtraData.swap(other_);
  return {frame_, 0, TStepReach::Points, {}};
}

std::string TExtraDataStep::Name() const {
  // The point number is one-based; Add leaves it out.
  const std::string frame = " on frame " + FrameNumberText(frame_);
  const std::string point = "Extra Data Point " + std::to_string(index_ + 1);
  switch (action_) {
  case TAction::Add:
    return "Add Extra Data Point" + frame;
  case TAction::Edit:
    return "Edit " + point + frame;
  case TAction::Delete:
    return "Delete " + point + frame;
  }
  return {};
}

} // namespace kq
