#pragma once

// The undo and redo lists. They know nothing of the editor: a record is a rectangle,
// the key of the plane it belongs to and the saved pixels; the editor installs the
// routine that writes a record back.
#include "editor/core/Rect.h"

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

class TUndoSystem {
public:
  // Writes a record back and files the pixels it overwrites into the target list.
  using TApplyRoutine = std::function<void(TUndoRecord &record, TUndoList &target)>;

  TUndoSystem() = default;
  TUndoSystem(const TUndoSystem &) = delete;
  TUndoSystem &operator=(const TUndoSystem &) = delete;

  TUndoList UndoList;
  TUndoList RedoList;
  // Bytes the two lists may hold together; MaxUndoBytes unless a test lowers it.
  size_t ByteLimit = MaxUndoBytes;

  void SetApplyRoutine(TApplyRoutine routine) { apply_ = std::move(routine); }

  // Appends a record, then drops the oldest records (undo list first) past ByteLimit.
  void Append(TUndoList &target, TUndoRecord record);
  // Deletes every record of the redo list with that key.
  void DropRedo(uint16_t key);
  // Takes the last record of source with that key, applies it (the routine files the
  // opposite record into target) and frees it. False when there was none.
  bool UndoStep(TUndoList &source, TUndoList &target, uint16_t key);
  void ClearUndo();

  static int CountRecords(const TUndoList &list, uint16_t key);
  // A layer is deleted: its records go, the keys of the layers above it drop by one.
  void DropLayerRecords(uint16_t layer);
  // A layer is inserted at that position: the keys from it on rise by one.
  void ShiftLayerRecords(uint16_t layer);

  // What both lists hold now, kept up to date by every change above.
  size_t Bytes() const { return bytes_; }

private:
  TUndoList::iterator Remove(TUndoList &list, TUndoList::iterator at);
  void EnforceLimit();

  TApplyRoutine apply_;
  size_t bytes_ = 0;
};

} // namespace kq
