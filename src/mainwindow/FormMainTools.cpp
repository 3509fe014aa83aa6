// Canvas mouse input and the drawing tools: the pixel tools, the fill, line and
// rectangle tools, the selection drag, and moving around the view.
#include "editor/core/DrawingTools.h"
#include "editor/core/ShapeTools.h"
#include "mainwindow/CanvasNavigator.h"
#include "mainwindow/CanvasWidget.h"
#include "mainwindow/FormMain.h"
#include "widgets/QtChild.h"

#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QStatusBar>
#include <QTimer>

#include <algorithm>

namespace kq {

namespace {

bool DrawsStrokes(int tool) {
  return tool == PencilTool || tool == EraserTool;
}

} // namespace

void TFrmMain::ConnectCanvas() {
  EditingPanel->OnMouseDown = [this](QMouseEvent *e) {
    const QPoint p = e->position().toPoint();
    RunCommand([&] { LayerMouseDown(e->button(), e->buttons(), p.x(), p.y(), e->modifiers()); });
  };
  EditingPanel->OnMouseMove = [this](QMouseEvent *e) {
    const QPoint p = e->position().toPoint();
    RunCommand([&] { LayerMouseMove(e->buttons(), p.x(), p.y(), e->modifiers()); });
  };
  EditingPanel->OnMouseUp = [this](QMouseEvent *e) {
    const QPoint p = e->position().toPoint();
    RunCommand([&] { LayerMouseUp(e->button(), e->buttons(), p.x(), p.y(), e->modifiers()); });
  };
  Navigator = new TCanvasNavigator(ScrollBox, EditingPanel, this); // owned by the window
  Navigator->Enabled = [this] { return Ed.Document != nullptr; };
  Navigator->OnStateChanged = [this] { UpdateCanvasCursor(); };
  Navigator->OnZoomStep = [this](int step, QPoint at) { RunCommand([&] { ZoomAround(step, at); }); };
  // Shift and Ctrl show at once what the release would draw.
  Navigator->OnModifiersChanged = [this](Qt::KeyboardModifiers modifiers) {
    if (shapeDrag_.Active)
      RunCommand([&] {
        ApplyShapeEffect(DragShapeTo(Ed, shapeDrag_, shapeDrag_.X1, shapeDrag_.Y1,
                                     (modifiers & Qt::ControlModifier) != 0,
                                     (modifiers & Qt::ShiftModifier) != 0));
      });
  };

  SelectionSizePanel = MakeChild<QLabel>(statusBar());
  SelectionSizePanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  SelectionSizePanel->setAlignment(Qt::AlignCenter);
  SelectionSizePanel->setMinimumWidth(90);
  statusBar()->insertWidget(1, SelectionSizePanel); // next to the position
  SelectionSizePanel->hide();
}

void TFrmMain::UpdateCanvasCursor() {
  Qt::CursorShape shape = Qt::CrossCursor;
  if (Navigator != nullptr && Navigator->Panning())
    shape = Qt::ClosedHandCursor;
  else if (Navigator != nullptr && Navigator->SpaceHeld())
    shape = Qt::OpenHandCursor;
  else if (Ed.Document && (Ed.DrawLocked || Ed.Busy) && Ed.Tool != SelectionTool)
    shape = Qt::BusyCursor; // a click would be refused: say so
  if (EditingPanel->cursor().shape() != shape)
    EditingPanel->setCursor(shape);
  // Over the grey around a small sprite the hand shows too.
  if (shape == Qt::OpenHandCursor || shape == Qt::ClosedHandCursor)
    ScrollBox->viewport()->setCursor(shape);
  else
    ScrollBox->viewport()->unsetCursor();
}

void TFrmMain::PencilButtonClick(int tag) {
  Ed.Tool = static_cast<uint8_t>(tag);
  // A tool chosen mid-drag starts afresh where the pointer is, not from an old stroke;
  // a line or rectangle being dragged stays as it is drawn.
  stroking_ = false;
  if (shapeDrag_.Active || shapeUsePending_)
    FinishShapeUse();
  UpdateCanvasCursor();
}

void TFrmMain::LayerMouseDown(Qt::MouseButton button, Qt::MouseButtons buttons, int x, int y,
                              Qt::KeyboardModifiers modifiers) {
  (void)buttons;
  if (!Ed.Document || Ed.Zoom == 0)
    return;
  // Integer division truncates toward zero: a few screen pixels left of or above the
  // canvas still reach column or row 0.
  const int sx = x / Ed.Zoom;
  const int sy = y / Ed.Zoom;
  stroking_ = false;
  if (Ed.Tool == SelectionTool) {
    if (!selectionDrag_)
      selectionBefore_ = Ed.SelectionRect;
    selectionDrag_ = true;
    SelectionAnchorX = std::clamp(sx, 0, Ed.Width() - 1);
    SelectionAnchorY = std::clamp(sy, 0, Ed.Height() - 1);
    SetSelection(SelectionAnchorX, SelectionAnchorY, SelectionAnchorX, SelectionAnchorY);
    ShowSelectionSize();
    return;
  }
  const int slot = button == Qt::RightButton ? 0 : 1;
  // A second button during a line or rectangle drag changes nothing.
  if (shapeDrag_.Active)
    return;
  switch (Ed.Tool) {
  case FillTool:
    // The fill is a step of its own, committed when the button goes up.
    CommitPendingUndo();
    ApplyShapeEffect(FillAt(Ed, sx, sy, slot));
    return;
  case LineTool:
  case RectangleTool:
    CommitPendingUndo();
    if (BeginShapeDrag(Ed, shapeDrag_, sx, sy, slot)) {
      ApplyShapeEffect(DragShapeTo(Ed, shapeDrag_, sx, sy, (modifiers & Qt::ControlModifier) != 0,
                                   (modifiers & Qt::ShiftModifier) != 0));
    }
    return;
  default:
    break;
  }
  // Shift+click: a straight line on from the last pixel applied in this document.
  const bool shiftLine = (modifiers & Qt::ShiftModifier) && DrawsStrokes(Ed.Tool) &&
                         lastAppliedDoc_ == Ed.Document.get() && MayDrawAt(Ed, sx, sy);
  const TToolEffect effect = shiftLine ? ApplyToolAlong(Ed, lastAppliedX_, lastAppliedY_, sx, sy, slot)
                                       : ApplyTool(Ed, sx, sy, slot);
  // A press starts a stroke there, whichever button it was.
  stroking_ = true;
  strokeX_ = sx;
  strokeY_ = sy;
  if (effect.Edited && DrawsStrokes(Ed.Tool)) {
    lastAppliedDoc_ = Ed.Document.get();
    lastAppliedX_ = sx;
    lastAppliedY_ = sy;
  }
  ApplyToolEffect(effect, slot);
}

void TFrmMain::LayerMouseMove(Qt::MouseButtons buttons, int x, int y, Qt::KeyboardModifiers modifiers) {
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
    if (!selectionDrag_)
      return; // cancelled with Escape: the rest of the drag does nothing
    const int cx = std::clamp(sx, 0, Ed.Width() - 1);
    const int cy = std::clamp(sy, 0, Ed.Height() - 1);
    // Moves within one sprite pixel leave the selection, and its overlay, as they are.
    if (TRect::Spanning(SelectionAnchorX, SelectionAnchorY, cx, cy) != Ed.SelectionRect)
      SetSelection(SelectionAnchorX, SelectionAnchorY, cx, cy);
    ShowSelectionSize();
    return;
  }
  if (shapeDrag_.Active) {
    if (sx != shapeDrag_.X1 || sy != shapeDrag_.Y1)
      ApplyShapeEffect(DragShapeTo(Ed, shapeDrag_, sx, sy, (modifiers & Qt::ControlModifier) != 0,
                                   (modifiers & Qt::ShiftModifier) != 0));
    return;
  }
  if (!DrawsStrokes(Ed.Tool) && Ed.Tool != DropperTool)
    return; // the fill acts once, on the press
  const int slot = (buttons & Qt::LeftButton) ? 1 : 0;
  // A fast stroke leaves no gaps: every pixel between the last position and this one.
  const TToolEffect effect =
      stroking_ ? ApplyToolAlong(Ed, strokeX_, strokeY_, sx, sy, slot) : ApplyTool(Ed, sx, sy, slot);
  stroking_ = true;
  strokeX_ = sx;
  strokeY_ = sy;
  if (effect.Edited && DrawsStrokes(Ed.Tool)) {
    lastAppliedDoc_ = Ed.Document.get();
    lastAppliedX_ = sx;
    lastAppliedY_ = sy;
  }
  ApplyToolEffect(effect, slot);
}

