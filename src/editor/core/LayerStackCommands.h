#pragma once

// The layer panel's commands that rearrange layers - Move Layer Up and Down, Duplicate
// Layer, Merge Down, Add Layer to All Frames - each one step of the document's history.
// Each returns where it shows; the caller shows that place (ShowPlace in FrameSwitch.h).
#include "editor/core/EdUnit.h"

namespace kq {

// step: +1 up (towards the top of the stack), -1 down.
bool CanMoveLayer(const TEditorStuff &ed, int step);
bool CanDuplicateLayer(const TEditorStuff &ed);
// The current layer is not the bottom one and is shown.
bool CanMergeDown(const TEditorStuff &ed);
bool CanAddLayerToAllFrames(const TEditorStuff &ed);

// Each throws kq::Error with a message for the user, changing nothing, when refused.
// The current layer changes places with its neighbour and stays current.
TStepPlace MoveLayer(TEditorStuff &ed, int step);
// An exact copy of the current layer goes right above it and becomes current.
TStepPlace DuplicateLayer(TEditorStuff &ed);
// The current layer is painted over the one below it as the composite paints it, and
// goes; the layer below becomes current.
TStepPlace MergeDown(TEditorStuff &ed);
// An empty layer on top of every frame; current in the frame shown.
TStepPlace AddLayerToAllFrames(TEditorStuff &ed);

} // namespace kq
