// Canvas mouse input and the drawing tools.
#include "editor/core/DrawingTools.h"
#include "mainwindow/FormMain.h"

#include <QLabel>
#include <QTimer>

#include <algorithm>

namespace kq {

void TFrmMain::PencilButtonClick(int tag) {
  Ed.Tool = static_cast<uint8_t>(tag);
  // A tool chosen mid-drag starts afresh where the pointer is, not from an old stroke.
  stroking_ = false;
}

void TFrmMain::LayerMouseDown(Qt::MouseButton button, Qt::MouseButtons buttons, int x, int y) {
  (void)buttons;
  if (!Ed.Document || Ed.Zoom == 0)
    return;
  // Integer division truncates toward zero: a few screen pixels left of or above the
  // canvas still reach column or row 0.
  const int sx = x / Ed.Zoom;
  const int sy = y / Ed.Zoom;
  stroking_ = false;
  if (Ed.Tool == SelectionTool) {
    SelectionAnchorX = std::clamp(sx, 0, Ed.Width() - 1);
    SelectionAnchorY = std::clamp(sy, 0, Ed.Height() - 1);
    SetSelection(SelectionAnchorX, SelectionAnchorY, SelectionAnchorX, SelectionAnchorY);
    return;
  }
  const int slot = button == Qt::RightButton ? 0 : 1;
  // A press starts a stroke there, whichever button it was.
  stroking_ = true;
  strokeX_ = sx;
  strokeY_ = sy;
  ApplyToolEffect(ApplyTool(Ed, sx, sy, slot), slot);
}

void TFrmMain::LayerMouseMove(Qt::MouseButtons buttons, int x, int y) {
  if (Ed.Zoom == 0)
    return;
  const int sx = x / Ed.Zoom;
  const int sy = y / Ed.Zoom;
  // Not clamped: while dragging outside the canvas the values leave its range.
  StatusPanels[0]->setText(QStringLiteral("%1,%2").arg(sx).arg(sy));
  if (!(buttons & (Qt::LeftButton | Qt::RightButton)) || !Ed.Document) {
    stroking_ = false;
    return;
  }
  if (Ed.Tool == SelectionTool) {
    const int cx = std::clamp(sx, 0, Ed.Width() - 1);
    const int cy = std::clamp(sy, 0, Ed.Height() - 1);
    // Moves within one sprite pixel leave the selection, and its overlay, as they are.
    if (TRect::Spanning(SelectionAnchorX, SelectionAnchorY, cx, cy) != Ed.SelectionRect)
      SetSelection(SelectionAnchorX, SelectionAnchorY, cx, cy);
    return;
  }
  const int slot = (buttons & Qt::LeftButton) ? 1 : 0;
  // A fast stroke leaves no gaps: every pixel between the last position and this one.
  const TToolEffect effect =
      stroking_ ? ApplyToolAlong(Ed, strokeX_, strokeY_, sx, sy, slot) : ApplyTool(Ed, sx, sy, slot);
  stroking_ = true;
  strokeX_ = sx;
  strokeY_ = sy;
  ApplyToolEffect(effect, slot);
}

void TFrmMain::ApplyToolEffect(const TToolEffect &effect, int slot) {
  if (effect.Edited) {
    RestartUndoTimer();
    MarkModified();
  }
  if (effect.Picked)
    SetSlotColour(effect.Colour, slot, false);
}

void TFrmMain::MarkModified() {
  if (Ed.Frame != nullptr)
    Ed.Frame->Dirty = true;
  // A running timer is not restarted: the preview follows twice a second while drawing.
  if (!PreviewTimer->isActive())
    PreviewTimer->start();
  SetModified();
}

} // namespace kq
