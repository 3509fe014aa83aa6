#pragma once

// One change of the document as a step of its history (History.h). A step holds only
// what it changed - the old pixels of a rectangle, a frame or layer taken out, a block
// of extra data - and runs both ways on the document. It never sees the editor: it says
// where its change lies, and the editor shows that place after undoing or redoing it.
//
// A new kind of command adds one class of its own, in a file of its own:
//   - derive from TUndoStep; hold what the change needs to run both ways (a step that
//     swaps holds the other side's data after each run);
//   - Undo and Redo run on the document (Undo finds it as Redo left it and the other
//     way round, since the history is one ordered list) and return the place to show;
//   - Bytes counts what it holds, Name says what it did for the History panel;
//   - the command builds the step and hands it to RunStep (EditUndo.h), which runs it
//     forward and records it, or records a change already made with AddStep.
#include "raster/Rect.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace kq {

class TKQF;

// The planes of a frame by key: 1..255 a layer, then the side-colour and z-buffer planes.
constexpr uint16_t SideColsKey = 256;
constexpr uint16_t ZBufferKey = 257;
constexpr bool IsLayerKey(uint16_t key) {
  return key >= 1 && key <= 255;
}

// What a step changed, so that the editor redraws no more than it must.
enum class TStepReach {
  Pixels,     // Area of the plane Key: that picture is redrawn
  Points,     // the frame's extra data points
  Visibility, // whether the layer Key shows
  Layers,     // the frame's layers (their count or order): the frame is shown anew
  Frames,     // the set or the order of frames
  Sprite,     // every frame, and the sprite's size may have changed
};

// Where a step's change shows: the frame (by index at that moment) and the plane. A
// layer key shows that layer current in RGB edit type, a plane key that edit type;
// key 0 leaves both as they are.
struct TStepPlace {
  int Frame = 0;
  uint16_t Key = 0;
  TStepReach Reach = TStepReach::Pixels;
  TRect Area;
};

class TUndoStep {
public:
  virtual ~TUndoStep() = default;

  // Takes the change back (Undo) or makes it (Redo) and returns where it shows. Throws
  // kq::Error, changing nothing, when the document lacks what the step names.
  virtual TStepPlace Undo(TKQF &doc) = 0;
  virtual TStepPlace Redo(TKQF &doc) = 0;
  // Memory held, the step itself included.
  virtual size_t Bytes() const = 0;
  // What the step did, for the user: "Pencil on frame 3, layer 2".
  virtual std::string Name() const = 0;
};

// Frame and layer numbers as the window shows them: frames counted from 1, layers by
// their row's name in the layer panel (the bottom layer, 1, is "Layer 0").
inline std::string FrameNumberText(int frameIndex) {
  return std::to_string(frameIndex + 1);
}
inline std::string LayerNumberText(int layer) {
  return std::to_string(layer - 1);
}

} // namespace kq
