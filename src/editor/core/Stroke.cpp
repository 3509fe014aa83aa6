#include "editor/core/Stroke.h"

#include "editor/core/EditUndo.h"

namespace kq {

namespace {

bool DrawsStrokes(int tool) {
  return tool == PencilTool || tool == EraserTool;
}

} // namespace

void TStroke::Begin(const TEditorStuff &ed) {
  active_ = true;
  action_ = ToolAction(ed.Tool);
}

void TStroke::NoteApplied(const TEditorStuff &ed, const TToolEffect &effect, int x, int y) {
  stroking_ = true;
  x_ = x;
  y_ = y;
  if (effect.Edited && DrawsStrokes(ed.Tool)) {
    lastDoc_ = ed.Document.get();
    lastX_ = x;
    lastY_ = y;
  }
}

TToolEffect TStroke::Press(TEditorStuff &ed, int x, int y, int slot, TStrokeKeys keys) {
  stroking_ = false;
  // A second button during a line or rectangle drag changes nothing.
  if (drag_.Active)
    return {};
  if (!active_) {
    // A use of its own: nothing drawn before belongs to its step.
    if (UndoPending(ed))
      CommitUndo(ed);
    Begin(ed);
  }
  switch (ed.Tool) {
  case FillTool:
    return FillAt(ed, x, y, slot);
  case LineTool:
  case RectangleTool:
    if (!BeginShapeDrag(ed, drag_, x, y, slot))
      return {};
    return DragShapeTo(ed, drag_, x, y, keys.Ctrl, keys.Shift);
  default:
    break;
  }
  // Shift+click: a straight line on from the last pixel applied in this document.
  const bool shiftLine =
      keys.Shift && DrawsStrokes(ed.Tool) && lastDoc_ == ed.Document.get() && MayDrawAt(ed, x, y);
  const TToolEffect effect =
      shiftLine ? ApplyToolAlong(ed, lastX_, lastY_, x, y, slot) : ApplyTool(ed, x, y, slot);
  NoteApplied(ed, effect, x, y);
  return effect;
}

TToolEffect TStroke::Move(TEditorStuff &ed, int x, int y, int slot, TStrokeKeys keys) {
  if (drag_.Active) {
    if (x == drag_.X1 && y == drag_.Y1)
      return {};
    return DragShapeTo(ed, drag_, x, y, keys.Ctrl, keys.Shift);
  }
  if (!DrawsStrokes(ed.Tool) && ed.Tool != DropperTool)
    return {}; // the fill acts once, on the press
  if (!active_)
    Begin(ed);
  // A fast stroke leaves no gaps: every pixel between the last position and this one.
  const TToolEffect effect = stroking_ ? ApplyToolAlong(ed, x_, y_, x, y, slot) : ApplyTool(ed, x, y, slot);
  NoteApplied(ed, effect, x, y);
  return effect;
}

TToolEffect TStroke::Release(TEditorStuff &ed, int x, int y, bool moves, TStrokeKeys keys) {
  stroking_ = false;
  TToolEffect effect;
  // The last word is the release's: its position and its keys.
  if (drag_.Active)
    effect = DragShapeTo(ed, drag_, moves ? x : drag_.X1, moves ? y : drag_.Y1, keys.Ctrl, keys.Shift);
  Finish(ed);
  return effect;
}

TToolEffect TStroke::KeysChanged(TEditorStuff &ed, TStrokeKeys keys) {
  if (!drag_.Active)
    return {};
  return DragShapeTo(ed, drag_, drag_.X1, drag_.Y1, keys.Ctrl, keys.Shift);
}

bool TStroke::Finish(TEditorStuff &ed) {
  drag_.Active = false;
  const bool pending = UndoPending(ed);
  if (pending)
    CommitUndo(ed, active_ ? action_ : ToolAction(ed.Tool));
  active_ = false;
  return pending;
}

bool TStroke::Cancel(TEditorStuff &ed) {
  const bool reverted = CancelShapeDrag(ed, drag_);
  active_ = false;
  stroking_ = false;
  return reverted;
}

} // namespace kq
