#pragma once

// The frame commands - New, Duplicate, Delete and Move Frame - each one step of the
// document's history (FrameStep.h). Each takes the index of the frame shown now, runs
// its step and returns where it shows; the caller then shows that place (ShowPlace in
// FrameSwitch.h), as after Undo and Redo.
#include "editor/core/EdUnit.h"

namespace kq {

// Whether a command may run now (a document is shown, and the frames allow it).
bool CanAddFrame(const TEditorStuff &ed);
bool CanDeleteFrame(const TEditorStuff &ed);
// step: -1 back, +1 forward; there is no wrapping round.
bool CanMoveFrame(const TEditorStuff &ed, int current, int step);

// Each throws kq::Error with a message for the user, changing nothing, when refused.
// Inserts an empty frame after current: one layer, alpha 0 everywhere.
TStepPlace AddNewFrame(TEditorStuff &ed, int current);
// Inserts an exact copy of the current frame after it: every layer with its visibility,
// the side-colour and z-buffer planes, the extra data and the current layer.
TStepPlace DuplicateFrame(TEditorStuff &ed, int current);
// Removes the current frame; shows the frame that took its place, or the new last one.
TStepPlace DeleteFrame(TEditorStuff &ed, int current);
// Swaps the current frame with its neighbour; it stays the current frame.
TStepPlace MoveFrame(TEditorStuff &ed, int current, int step);

} // namespace kq
