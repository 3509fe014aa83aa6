/*
 * Keeps the drawing history as records keyed by plane (UndoList, RedoList) beside the frame steps
 * (FrameUndoList, FrameRedoList), with bytes_ always the sum of Bytes() over all four lists. Every
 * add or removal goes through Append, TakeLast or Remove so that sum stays right. After each
 * Append, EnforceLimit trims the oldest entries to keep bytes_ within ByteLimit. What it dropped
 * is reported once through TakeLimitNews. Layer records are rekeyed when layers are removed or
 * inserted, so that keys keep naming the same layers.
 */
#include "editor/core/UndoSystem.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace kq {

// The new entry's address lets EnforceLimit spare it while older entries are dropped.
void TUndoSystem::Append(TUndoList &target, TUndoRecord record) {
  bytes_ += record.Bytes();
  target.push_back(std::move(record));
  EnforceLimit(&target.back());
}

void TUndoSystem::Append(TFrameStepList &target, TFrameStep step) {
  bytes_ += step.Bytes();
  target.push_back(std::move(step));
  EnforceLimit(&target.back());
}

TFrameStep TUndoSystem::TakeLast(TFrameStepList &list) {
  bytes_ -= list.back().Bytes();
  TFrameStep step = std::move(list.back());
  list.pop_back();
  return step;
}

// Drops one entry other than the newest and gives false when nothing else is left to drop.
bool TUndoSystem::DropOldest(const void *newest) {
  // Frame steps to undo are older than any drawing record to undo (a frame operation
  // clears those); the redo lists hold what was undone and go last.
  if (!FrameUndoList.empty() && &FrameUndoList.front() != newest) {
    bytes_ -= FrameUndoList.front().Bytes();
    FrameUndoList.pop_front();
    return true;
  }
  if (!UndoList.empty() && &UndoList.front() != newest) {
    Remove(UndoList, UndoList.begin());
    return true;
  }
  if (!FrameRedoList.empty() && &FrameRedoList.front() != newest) {
    bytes_ -= FrameRedoList.front().Bytes();
    FrameRedoList.pop_front();
    return true;
  }
  if (!RedoList.empty() && &RedoList.front() != newest) {
    Remove(RedoList, RedoList.begin());
    return true;
  }
  return false;
}

// DroppedOldest is said once per history; droppedSaid_ holds it back until the history starts
// afresh.
void TUndoSystem::EnforceLimit(const void *newest) {
  bool dropped = false;
  while (bytes_ > ByteLimit && DropOldest(newest))
    dropped = true;
  // Still over the limit means everything else is gone, so the new entry is removed from whichever
  // list holds it.
  if (bytes_ > ByteLimit) {
    // Only the new step is left and it does not fit on its own.
    for (TUndoList *list : {&UndoList, &RedoList})
      if (!list->empty() && &list->back() == newest)
        Remove(*list, std::prev(list->end()));
    for (TFrameStepList *list : {&FrameUndoList, &FrameRedoList})
      if (!list->empty() && &list->back() == newest)
        TakeLast(*list);
    news_.TooLarge = true;
    droppedSaid_ = false; // nothing is left: the next history starts afresh
    return;
  }
  if (dropped && !droppedSaid_) {
    news_.DroppedOldest = true;
    droppedSaid_ = true;
  }
}

TUndoLimitNews TUndoSystem::TakeLimitNews() {
  return std::exchange(news_, TUndoLimitNews{});
}

TUndoList::iterator TUndoSystem::Remove(TUndoList &list, TUndoList::iterator at) {
  bytes_ -= at->Bytes();
  return list.erase(at);
}

void TUndoSystem::DropRedo(uint16_t key) {
  for (auto it = RedoList.begin(); it != RedoList.end();) {
    if (it->Key == key) {
      it = Remove(RedoList, it);
    } else {
      ++it;
    }
  }
}

bool TUndoSystem::UndoStep(TUndoList &source, TUndoList &target, uint16_t key) {
  const auto found =
      std::find_if(source.rbegin(), source.rend(), [key](const TUndoRecord &r) { return r.Key == key; });
  if (found == source.rend())
    return false;
  // The reverse iterator's base points one past its element, so for a record at index 4 the base
  // is at 5, and std::next(found).base() is at 4.
  const auto at = std::next(found).base();
  bytes_ -= at->Bytes();
  TUndoRecord record = std::move(*at);
  source.erase(at);
  // With no apply_ set, the record taken out is simply discarded.
  if (apply_)
    apply_(record, target);
  return true;
}

void TUndoSystem::DropFrameRedo() {
  while (!FrameRedoList.empty())
    TakeLast(FrameRedoList);
}

void TUndoSystem::ClearUndo() {
  for (TUndoList *list : {&UndoList, &RedoList})
    while (!list->empty())
      Remove(*list, list->begin());
  // A history that is empty now starts afresh; frame steps carry it on.
  if (FrameUndoList.empty() && FrameRedoList.empty())
    droppedSaid_ = false;
}

void TUndoSystem::ClearAll() {
  UndoList.clear();
  RedoList.clear();
  FrameUndoList.clear();
  FrameRedoList.clear();
  // All lists are emptied here, so the byte count can be reset directly instead of subtracted.
  bytes_ = 0;
  droppedSaid_ = false;
  news_ = {};
}

int TUndoSystem::CountRecords(const TUndoList &list, uint16_t key) {
  return static_cast<int>(
      std::count_if(list.begin(), list.end(), [key](const TUndoRecord &r) { return r.Key == key; }));
}

// For a removed layer: removing layer 3 drops the key-3 records and turns key 5 into 4; the
// side-colour and z-buffer keys stay as they are.
void TUndoSystem::DropLayerRecords(uint16_t layer) {
  for (TUndoList *list : {&UndoList, &RedoList}) {
    for (auto it = list->begin(); it != list->end();) {
      if (it->Key == layer) {
        it = Remove(*list, it);
        continue;
      }
      if (IsLayerKey(it->Key) && it->Key > layer)
        --it->Key;
      ++it;
    }
  }
}

// For a layer inserted at layer: inserting at 2 turns keys 2 and 3 into 3 and 4.
void TUndoSystem::ShiftLayerRecords(uint16_t layer) {
  for (TUndoList *list : {&UndoList, &RedoList}) {
    for (auto it = list->begin(); it != list->end();) {
      if (IsLayerKey(it->Key) && it->Key >= layer) {
        // A frame holds at most 255 layers: nothing can move above the top one.
        if (it->Key == 255) {
          it = Remove(*list, it);
          continue;
        }
        ++it->Key;
      }
      ++it;
    }
  }
}

} // namespace kq
