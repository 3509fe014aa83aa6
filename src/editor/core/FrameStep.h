#pragma once

// One frame operation as an undo step. A step changes the set or the order of the
// document's frames and remembers which frame was current before and after it, so that
// Undo and Redo show the frame the user saw then.
//
// Frames are moved, never copied: taking a frame out moves the frame object into the
// step, putting it back moves it into the document at the same index. Deleting a frame
// is inserting one run backwards, so the two cannot drift apart, and a step costs the
// memory of a frame only while it holds one (a deleted frame, or an added one whose
// adding was undone).
#include "document/KQF.h"
#include "editor/core/UndoStep.h"

#include <cstddef>
#include <memory>

namespace kq {

class TFrameStep final : public TUndoStep {
public:
  enum class TKind { Insert, Remove, Swap };

  // Puts frame in at index, where it is shown; shownBefore is the frame current before.
  // copyOf: the frame it copies (Duplicate Frame), -1 for a new frame.
  static std::unique_ptr<TFrameStep> Inserted(int index, std::unique_ptr<TKQFFrame> frame, int shownBefore,
                                              int copyOf = -1);
  // Takes the frame at index out (the step keeps it) and shows shownAfter.
  static std::unique_ptr<TFrameStep> Removed(int index, int shownAfter);
  // The frames at from and to change places; the current frame goes from from to to.
  static std::unique_ptr<TFrameStep> Swapped(int from, int to);

  // Throw kq::Error, changing nothing, when the document has no room for a frame or not
  // the frames the step names.
  TStepPlace Redo(TKQF &doc) override;
  TStepPlace Undo(TKQF &doc) override;
  // The step itself and the frame it keeps, if any.
  size_t Bytes() const override;
  // "New Frame 4", "Duplicate Frame 3", "Delete Frame 5", "Move Frame 2 Forward".
  std::string Name() const override;

  TKind Kind() const { return kind_; }

private:
  // Only the factories above make steps.
  struct TMadeHere {};

public:
  TFrameStep(TMadeHere, TKind kind, int index, int other, int shownBefore, int shownAfter);

private:
  void Run(TKQF &doc, bool forward);
  TStepPlace Shown(int index) const { return {index, 0, TStepReach::Frames, {}}; }

  TKind kind_;
  int index_;
  int other_; // Swap: the second index; a copy: the frame copied (-1 for a new frame)
  int shownBefore_;
  int shownAfter_;
  std::unique_ptr<TKQFFrame> held_; // the frame while it is out of the document
};

// The bytes of a frame's planes and extra data.
size_t FrameBytes(const TKQFFrame &frame);

} // namespace kq
