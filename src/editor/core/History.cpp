#include "editor/core/History.h"

#include <utility>

namespace kq {

void THistory::Add(std::unique_ptr<TUndoStep> step) {
  // The steps undone before this change can no longer be redone.
  while (done_ < steps_.size())
    DropBack();
  if (saved_ && *saved_ > done_)
    saved_.reset();
  bytes_ += step->Bytes();
  steps_.push_back(std::move(step));
  done_ = steps_.size();
  EnforceLimit(steps_.back().get());
}

TStepPlace THistory::Run(TKQF &doc, std::unique_ptr<TUndoStep> step) {
  const TStepPlace place = step->Redo(doc);
  Add(std::move(step));
  return place;
}

TStepPlace THistory::Undo(TKQF &doc) {
  TUndoStep &step = *steps_[done_ - 1];
  const size_t before = step.Bytes();
  const TStepPlace place = step.Undo(doc);
  bytes_ = bytes_ - before + step.Bytes();
  --done_;
  // Undoing may make a step hold more (a frame taken back out of the document).
  EnforceLimit(&step);
  return place;
}

TStepPlace THistory::Redo(TKQF &doc) {
  TUndoStep &step = *steps_[done_];
  const size_t before = step.Bytes();
  const TStepPlace place = step.Redo(doc);
  bytes_ = bytes_ - before + step.Bytes();
  ++done_;
  EnforceLimit(&step);
  return place;
}

void THistory::Clear() {
  // The document stays as it is: saved exactly when it was so before.
  saved_ = AtSaved() ? std::optional<size_t>(0) : std::nullopt;
  steps_.clear();
  done_ = 0;
  bytes_ = 0;
  droppedSaid_ = false;
}

void THistory::MarkSaved() {
  saved_ = done_;
}

TUndoLimitNews THistory::TakeLimitNews() {
  return std::exchange(news_, TUndoLimitNews{});
}

void THistory::DropFront() {
  bytes_ -= steps_.front()->Bytes();
  steps_.pop_front();
  --done_;
  // The state before the dropped step cannot be reached any more.
  if (saved_)
    saved_ = *saved_ == 0 ? std::nullopt : std::optional<size_t>(*saved_ - 1);
}

void THistory::DropBack() {
  bytes_ -= steps_.back()->Bytes();
  steps_.pop_back();
  if (saved_ && *saved_ > steps_.size())
    saved_.reset();
}

void THistory::EnforceLimit(const TUndoStep *keep) {
  bool dropped = false;
  // Only steps in effect go from the front: a step to redo is needed by the ones after it.
  while (bytes_ > ByteLimit && done_ > 0 && steps_.front().get() != keep) {
    DropFront();
    dropped = true;
  }
  while (bytes_ > ByteLimit && steps_.size() > done_ && steps_.back().get() != keep) {
    DropBack();
    dropped = true;
  }
  if (bytes_ > ByteLimit) {
    // The step is too large on its own: the document has a change no step holds.
    steps_.clear();
    done_ = 0;
    bytes_ = 0;
    saved_.reset();
    news_.TooLarge = true;
    droppedSaid_ = false; // nothing is left: the next history starts afresh
    return;
  }
  if (dropped && !droppedSaid_) {
    news_.DroppedOldest = true;
    droppedSaid_ = true;
  }
}

} // namespace kq
