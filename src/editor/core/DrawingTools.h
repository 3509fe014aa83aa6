#pragma once

// The drawing tools at sprite pixels: the pencil, the dropper and the eraser in the
// three edit types. They change the planes and the one shown pixel, widen the pending
// undo rectangle and report what the window must follow up on (mark the document
// modified and restart the commit timer; show a picked colour). The fill, line and
// rectangle tools are in ShapeTools.h.
#include "editor/core/EdUnit.h"

namespace kq {

enum TTool : uint8_t {
  PencilTool = 0,
  DropperTool = 1,
  EraserTool = 2,
  SelectionTool = 3,
  FillTool = 4,
  LineTool = 5,
  RectangleTool = 6,
};

struct TToolEffect {
  // A plane was drawn on (changed or not): the document counts as modified.
  bool Edited = false;
  // The dropper took Colour for the slot (its SlotHSL and SlotLightness are set).
  bool Picked = false;
  TColor Colour = 0;

  void Add(const TToolEffect &o) {
    Edited = Edited || o.Edited;
    if (o.Picked) {
      Picked = true;
      Colour = o.Colour;
    }
  }
};

// Drawing is allowed (a document shown, neither Busy nor DrawLocked) and (x, y) lies
// inside the sprite.
bool MayDrawAt(const TEditorStuff &ed, int x, int y);
// The planes a tool may touch exist at the document's size (a missing side-colour or
// z-buffer plane is made here).
bool ToolPlanesReady(TEditorStuff &ed);

// The active pixel tool at a sprite pixel with a slot's colour (slot 1 left button, 0
// right). Nothing happens while Busy or DrawLocked, or outside the sprite; the shape
// tools and the selection tool do nothing here.
TToolEffect ApplyTool(TEditorStuff &ed, int x, int y, int slot);
// A stroke: the active tool at every pixel of the straight line from (fromX, fromY),
// which was applied before and is not applied again, to (toX, toY). Pixels of the line
// outside the sprite are skipped.
TToolEffect ApplyToolAlong(TEditorStuff &ed, int fromX, int fromY, int toX, int toY, int slot);

// The pixel tools themselves, for a pixel inside the sprite of the shown frame.
void PencilAt(TEditorStuff &ed, int x, int y, TColor colour);
void EraserAt(TEditorStuff &ed, int x, int y);
TToolEffect DropperAt(TEditorStuff &ed, int x, int y, int slot);

} // namespace kq
