#pragma once

// The rectangular selection of the current frame: its overlay picture and what the
// Edit commands do with the pixels inside it in the plane the edit type works on.
#include "editor/core/EdUnit.h"

namespace kq {

// Stores the normalised rectangle spanned by two corner pixels, inside the frame; a
// negative corner clears the selection.
void SetSelectionRect(TEditorStuff &ed, int x1, int y1, int x2, int y2);

// Redraws the selection picture: a dashed yellow and black frame (alpha 150) round a
// faint white wash (alpha 50), at twice the sprite's resolution from zoom 2 on so that
// the frame runs along the outer half of the border pixels. Hidden without a selection
// of more than one pixel. Only the part that changed is redrawn and reported.
void RefreshSelectionOverlay(TEditorStuff &ed);

// The selected pixels of what the edit type shows: the current layer (colours kept
// under alpha 0), the side-colour view or the z-buffer view. Empty without a selection.
Image CopySelection(TEditorStuff &ed);

// Clears the selected pixels of the edited plane (the current layer's alpha, the
// side-colour marks or the depths), re-renders its picture and widens the pending undo
// rectangle. False without a selection.
bool DeleteSelection(TEditorStuff &ed);

// Writes a picture into the current layer at the selection's top-left corner (0, 0
// without one; a single clicked pixel, which counts as no selection for the other
// commands, still says where the picture goes), clipped to the frame: each pixel's colour as RGB565 and its
// alpha, colours under alpha 0 included. Only in RGB edit type. Re-renders the layer's
// picture and widens the pending undo rectangle; returns the rectangle written.
TRect PasteIntoLayer(TEditorStuff &ed, const Image &picture);

} // namespace kq
