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

#include <cstddef>
#include <memory>

namespace kq {

class TFrameStep {
public:
  enum class TKind { Insert, Remove, Swap };

  // Puts frame in at index, where it is shown; shownBefore is the frame current before.
  static TFrameStep Inserted(int index, std::unique_ptr<TKQFFrame> frame, int shownBefore);
  // Takes the frame at index out (the step keeps it) and shows shownAfter.
  static TFrameStep Removed(int index, int shownAfter);
  // The frames at from and to change places; the current frame goes from from to to.
  static TFrameStep Swapped(int from, int to);

  // Runs the step (first for the command itself, then for Redo) or back (Undo); returns
  // the index of the frame to show then. Throws kq::Error, changing nothing, when the
  // document has no room for a frame or not the frames the step names.
  int Redo(TKQF &doc);
  int Undo(TKQF &doc);

  TKind Kind() const { return kind_; }
  // Memory held: the step itself and the frame it keeps, if any.
  size_t Bytes() const;

private:
  TFrameStep(TKind kind, int index, int other, int shownBefore, int shownAfter);
  void Run(TKQF &doc, bool forward);

  TKind kind_;
  int index_;
  int other_; // Swap: the second index
  int shownBefore_;
  int shownAfter_;
  std::unique_ptr<TKQFFrame> held_; // the frame while it is out of the document
};

// The bytes of a frame's planes and extra data.
size_t FrameBytes(const TKQFFrame &frame);

} // namespace kq
