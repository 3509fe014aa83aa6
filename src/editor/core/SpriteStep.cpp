/*
 * Runs a sprite change as a history step. Redo applies the change and keeps the frames it
 * replaced; Undo either flips again or moves those frames and the old size back. Bytes counts the
 * held frames, which exist only while a size change is applied.
 */
#include "editor/core/SpriteStep.h"

#include "base/Error.h"
#include "editor/core/FrameStep.h"

#include <utility>

namespace kq {

namespace {

bool SelfInverse(TSpriteOp op) {
  return op == TSpriteOp::FlipHorizontal || op == TSpriteOp::FlipVertical || op == TSpriteOp::Rotate180;
}

} // namespace

TSpriteStep::TSpriteStep(const TSpriteChange &change, std::string name, int shown)
    : change_(change), name_(std::move(name)), shown_(shown) {}

TStepPlace TSpriteStep::Redo(TKQF &doc) {
  const uint16_t width = doc.Width;
  const uint16_t height = doc.Height;
  // The old size is stored only after ApplySpriteChange returns, so a Redo that throws leaves the
  // step as it was.
  held_ = ApplySpriteChange(doc, change_);
  oldWidth_ = width;
  oldHeight_ = height;
  return {shown_, 0, TStepReach::Sprite, {}};
}

TStepPlace TSpriteStep::Undo(TKQF &doc) {
  if (SelfInverse(change_.Op)) {
    FlipFrames(doc, change_.Op);
  } else {
    // Moving the frames back requires exactly the set Redo took out.
    if (held_.size() != doc.Frames.size())
      throw Error("The frames before the change are missing.");
    doc.Frames = std::move(held_);
    held_.clear();
    doc.Width = oldWidth_;
    doc.Height = oldHeight_;
  }
  return {shown_, 0, TStepReach::Sprite, {}};
}

size_t TSpriteStep::Bytes() const {
  size_t bytes = sizeof(TSpriteStep) + name_.capacity();
  for (const auto &frame : held_)
    bytes += sizeof(TKQFFrame) + FrameBytes(*frame);
  return bytes;
}

} // namespace kq
