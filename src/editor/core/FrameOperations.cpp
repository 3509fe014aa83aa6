/*
 * Checks and runs the frame commands. Each one checks that a sprite is shown and that the given
 * frame exists, builds a TFrameStep that inserts, removes or swaps, and passes it to RunStep,
 * returning the place that step shows. The Can* tests are the same checks the commands repeat, so
 * a greyed-out command and a refused call agree. Every refusal throws before any step is built, so
 * the document is left as it was.
 */
#include "editor/core/FrameOperations.h"

#include "base/Error.h"
#include "editor/core/EditUndo.h"
#include "editor/core/FrameStep.h"

#include <algorithm>
#include <new>
#include <string>
#include <utility>

namespace kq {

namespace {

bool Shown(const TEditorStuff &ed) {
  return ed.Document && ed.Document->FrameCount() > 0;
}

// current counts from 0 but the message counts from 1: current 4 in a three-frame sprite gives
// "There is no frame 5."
TKQF &RequireFrame(TEditorStuff &ed, int current) {
  if (!Shown(ed))
    throw Error("There is no sprite to change.");
  if (current < 0 || current >= ed.Document->FrameCount())
    throw Error("There is no frame " + std::to_string(current + 1) + ".");
  return *ed.Document;
}

// The frame is checked first, so an empty document is reported as having no sprite rather than as
// full.
TKQF &RequireRoom(TEditorStuff &ed, int current) {
  TKQF &doc = RequireFrame(ed, current);
  if (!CanAddFrame(ed))
    throw Error("The sprite already has " + std::to_string(TKQF::MaxFrames) +
                " frames, the most a .kqf file can hold.");
  return doc;
}

} // namespace

bool CanAddFrame(const TEditorStuff &ed) {
  return Shown(ed) && ed.Document->FrameCount() < TKQF::MaxFrames;
}

bool CanDeleteFrame(const TEditorStuff &ed) {
  return Shown(ed) && ed.Document->FrameCount() > 1;
}

bool CanMoveFrame(const TEditorStuff &ed, int current, int step) {
  if (!Shown(ed) || (step != -1 && step != 1))
    return false;
  const int to = current + step;
  return current >= 0 && current < ed.Document->FrameCount() && to >= 0 && to < ed.Document->FrameCount();
}

TStepPlace AddNewFrame(TEditorStuff &ed, int current) {
  TKQF &doc = RequireRoom(ed, current);
  auto frame = std::make_unique<TKQFFrame>(TKQF::NewFrame());
  doc.EnsureLayerPlanes(frame->Layers[1]);
  // A new frame is marked changed, whereas a duplicate keeps the flag of the frame it copies.
  frame->Dirty = true;
  // The frame goes in right after current and is shown there, and Undo returns to current; copyOf
  // stays -1, so the step is named "New Frame".
  return RunStep(ed, TFrameStep::Inserted(current + 1, std::move(frame), current));
}

TStepPlace DuplicateFrame(TEditorStuff &ed, int current) {
  TKQF &doc = RequireRoom(ed, current);
  // The composite and its Dirty flag come along, so the copy is written byte for byte
  // as the original.
  std::unique_ptr<TKQFFrame> copy;
  // Only the copy is guarded: a frame with large planes may not fit in memory, and the user is
  // told which frame.
  try {
    copy = std::make_unique<TKQFFrame>(doc.GetFrame(current));
  } catch (const std::bad_alloc &) {
    throw Error("There is not enough memory to copy frame " + std::to_string(current + 1) + ".");
  }
  // Passing current as copyOf names the step "Duplicate Frame" after the original frame.
  return RunStep(ed, TFrameStep::Inserted(current + 1, std::move(copy), current, current));
}

TStepPlace DeleteFrame(TEditorStuff &ed, int current) {
  TKQF &doc = RequireFrame(ed, current);
  if (!CanDeleteFrame(ed))
    throw Error("The only frame of a sprite cannot be deleted.");
  // With 5 frames, deleting index 4 shows min(4, 3) = 3, the new last frame; deleting index 2
  // shows 2, the frame that slid into its place.
  const int shownAfter = std::min(current, doc.FrameCount() - 2);
  return RunStep(ed, TFrameStep::Removed(current, shownAfter));
}

TStepPlace MoveFrame(TEditorStuff &ed, int current, int step) {
  RequireFrame(ed, current);
  if (!CanMoveFrame(ed, current, step))
    throw Error(step < 0 ? "The first frame cannot move back." : "The last frame cannot move forward.");
  return RunStep(ed, TFrameStep::Swapped(current, current + step));
}

} // namespace kq
