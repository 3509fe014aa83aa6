/*
 * Keeps the old bytes of one changed rectangle and swaps them with the plane's on both Undo and
 * Redo. A swap is its own inverse, so after each run the step holds the pixels of the other side.
 * Swap checks the plane, the rectangle and the buffer size before it touches anything. Name
 * describes the step from its action, frame, plane and rectangle.
 */
#include "editor/core/PlaneStep.h"

#include "base/Error.h"
#include "document/KQF.h"
#include "editor/core/PlaneBlock.h"

#include <utility>

namespace kq {

namespace {

const char *ActionName(TPixelAction action) {
  switch (action) {
  case TPixelAction::Pencil:
    return "Pencil";
  case TPixelAction::Eraser:
    return "Eraser";
  case TPixelAction::Fill:
    return "Fill";
  case TPixelAction::Line:
    return "Line";
  case TPixelAction::Rectangle:
    return "Rectangle";
  case TPixelAction::Paste:
    return "Paste";
  case TPixelAction::Cut:
    return "Cut";
  case TPixelAction::Delete:
    return "Delete";
  }
  // Reached only for a value outside the enumeration.
  return "";
}

std::string PlaneName(uint16_t key) {
  if (key == SideColsKey)
    return "side colours";
  if (key == ZBufferKey)
    return "z-buffer";
  // Any other key is named as a layer by its number.
  return "layer " + LayerNumberText(key);
}

} // namespace

TPlaneStep::TPlaneStep(TPixelAction action, int frameIndex, uint16_t key, const TRect &area,
                       std::vector<uint8_t> pixels)
    : action_(action), key_(key), frame_(frameIndex), area_(area), pixels_(std::move(pixels)) {}

std::string TPlaneStep::Name() const {
  const std::string action = ActionName(action_);
  // The selection commands are told by the size of what they changed.
  if (action_ == TPixelAction::Paste || action_ == TPixelAction::Cut || action_ == TPixelAction::Delete)
    return action + " " + std::to_string(area_.W) + "\xC3\x97" + std::to_string(area_.H);
  return action + " on frame " + FrameNumberText(frame_) + ", " + PlaneName(key_);
}

TStepPlace TPlaneStep::Swap(TKQF &doc) {
  TKQFFrame &frame = doc.GetFrame(frame_);
  const TPlaneBlock plane = PlaneBlockOf(doc, frame, key_);
  // Throws before any byte moves. A 4 x 3 area of a layer must find 12 * 3 = 36 bytes; the same
  // area of side colours or the z-buffer must find 12.
  if (plane.Count == 0 || area_.Intersected(plane.Held) != area_ ||
      pixels_.size() != PackedBytes(plane, area_))
    throw Error("The " + PlaneName(key_) + " of frame " + FrameNumberText(frame_) +
                " is not as this step left it; it cannot be undone.");
  SwapArea(plane, PackedBlock(plane, pixels_.data(), area_), area_);
  frame.Dirty = true;
  return {frame_, key_, TStepReach::Pixels, area_};
}

} // namespace kq
