// Canvas mouse input and the drawing tools: the pixel tools, the fill, line and
// rectangle tools, the selection drag, and moving around the view.
#include "editor/core/EditUndo.h"
#include "editor/core/Stroke.h"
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

TStrokeKeys KeysOf(Qt::KeyboardModifiers modifiers) {
  return {.Shift = (modifiers & Qt::ShiftModifier) != 0, .Ctrl = (modifiers & Qt::ControlModifier) != 0};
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
    RunCommand([&] { ApplyToolEffect(stroke_.KeysChanged(Ed, KeysOf(modifiers)), 1); });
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
  // A use of the old tool ends here, as its own step; the new tool starts afresh where
  // the pointer is.
  CommitPendingUndo();
  stroke_.Lift();
  Ed.Tool = static_cast<uint8_t>(tag);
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
  if (Ed.Tool == SelectionTool) {
    stroke_.Lift();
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
  const bool recorded = UndoPending(Ed);
  ApplyToolEffect(stroke_.Press(Ed, sx, sy, slot, KeysOf(modifiers)), slot);
  // A press may first have recorded what an earlier use left pending.
  if (recorded && !UndoPending(Ed))
    HistoryChanged();
}

void TFrmMain::LayerMouseMove(Qt::MouseButtons buttons, int x, int y, Qt::KeyboardModifiers modifiers) {
  if (Ed.Zoom == 0)
    return;
  const int sx = x / Ed.Zoom;
  const int sy = y / Ed.Zoom;
  // Not clamped: while dragging outside the canvas the values leave its range.
  StatusPanels[0]->setText(QStringLiteral("%1,%2").arg(sx).arg(sy));
  if (!(buttons & (Qt::LeftButton | Qt::RightButton)) || !Ed.Document) {
    stroke_.Lift();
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
  const int slot = (buttons & Qt::LeftButton) ? 1 : 0;
  ApplyToolEffect(stroke_.Move(Ed, sx, sy, slot, KeysOf(modifiers)), slot);
}

void TFrmMain::LayerMouseUp(Qt::MouseButton button, Qt::MouseButtons buttons, int x, int y,
                            Qt::KeyboardModifiers modifiers) {
  if (buttons & (Qt::LeftButton | Qt::RightButton | Qt::MiddleButton))
    return; // the use ends with the last button
  selectionDrag_ = false;
  ShowSelectionSize();
  const int zoom = std::max<int>(Ed.Zoom, 1);
  // A middle-button drag does not move a line or rectangle.
  const TToolEffect effect =
      stroke_.Release(Ed, x / zoom, y / zoom, button != Qt::MiddleButton, KeysOf(modifiers));
  if (effect.Edited)
    MarkModified();
  HistoryChanged();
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
  if (stroke_.Dragging()) {
    if (stroke_.Cancel(Ed))
      MarkModified(); // the preview shows the plane as it is again
    HistoryChanged();
    return true;
  }
  if (selectionDrag_) {
    selectionDrag_ = false;
    if (selectionBefore_.Empty())
      SetSelection(-1, -1, -1, -1);
    else
      SetSelection(selectionBefore_.Left(), selectionBefore_.Top(), selectionBefore_.Right(),
                   selectionBefore_.Bottom());
    ShowSelectionSize();
    return true;
  }
  return false;
}

void TFrmMain::ApplyToolEffect(const TToolEffect &effect, int slot) {
  if (effect.Edited) {
    // Undo takes a stroke still being drawn back at once; nothing is left to redo.
    SetUndoControls(true, false);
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
  ShowModified();
}

} // namespace kq
