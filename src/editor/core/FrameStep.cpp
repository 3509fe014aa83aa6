#include "editor/core/FrameStep.h"

#include "base/Error.h"

#include <utility>

namespace kq {

TFrameStep::TFrameStep(TKind kind, int index, int other, int shownBefore, int shownAfter)
    : kind_(kind), index_(index), other_(other), shownBefore_(shownBefore), shownAfter_(shownAfter) {}

TFrameStep TFrameStep::Inserted(int index, std::unique_ptr<TKQFFrame> frame, int shownBefore) {
  TFrameStep step(TKind::Insert, index, index, shownBefore, index);
  step.held_ = std::move(frame);
  return step;
}

TFrameStep TFrameStep::Removed(int index, int shownAfter) {
  return TFrameStep(TKind::Remove, index, index, index, shownAfter);
}

TFrameStep TFrameStep::Swapped(int from, int to) {
  return TFrameStep(TKind::Swap, from, to, from, to);
}

void TFrameStep::Run(TKQF &doc, bool forward) {
  if (kind_ == TKind::Swap) {
    doc.SwapFrames(index_, other_);
    return;
  }
  // Removing is inserting backwards: forward for an insertion is backward for a removal.
  const bool putIn = forward == (kind_ == TKind::Insert);
  if (putIn) {
    if (!held_)
      throw Error("the frame to put back is missing");
    doc.InsertFrame(index_, std::move(held_)); // taken only when it went in
  } else {
    held_ = doc.RemoveFrame(index_);
  }
}

int TFrameStep::Redo(TKQF &doc) {
  Run(doc, true);
  return shownAfter_;
}

int TFrameStep::Undo(TKQF &doc) {
  Run(doc, false);
  return shownBefore_;
}

size_t TFrameStep::Bytes() const {
  return sizeof(TFrameStep) + (held_ ? sizeof(TKQFFrame) + FrameBytes(*held_) : 0);
}

size_t FrameBytes(const TKQFFrame &frame) {
  size_t bytes = frame.SideCols.size() + frame.ZBuffer.size() + frame.ExtraData.size();
  for (const TKQFLayer &layer : frame.Layers)
    bytes += sizeof(TKQFLayer) + layer.Pixels.size() * sizeof(uint16_t) + layer.Alpha.size();
  return bytes;
}

} // namespace kq
