#include "editor/core/UndoSystem.h"

#include <algorithm>
#include <utility>

namespace kq {

void TUndoSystem::Append(TUndoList &target, TUndoRecord record) {
  bytes_ += record.Bytes();
  target.push_back(std::move(record));
  EnforceLimit();
}

void TUndoSystem::EnforceLimit() {
  while (bytes_ > ByteLimit && !UndoList.empty())
    Remove(UndoList, UndoList.begin());
  while (bytes_ > ByteLimit && !RedoList.empty())
    Remove(RedoList, RedoList.begin());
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
  const auto at = std::next(found).base();
  bytes_ -= at->Bytes();
  TUndoRecord record = std::move(*at);
  source.erase(at);
  if (apply_)
    apply_(record, target);
  return true;
}

void TUndoSystem::ClearUndo() {
  UndoList.clear();
  RedoList.clear();
  bytes_ = 0;
}

int TUndoSystem::CountRecords(const TUndoList &list, uint16_t key) {
  return static_cast<int>(
      std::count_if(list.begin(), list.end(), [key](const TUndoRecord &r) { return r.Key == key; }));
}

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
