#pragma once

// Bringing the editor's state in line with what it shows: the frame switch, and the
// place of a step taken back or made again (EditUndo.h). The window follows with its
// controls (the frame bar, the layer rows, the edit type's panels).
#include "editor/core/EdUnit.h"
#include "editor/core/UndoStep.h"

namespace kq {

// Shows the frame at index: a pending change is committed on the frame it was made on,
// the frame's current layer is made one it has, every canvas picture is rendered from
// it and the snapshot follows the plane the edit type selects.
void SwitchFrame(TEditorStuff &ed, int index);

// What ShowPlace changed beyond the picture of the plane the step changed.
struct TPlaceShown {
  bool EditType = false;
  bool Layer = false;
  bool Frame = false; // switched to, or shown anew: every picture was rendered
};
// Shows where a step's change lies: its plane's edit type, its layer current, its frame.
// A change of pixels, points or a layer's visibility on the frame shown redraws no more
// than that; a change of layers or frames, or one on another frame, shows the frame
// anew.
TPlaceShown ShowPlace(TEditorStuff &ed, const TStepPlace &place);

} // namespace kq
