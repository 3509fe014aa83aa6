#pragma once

// One use of a drawing tool on the canvas, from the press of a button to the release of
// the last one: a pencil or eraser stroke (a fast one drawn as a continuous line;
// Shift+click a straight line on from the last pixel drawn), a fill, or a line or
// rectangle dragged from the press to the release. What it draws stays pending and
// becomes one step of the history when the use ends: at the release, or earlier when a
// command must see it recorded (Finish). The window turns mouse events into these calls
// and follows up on the effects they return; positions are sprite pixels, slots the
// colour slots (1 the left and middle button, 0 the right).
#include "editor/core/DrawingTools.h"
#include "editor/core/PlaneStep.h"
#include "editor/core/ShapeTools.h"

namespace kq {

// The keys held: Shift draws a line on from the last pixel (pencil, eraser) or fills a
// rectangle at its release; Ctrl draws a line or rectangle with the eraser's rule.
struct TStrokeKeys {
  bool Shift = false;
  bool Ctrl = false;
};

class TStroke {
public:
  // A button went down. Another button going down during the use changes nothing of it.
  TToolEffect Press(TEditorStuff &ed, int x, int y, int slot, TStrokeKeys keys);
  // The pointer moved with a drawing button held (slot: the button's).
  TToolEffect Move(TEditorStuff &ed, int x, int y, int slot, TStrokeKeys keys);
  // The pointer moved with no drawing button held: a stroke goes on from here no more.
  void Lift() { stroking_ = false; }
  // The last button went up at (x, y): a dragged shape takes that end (moves false: the
  // middle button's release, which does not move it) and the keys held, and the use
  // becomes one step.
  TToolEffect Release(TEditorStuff &ed, int x, int y, bool moves, TStrokeKeys keys);
  // Shift or Ctrl changed: a dragged shape shows at once what the release would draw.
  TToolEffect KeysChanged(TEditorStuff &ed, TStrokeKeys keys);
  // Ends the use now (another tool, or a command that must see it recorded): a drag
  // stops where it is and what was drawn becomes its step. True when a step was made.
  bool Finish(TEditorStuff &ed);
  // Ends a dragged line or rectangle without its shape (Escape): the plane is as it was
  // at the press and no step is made. True when the plane was taken back.
  bool Cancel(TEditorStuff &ed);

  // A line or rectangle is being dragged.
  bool Dragging() const { return drag_.Active; }

  // A button is down on the canvas for this use.
  bool Active() const { return active_; }

private:
  void Begin(const TEditorStuff &ed);
  // A pixel tool applied up to (x, y): Shift+click lines start there.
  void NoteApplied(const TEditorStuff &ed, const TToolEffect &effect, int x, int y);

  bool active_ = false;
  TPixelAction action_ = TPixelAction::Pencil;
  // Where the stroke reached last, while it goes on.
  bool stroking_ = false;
  int x_ = 0;
  int y_ = 0;
  // The last pixel the pencil or eraser applied, in which document (Shift+click).
  const TKQF *lastDoc_ = nullptr;
  int lastX_ = 0;
  int lastY_ = 0;
  // A line or rectangle being dragged.
  TShapeDrag drag_;
};

} // namespace kq
