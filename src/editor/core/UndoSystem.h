#pragma once

// The undo and redo lists. They know nothing of the editor: a record is a rectangle,
// the key of the plane it belongs to and the saved pixels; the editor installs the
// routine that writes a record back.
//
// Beside the per-plane records of drawing, the lists of frame steps hold the frame
// operations (FrameStep.h). A frame operation clears the drawing records (the frame
// they belong to is left), so every drawing record is younger than every frame step:
// the memory bound drops frame steps first, and FrameOperations.h reaches a frame step
// only once the drawing records before it in time are gone.
#include "editor/core/FrameStep.h"
#include "raster/Rect.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

namespace kq {

// Plane keys: 1..255 a layer of the current frame, then the frame's two planes.
constexpr uint16_t SideColsKey = 256;
constexpr uint16_t ZBufferKey = 257;
constexpr bool IsLayerKey(uint16_t key) {
  return key >= 1 && key <= 255;
}

// The most the two lists may hold together. Past it the oldest records go first, so
// that a long session on a large sprite cannot exhaust memory.
constexpr size_t MaxUndoBytes = size_t{256} << 20;

struct TUndoRecord {
  // Left, Top, Width, Height of the saved pixels.
  TRect Area;
  uint16_t Key = 0;
  // Rows top to bottom, each left to right: one byte per pixel for the side-colour and
  // z-buffer planes; for a layer all colour words (2 bytes each, in memory order), then
  // all alpha bytes.
  std::vector<uint8_t> Data;

  size_t Bytes() const { return sizeof(TUndoRecord) + Data.size(); }
};

// Oldest first.
using TUndoList = std::deque<TUndoRecord>;
using TFrameStepList = std::deque<TFrameStep>;

// What the memory bound did since it was last asked, for the user to be told once.
struct TUndoLimitNews {
  // The step just recorded was larger than the bound on its own and was not kept (the
  // steps before it went too: without it they could no longer be undone in order).
  bool TooLarge = false;
  // Older steps were dropped to make room; said once per history (until every list is
  // empty again).
  bool DroppedOldest = false;
};

class TUndoSystem {
public:
  // Writes a record back and files the pixels it overwrites into the target list.
  using TApplyRoutine = std::function<void(TUndoRecord &record, TUndoList &target)>;

  TUndoSystem() = default;
  TUndoSystem(const TUndoSystem &) = delete;
  TUndoSystem &operator=(const TUndoSystem &) = delete;

  TUndoList UndoList;
  TUndoList RedoList;
  TFrameStepList FrameUndoList;
  TFrameStepList FrameRedoList;
  // Bytes the two lists may hold together; MaxUndoBytes unless a test lowers it.
  size_t ByteLimit = MaxUndoBytes;

  void SetApplyRoutine(TApplyRoutine routine) { apply_ = std::move(routine); }

  // Appends a record, then drops the oldest records past ByteLimit: frame steps to undo,
  // drawing records to undo, then the redo lists; the new record goes last, only when it
  // is larger than the bound on its own.
  void Append(TUndoList &target, TUndoRecord record);
  void Append(TFrameStepList &target, TFrameStep step);
  // Takes the newest step of a list out (the list must not be empty).
  TFrameStep TakeLast(TFrameStepList &list);
  // Deletes every record of the redo list with that key.
  void DropRedo(uint16_t key);
  void DropFrameRedo();
  // Takes the last record of source with that key, applies it (the routine files the
  // opposite record into target) and frees it. False when there was none.
  bool UndoStep(TUndoList &source, TUndoList &target, uint16_t key);
  // Frees the drawing records (both lists): the frame switch's clearing. Frame steps stay.
  void ClearUndo();
  // Frees everything: the document goes.
  void ClearAll();

  static int CountRecords(const TUndoList &list, uint16_t key);
  // A layer is deleted: its records go, the keys of the layers above it drop by one.
  void DropLayerRecords(uint16_t layer);
  // A layer is inserted at that position: the keys from it on rise by one.
  void ShiftLayerRecords(uint16_t layer);

  // What all lists hold now, kept up to date by every change above.
  size_t Bytes() const { return bytes_; }

  // The news since the last call, then cleared.
  TUndoLimitNews TakeLimitNews();

private:
  TUndoList::iterator Remove(TUndoList &list, TUndoList::iterator at);
  // Drops the oldest records until the bound holds; newest is the one just appended.
  void EnforceLimit(const void *newest);
  bool DropOldest(const void *newest);

  TApplyRoutine apply_;
  size_t bytes_ = 0;
  TUndoLimitNews news_;
  bool droppedSaid_ = false;
};

} // namespace kq
