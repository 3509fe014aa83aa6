/*
 * Implements the frame undo step. The factories fix its kind, its indices and the frames shown
 * before and after it, and Run makes the one document change for either direction. Insert and
 * Remove share Run and differ only in which direction puts a frame in, while Swap undoes itself.
 * The held frame moves back and forth between the step and the document, so Bytes counts it only
 * while the step holds it.
 */
#include "editor/core/FrameStep.h"

#include "base/Error.h"

#include <utility>

namespace kq {

TFrameStep::TFrameStep(TMadeHere, TKind kind, int index, int other, int shownBefore, int shownAfter)
    : kind_(kind), index_(index), other_(other), shownBefore_(shownBefore), shownAfter_(shownAfter) {}

std::unique_ptr<TFrameStep> TFrameStep::Inserted(int index, std::unique_ptr<TKQFFrame> frame, int shownBefore,
                                                 int copyOf) {
  // For an insertion, the frame shown afterwards is the insertion index itself.
  auto step = std::make_unique<TFrameStep>(TMadeHere{}, TKind::Insert, index, copyOf, shownBefore, index);
  step->held_ = std::move(frame);
  return step;
}

std::unique_ptr<TFrameStep> TFrameStep::Removed(int index, int shownAfter) {
  // other_ is -1 because a removal copies nothing, and the removed index is the frame shown
  // before.
  return std::make_unique<TFrameStep>(TMadeHere{}, TKind::Remove, index, -1, index, shownAfter);
}

std::unique_ptr<TFrameStep> TFrameStep::Swapped(int from, int to) {
  return std::make_unique<TFrameStep>(TMadeHere{}, TKind::Swap, from, to, from, to);
}

void TFrameStep::Run(TKQF &doc, bool forward) {
  // Swapping the same pair twice restores the order, so forward and backward do the same thing.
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
    // The removed frame becomes held_, so Bytes grows by its size; THistory compares Bytes before
    // and after each run.
    held_ = doc.RemoveFrame(index_);
  }
}

TStepPlace TFrameStep::Redo(TKQF &doc) {
  Run(doc, true);
  return Shown(shownAfter_);
}

TStepPlace TFrameStep::Undo(TKQF &doc) {
  Run(doc, false);
  return Shown(shownBefore_);
}

size_t TFrameStep::Bytes() const {
  // A step holding no frame counts only its own size.
  return sizeof(TFrameStep) + (held_ ? sizeof(TKQFFrame) + FrameBytes(*held_) : 0);
}

std::string TFrameStep::Name() const {
  switch (kind_) {
  case TKind::Insert:
    // A negative other_ tells a new frame from a duplicate.
    return other_ < 0 ? "New Frame " + FrameNumberText(index_) : "Duplicate Frame " + FrameNumberText(other_);
  case TKind::Remove:
    return "Delete Frame " + FrameNumberText(index_);
  case TKind::Swap:
    // "Back" when the swap target lies below index_.
    return "Move Frame " + FrameNumberText(index_) + (other_ < index_ ? " Back" : " Forward");
  }
  return {};
}

size_t FrameBytes(const TKQFFrame &frame) {
  // Side colours, z-buffer and extra data count one byte per element, layer pixels two bytes each
  // and alpha one.
  size_t bytes = frame.SideCols.size() + frame.ZBuffer.size() + frame.ExtraData.size();
  for (const TKQFLayer &layer : frame.Layers)
    bytes += sizeof(TKQFLayer) + layer.Pixels.size() * sizeof(uint16_t) + layer.Alpha.size();
  return bytes;
}

} // namespace kq
