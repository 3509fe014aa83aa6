#pragma once

// The canvas shows what the stored planes hold. After a tool changes planes, these
// bring the edited picture in step without a whole-frame render: each pixel gets
// exactly what a render of the stored planes gives there (the layer's RGB565 word
// widened with its alpha; the side-colour or z-buffer view colour with the composite's
// alpha), so a drawn pixel never shows a colour the document does not hold.
#include "editor/core/EdUnit.h"

#include <cstddef>
#include <cstdint>

namespace kq {

// One pixel of the frame's composite, computed from the layers as a rebuild would
// make it: the topmost visible layer above layer 1 that is not transparent there (its
// colour word, alpha 255), else layer 1 as it is.
struct TCompositePixel {
  uint16_t Colour = 0;
  uint8_t Alpha = 0;
};
TCompositePixel CompositeAt(const TKQF &doc, const TKQFFrame &frame, size_t i);

// The canvas picture the current edit type draws on.
int EditedPicture(const TEditorStuff &ed);

// Pixel (x, y), or the run of count pixels from there along row y, of the edited
// picture from the planes, inside the frame, without telling the canvas: the caller
// reports the area it touched once (NoteShownArea).
void ShowStoredPixel(TEditorStuff &ed, int x, int y);
void ShowStoredRun(TEditorStuff &ed, int y, int x, int count);
// An area of the edited picture from the planes (clipped to the frame); the canvas is
// told once.
void ShowStoredArea(TEditorStuff &ed, const TRect &area);
// The area of the edited picture was written: it may hold visible pixels now, and the
// canvas repaints it.
void NoteShownArea(TEditorStuff &ed, const TRect &area);

} // namespace kq
