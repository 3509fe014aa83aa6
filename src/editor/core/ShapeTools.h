#pragma once

// The fill, line and rectangle tools: each pairs a shape (a flood region, a Bresenham
// line, a rectangle) with the pencil's or the eraser's pixel rule, draws into the plane
// the edit type selects, widens the pending undo rectangle and shows the pixels as a
// render of the stored planes would. One use is one undo step: the window commits what
// came before when the button goes down and commits the use when it comes up.
#include "editor/core/DrawingTools.h"
#include "editor/core/Shapes.h"

namespace kq {

// Fills the 4-connected region around (x, y) with the pencil rule of the slot's
// colour (slot 1 left button, 0 right). The region lies inside the selection when
// there is one, else inside the frame, and holds: in RGB the pixels of the clicked
// one's colour word and alpha, every transparent pixel counting as one value whatever
// its word; in side colours the pixels opaque in the current layer with the clicked
// one's mark; in the z-buffer the opaque pixels of its depth. A click outside that
// rectangle, or on a transparent pixel in side colours or z-buffer, changes nothing.
TToolEffect FillAt(TEditorStuff &ed, int x, int y, int slot);

struct TShapeStyle {
  int Slot = 1;        // whose colour the pencil rule uses
  bool Erase = false;  // the eraser's rule instead of the pencil's
  bool Filled = false; // rectangles: every pixel, not just the one-pixel outline
  int BrushSize = 1;   // the square brush stamped at each point of lines and outlines
};
// The line and the rectangle between two corner pixels, clipped to the frame.
TToolEffect DrawLine(TEditorStuff &ed, int x0, int y0, int x1, int y1, const TShapeStyle &style);
TToolEffect DrawRectangle(TEditorStuff &ed, int x0, int y0, int x1, int y1, const TShapeStyle &style);

// A line or rectangle being dragged with the current tool. Each move takes the last
// drawing back from the undo snapshot and draws the shape anew, so the canvas always
// shows what release will store and the pending rectangle holds the shape alone.
struct TShapeDrag {
  bool Active = false;
  int X0 = 0, Y0 = 0; // the press
  int X1 = 0, Y1 = 0; // where the shape was last drawn to
  int Slot = 1;
  bool Rectangle = false; // else a line
  const TKQFFrame *Frame = nullptr;
  uint16_t Key = 0;
  TRect Drawn; // the pending rectangle the last drawing left
};
// Starts a drag at a pixel inside the sprite (a pending change is committed first, so
// that the drag can be taken back to the snapshot); false when drawing is refused.
bool BeginShapeDrag(TEditorStuff &ed, TShapeDrag &drag, int x, int y, int slot);
// The shape from the press to (x, y). When the plane was committed or changed by
// anything else since (a frame or edit-type switch, an undo), the drag ends and what
// it drew stays as it is.
TToolEffect DragShapeTo(TEditorStuff &ed, TShapeDrag &drag, int x, int y, bool erase, bool filled);
// Ends the drag without its shape (Escape): the plane is as it was at the press and
// nothing is left pending. True when the plane was taken back.
bool CancelShapeDrag(TEditorStuff &ed, TShapeDrag &drag);

} // namespace kq