void TFrmMain::LayerMouseUp(Qt::MouseButton button, Qt::MouseButtons buttons, int x, int y,
                            Qt::KeyboardModifiers modifiers) {
  if (buttons & (Qt::LeftButton | Qt::RightButton | Qt::MiddleButton))
    return; // the use ends with the last button
  stroking_ = false;
  selectionDrag_ = false;
  if (!Ed.Document || Ed.Zoom == 0)
    return;
  if (shapeDrag_.Active) {
    // The last word is the release's: its position (a middle-button drag does not
    // move) and its keys (Shift fills the rectangle, Ctrl erases).
    const bool moves = button != Qt::MiddleButton;
    const int sx = moves ? x / Ed.Zoom : shapeDrag_.X1;
    const int sy = moves ? y / Ed.Zoom : shapeDrag_.Y1;
    ApplyShapeEffect(DragShapeTo(Ed, shapeDrag_, sx, sy, (modifiers & Qt::ControlModifier) != 0,
                                 (modifiers & Qt::ShiftModifier) != 0));
  }
  if (shapeDrag_.Active || shapeUsePending_)
    FinishShapeUse();
}

void TFrmMain::ApplyShapeEffect(const TToolEffect &effect) {
  if (!effect.Edited)
    return;
  // Pending until the button goes up; the commit timer stays off so that a pause in
  // the drag does not cut the shape in two.
  UndoUpdateTimer->stop();
  shapeUsePending_ = true;
  SetUndoControls(true, false);
  MarkModified();
}

void TFrmMain::FinishShapeUse() {
  shapeDrag_.Active = false;
  shapeUsePending_ = false;
  CommitPendingUndo();
}

void TFrmMain::ShowSelectionSize() {
  // Shown while a selection exists, not only while it is dragged.
  if (!Ed.Document || Ed.SelectionRect.Empty()) {
    SelectionSizePanel->hide();
    return;
  }
  SelectionSizePanel->setText(QStringLiteral("%1 x %2").arg(Ed.SelectionRect.W).arg(Ed.SelectionRect.H));
  SelectionSizePanel->show();
}

bool TFrmMain::CancelCanvasDrag() {
  if (shapeDrag_.Active) {
    const bool reverted = CancelShapeDrag(Ed, shapeDrag_);
    shapeUsePending_ = false;
    UpdateUndoControls();
    if (reverted)
      MarkModified(); // the preview shows the plane as it is again
    return true;
  }
  if (selectionDrag_) {
    selectionDrag_ = false;
    if (selectionBefore_.Empty())
      SetSelection(-1, -1, -1, -1);
    else
      SetSelection(selectionBefore_.Left(), selectionBefore_.Top(), selectionBefore_.Right(),
                   selectionBefore_.Bottom());
    return true;
  }
  return false;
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
