#pragma once

// Undo and redo of the editor: what one step is and how it is taken and given back.
// The tools only widen DirtyRect; a commit takes the old pixels of that rectangle from
// the snapshot into a record and brings the snapshot up to date. Undo writes a record
// back and files the pixels it overwrote as a redo record, and the other way round.
#include "editor/core/EdUnit.h"

#include <optional>

namespace kq {

// The key of the plane the current edit type and layer select: the current layer for
// RGB, SideColsKey for side colours, ZBufferKey for the z-buffer.
uint16_t CurrentPlaneKey(const TEditorStuff &ed);

// A pixel (a block) changed: widen the pending rectangle. The caller restarts the
// commit timer.
void ExtendDirtyRect(TEditorStuff &ed, int x, int y);
void ExtendDirtyRect(TEditorStuff &ed, const TRect &area);
inline bool UndoPending(const TEditorStuff &ed) {
  return !ed.DirtyRect.Empty();
}

// The pending rectangle's old pixels, taken from the snapshot, as a record appended
// to target; on the undo list with prune on, the redo records of that plane go.
void MakeUndoRecord(TEditorStuff &ed, TUndoList &target, bool prune);
// The pending change becomes an undo step and the snapshot follows the plane the
// edit type now selects (a frame without a side-colour or z-buffer plane gets an
// all-zero one when that edit type is current).
void CommitUndo(TEditorStuff &ed);
// Writes a record back into its plane and re-renders that plane's picture; the pixels
// it overwrites go into target. Installed into ed.Undo as its apply routine.
void ApplyUndoRecord(TEditorStuff &ed, TUndoRecord &record, TUndoList &target);
// One step back (or forward) on the current plane; false when there was none.
bool UndoCurrentPlane(TEditorStuff &ed);
bool RedoCurrentPlane(TEditorStuff &ed);
// Undo (Redo) has something to give back: a record of the current plane, or a frame
// operation (FrameOperations.h).
bool CanUndo(const TEditorStuff &ed);
bool CanRedo(const TEditorStuff &ed);
// The snapshot copies the plane the current edit type and layer select, as it was at
// the last commit.
bool SnapshotIsCurrent(TEditorStuff &ed);
// Takes the pending change back: the plane gets the snapshot's pixels inside the
// pending rectangle, which is emptied. Gives the rectangle restored (empty when nothing
// was pending), or nothing when the snapshot is not of that plane and nothing changed.
// The caller brings the shown picture in step.
std::optional<TRect> RevertPending(TEditorStuff &ed);
// Forgets the pending change and the snapshot, and frees every list, frame operations
// included: the document they belong to is going.
void DropPendingUndo(TEditorStuff &ed);

} // namespace kq
