#include "editor/core/FrameOperations.h"

#include "base/Error.h"

#include <algorithm>
#include <new>
#include <string>
#include <utility>

namespace kq {

namespace {

bool Shown(const TEditorStuff &ed) {
  return ed.Document && ed.Document->FrameCount() > 0;
}

TKQF &RequireFrame(TEditorStuff &ed, int current) {
  if (!Shown(ed))
    throw Error("There is no sprite to change.");
  if (current < 0 || current >= ed.Document->FrameCount())
    throw Error("There is no frame " + std::to_string(current + 1) + ".");
  return *ed.Document;
}

TKQF &RequireRoom(TEditorStuff &ed, int current) {
  TKQF &doc = RequireFrame(ed, current);
  if (!CanAddFrame(ed))
    throw Error("The sprite already has " + std::to_string(TKQF::MaxFrames) +
                " frames, the most a .kqf file can hold.");
  return doc;
}

// The shown frame is being left: its drawing history goes, as at every frame switch,
// and nothing may point into it any more (it may now be held by a step).
void LeaveFrame(TEditorStuff &ed) {
  ed.DirtyRect = {};
  ed.Undo.ClearUndo();
  ed.UndoSnapshot.clear();
  ed.UndoSnapshotFrame = nullptr;
  ed.Frame = nullptr;
  ed.Layer = nullptr;
  ed.LastFrameIndex = -1;
}

int ClampToFrames(const TEditorStuff &ed, int index) {
  return std::clamp(index, 0, std::max(ed.Document->FrameCount() - 1, 0));
}

// Runs a new step and records it: it is the newest change, so nothing is left to redo.
int Perform(TEditorStuff &ed, TFrameStep step) {
  const int shown = step.Redo(*ed.Document); // throws before anything changed
  LeaveFrame(ed);
  ed.Undo.DropFrameRedo();
  ed.Undo.Append(ed.Undo.FrameUndoList, std::move(step));
  return ClampToFrames(ed, shown);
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

int AddNewFrame(TEditorStuff &ed, int current) {
  TKQF &doc = RequireRoom(ed, current);
  auto frame = std::make_unique<TKQFFrame>(TKQF::NewFrame());
  doc.EnsureLayerPlanes(frame->Layers[1]);
  frame->Dirty = true;
  return Perform(ed, TFrameStep::Inserted(current + 1, std::move(frame), current));
}

int DuplicateFrame(TEditorStuff &ed, int current) {
  TKQF &doc = RequireRoom(ed, current);
  // The composite and its Dirty flag come along, so the copy is written byte for byte
  // as the original.
  std::unique_ptr<TKQFFrame> copy;
  try {
    copy = std::make_unique<TKQFFrame>(doc.GetFrame(current));
  } catch (const std::bad_alloc &) {
    throw Error("There is not enough memory to copy frame " + std::to_string(current + 1) + ".");
  }
  return Perform(ed, TFrameStep::Inserted(current + 1, std::move(copy), current));
}

int DeleteFrame(TEditorStuff &ed, int current) {
  TKQF &doc = RequireFrame(ed, current);
  if (!CanDeleteFrame(ed))
    throw Error("The only frame of a sprite cannot be deleted.");
  const int shownAfter = std::min(current, doc.FrameCount() - 2);
  return Perform(ed, TFrameStep::Removed(current, shownAfter));
}

int MoveFrame(TEditorStuff &ed, int current, int step) {
  RequireFrame(ed, current);
  if (!CanMoveFrame(ed, current, step))
    throw Error(step < 0 ? "The first frame cannot move back." : "The last frame cannot move forward.");
  return Perform(ed, TFrameStep::Swapped(current, current + step));
}

bool CanUndoFrameStep(const TEditorStuff &ed) {
  return Shown(ed) && ed.Undo.UndoList.empty() && !ed.Undo.FrameUndoList.empty();
}

bool CanRedoFrameStep(const TEditorStuff &ed) {
  return Shown(ed) && ed.Undo.RedoList.empty() && !ed.Undo.FrameRedoList.empty();
}

int UndoFrameStep(TEditorStuff &ed) {
  if (!CanUndoFrameStep(ed))
    return -1;
  TFrameStep step = ed.Undo.TakeLast(ed.Undo.FrameUndoList);
  int shown = 0;
  try {
    shown = step.Undo(*ed.Document);
  } catch (...) {
    ed.Undo.Append(ed.Undo.FrameUndoList, std::move(step));
    throw;
  }
  LeaveFrame(ed);
  ed.Undo.Append(ed.Undo.FrameRedoList, std::move(step));
  return ClampToFrames(ed, shown);
}

int RedoFrameStep(TEditorStuff &ed) {
  if (!CanRedoFrameStep(ed))
    return -1;
  TFrameStep step = ed.Undo.TakeLast(ed.Undo.FrameRedoList);
  int shown = 0;
  try {
    shown = step.Redo(*ed.Document);
  } catch (...) {
    ed.Undo.Append(ed.Undo.FrameRedoList, std::move(step));
    throw;
  }
  LeaveFrame(ed);
  ed.Undo.Append(ed.Undo.FrameUndoList, std::move(step));
  return ClampToFrames(ed, shown);
}

} // namespace kq
