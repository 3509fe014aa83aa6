#pragma once

// Undo and redo of the editor: how a change becomes a step of the document's history
// (History.h) and how the editor follows a step taken back or made again.
//
// Pixels: the editor keeps a copy of the plane the tools edit (the snapshot); the tools
// only widen the pending rectangle (DirtyRect), and a commit - at the end of a stroke,
// or before any command - takes the old pixels of that rectangle from the snapshot into
// one step and brings the snapshot up to date. Every other command is a step of its own
// that it runs through RunStep. Undo and Redo take the newest step back or make the
// next one again wherever it lies; the caller then shows its place (FrameSwitch.h).
#include "editor/core/EdUnit.h"
#include "editor/core/PlaneStep.h"

#include <memory>
#include <optional>

namespace kq {

// The key of the plane the current edit type and layer select: the current layer for
// RGB, SideColsKey for side colours, ZBufferKey for the z-buffer.
uint16_t CurrentPlaneKey(const TEditorStuff &ed);
// The index of the frame shown, or -1.
int ShownFrameIndex(const TEditorStuff &ed);

// A pixel (a block) changed: widen the pending rectangle.
void ExtendDirtyRect(TEditorStuff &ed, int x, int y);
void ExtendDirtyRect(TEditorStuff &ed, const TRect &area);
inline bool UndoPending(const TEditorStuff &ed) {
  return !ed.DirtyRect.Empty();
}

// What the tool makes of a change: its step's name.
TPixelAction ToolAction(uint8_t tool);
// The pending change becomes one step named after action (or the current tool), and the
// snapshot follows the plane the edit type and layer now select (a frame without a
// side-colour or z-buffer plane gets an all-zero one when that edit type is current).
void CommitUndo(TEditorStuff &ed, TPixelAction action);
void CommitUndo(TEditorStuff &ed);
// The snapshot copies the plane the current edit type and layer select, as it was at
// the last commit.
bool SnapshotIsCurrent(TEditorStuff &ed);
// Takes the pending change back: the plane gets the snapshot's pixels inside the
// pending rectangle, which is emptied. Gives the rectangle restored (empty when nothing
// was pending), or nothing when the snapshot is not of that plane and nothing changed.
// The caller brings the shown picture in step.
std::optional<TRect> RevertPending(TEditorStuff &ed);
// Forgets the pending change and the snapshot, and frees the history: the document they
// belong to is going.
void DropPendingUndo(TEditorStuff &ed);

// Runs a command's step forward and records it as the newest, after committing what is
// pending. What the step throws reaches the caller, and nothing changed. Returns where
// the change shows.
TStepPlace RunStep(TEditorStuff &ed, std::unique_ptr<TUndoStep> step);

// Undo has a step to take back (or a pending change, which it commits first); Redo one
// to make again.
bool CanUndo(const TEditorStuff &ed);
bool CanRedo(const TEditorStuff &ed);
// Takes the newest step back (makes the next one again) after committing what is
// pending; nothing when there is none. Afterwards the editor holds no reference into
// what the step changed: after a change of the shown frame's layers Layer is null, after
// a change of frames Frame is too, until the place is shown.
std::optional<TStepPlace> UndoStep(TEditorStuff &ed);
std::optional<TStepPlace> RedoStep(TEditorStuff &ed);

} // namespace kq
