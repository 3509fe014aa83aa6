#pragma once

// The document's history: every change is one step in one ordered list, wherever in the
// sprite it lies. Steps before the position are in effect and Undo takes the newest of
// them back; steps after it were undone and Redo makes the oldest of them again; a new
// step ends that redo branch. Nothing but a change of the document touches the list:
// switching frames, layers, edit types or tools leaves it as it is.
//
// One memory bound holds for the whole list: past it the oldest steps go first, then
// the furthest steps to redo; a step larger than the bound on its own is not kept.
// The history also knows which of its states the saved file holds, so that the "*"
// of the caption can follow undo and redo.
#include "editor/core/UndoStep.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>

namespace kq {

constexpr size_t MaxUndoBytes = size_t{256} << 20;

// What the memory bound did since it was last asked, for the user to be told once.
struct TUndoLimitNews {
  // The step just recorded (or run) was larger than the bound on its own and was not
  // kept; the steps before it went too: without it they could no longer be undone in
  // order.
  bool TooLarge = false;
  // Older steps were dropped to make room; said once per history (until it is empty
  // again).
  bool DroppedOldest = false;
};

class THistory {
public:
  THistory() = default;
  THistory(const THistory &) = delete;
  THistory &operator=(const THistory &) = delete;

  // The most the steps may hold together; MaxUndoBytes unless a test lowers it.
  size_t ByteLimit = MaxUndoBytes;

  // A change already made becomes the newest step; the steps undone before it go.
  void Add(std::unique_ptr<TUndoStep> step);
  // Runs a new step forward on doc, then adds it. What the step throws reaches the
  // caller, and nothing is recorded.
  TStepPlace Run(TKQF &doc, std::unique_ptr<TUndoStep> step);

  bool CanUndo() const { return done_ > 0; }
  bool CanRedo() const { return done_ < steps_.size(); }
  // One step back or forward; the caller checks CanUndo or CanRedo first. A step that
  // throws stays where it was.
  TStepPlace Undo(TKQF &doc);
  TStepPlace Redo(TKQF &doc);

  // Steps held, and how many of them are in effect (the position: 0 before the first).
  size_t Count() const { return steps_.size(); }
  size_t Done() const { return done_; }
  const TUndoStep &Step(size_t index) const { return *steps_[index]; }
  // What the steps hold now.
  size_t Bytes() const { return bytes_; }

  // Frees every step: the document goes, or a new one comes.
  void Clear();

  // The document now equals its file: this position is the saved state.
  void MarkSaved();
  // No state the history can reach equals the file (a new sprite, a recovered copy).
  void ForgetSaved() { saved_.reset(); }
  bool AtSaved() const { return saved_ == done_; }

  // The news since the last call, then cleared.
  TUndoLimitNews TakeLimitNews();

private:
  // Drops steps until the bound holds, never `keep`: the oldest done steps first, then
  // the furthest to redo; when `keep` alone is too large, everything goes.
  void EnforceLimit(const TUndoStep *keep);
  void DropFront();
  void DropBack();

  std::deque<std::unique_ptr<TUndoStep>> steps_;
  size_t done_ = 0;
  size_t bytes_ = 0;
  // The position whose state the file holds, while the history can reach it.
  std::optional<size_t> saved_ = size_t{0};
  TUndoLimitNews news_;
  bool droppedSaid_ = false;
};

} // namespace kq
