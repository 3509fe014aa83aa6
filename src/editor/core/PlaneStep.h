#pragma once

// A change of pixels as an undo step: the pencil's and eraser's strokes, a fill, a line,
// a rectangle, a paste, a cut or delete of the selection. The step keeps the cropped
// rectangle of the one plane that changed, packed as PlaneBlock.h describes; running it
// either way swaps those bytes with the plane's, so it then holds the other side.
#include "editor/core/UndoStep.h"

#include <cstdint>
#include <vector>

namespace kq {

// What made the change, for the step's name.
enum class TPixelAction : uint8_t { Pencil, Eraser, Fill, Line, Rectangle, Paste, Cut, Delete };

class TPlaneStep final : public TUndoStep {
public:
  // pixels: the rectangle's old bytes, of the plane key of the frame at frameIndex.
  TPlaneStep(TPixelAction action, int frameIndex, uint16_t key, const TRect &area,
             std::vector<uint8_t> pixels);

  TStepPlace Undo(TKQF &doc) override { return Swap(doc); }
  TStepPlace Redo(TKQF &doc) override { return Swap(doc); }
  size_t Bytes() const override { return sizeof(TPlaneStep) + pixels_.capacity(); }
  // "Pencil on frame 3, layer 2", "Eraser on frame 1, side colours", "Paste 40×30".
  std::string Name() const override;

  TPixelAction Action() const { return action_; }
  int FrameIndex() const { return frame_; }
  uint16_t Key() const { return key_; }
  const TRect &Area() const { return area_; }
  // The bytes the step holds now: the old pixels while it is in effect.
  const std::vector<uint8_t> &Pixels() const { return pixels_; }

private:
  TStepPlace Swap(TKQF &doc);

  TPixelAction action_;
  uint16_t key_;
  int frame_;
  TRect area_;
  std::vector<uint8_t> pixels_;
};

} // namespace kq
