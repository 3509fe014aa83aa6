#pragma once

// The frame commands - New, Duplicate, Delete and Move Frame - each one undo step
// (FrameStep.h), and the undo and redo of those steps. Each takes the index of the
// frame shown now and returns the index of the frame to show; the caller then runs the
// frame switch to it, as after any other change of the current frame.
//
// Frame steps and the per-plane drawing records share one history. A frame command
// leaves the frame shown and, as every frame switch does, drops the drawing records
// that belong to it (both lists); the frame steps stay. So every drawing record is
// younger than every frame step, and the most recent change still in history is
//   - the newest record of the current plane, while there is one (Undo on a plane
//     reverts that plane's steps, newest first);
//   - otherwise, once no drawing record is left at all, the newest frame step.
// Redo mirrors it. Committing a stroke drops the frame steps waiting to be redone with
// the plane's own redo records (EditUndo.cpp), and a new frame command drops every redo
// record, so that Redo never replays a frame operation over a newer change.
#include "editor/core/EdUnit.h"

namespace kq {

// Whether a command may run now (a document is shown, and the frames allow it).
bool CanAddFrame(const TEditorStuff &ed);
bool CanDeleteFrame(const TEditorStuff &ed);
// step: -1 back, +1 forward; there is no wrapping round.
bool CanMoveFrame(const TEditorStuff &ed, int current, int step);

// Each throws kq::Error with a message for the user, changing nothing, when refused.
// Inserts an empty frame after current: one layer, alpha 0 everywhere.
int AddNewFrame(TEditorStuff &ed, int current);
// Inserts an exact copy of the current frame after it: every layer with its visibility,
// the side-colour and z-buffer planes, the extra data and the current layer.
int DuplicateFrame(TEditorStuff &ed, int current);
// Removes the current frame; shows the frame that took its place, or the new last one.
int DeleteFrame(TEditorStuff &ed, int current);
// Swaps the current frame with its neighbour; it stays the current frame.
int MoveFrame(TEditorStuff &ed, int current, int step);

bool CanUndoFrameStep(const TEditorStuff &ed);
bool CanRedoFrameStep(const TEditorStuff &ed);
// The frame to show afterwards, or -1 when there was no step to take.
int UndoFrameStep(TEditorStuff &ed);
int RedoFrameStep(TEditorStuff &ed);

} // namespace kq
