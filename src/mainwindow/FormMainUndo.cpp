// Undo and redo: the window's side of the undo unit - the commit timer and the Undo
// and Redo controls.
#include "editor/core/EditUndo.h"
#include "mainwindow/FormMain.h"

#include <QAction>
#include <QTimer>
#include <QToolButton>

namespace kq {

void TFrmMain::RestartUndoTimer() {
  UndoUpdateTimer->start(); // start() restarts a running timer
  // A pending change can be undone at once (Undo commits it first), and it drops the
  // plane's redo records when it is committed.
  SetUndoControls(true, false);
}

void TFrmMain::CommitUndo() {
  UndoUpdateTimer->stop();
  kq::CommitUndo(Ed);
  UpdateUndoControls();
}

void TFrmMain::UpdateUndoControls() {
  SetUndoControls(Ed.Document != nullptr && CanUndo(Ed), Ed.Document != nullptr && CanRedo(Ed));
}

void TFrmMain::SetUndoControls(bool undo, bool redo) {
  Undo1->setEnabled(undo);
  Redo1->setEnabled(redo);
  UndoButton->setEnabled(undo);
  RedoButton->setEnabled(redo);
}

void TFrmMain::UndoUpdateTimerTimer() {
  UndoUpdateTimer->stop();
  CommitUndo();
}

void TFrmMain::CommitPendingUndo() {
  // A fill, line or rectangle is pending without the timer until its button goes up.
  if (UndoUpdateTimer->isActive() || UndoPending(Ed))
    UndoUpdateTimerTimer();
}

void TFrmMain::ClearUndo() {
  Ed.Undo.ClearUndo();
  UpdateUndoControls();
}

void TFrmMain::DropPendingUndo() {
  kq::DropPendingUndo(Ed);
  UpdateUndoControls();
}

void TFrmMain::ShiftLayerRecords(int layer) {
  Ed.Undo.ShiftLayerRecords(static_cast<uint16_t>(layer));
}

void TFrmMain::DropLayerRecords(int layer) {
  Ed.Undo.DropLayerRecords(static_cast<uint16_t>(layer));
}

void TFrmMain::Undo1Click() {
  if (!Ed.Document || Ed.Frame == nullptr)
    return;
  CommitPendingUndo();
  if (UndoCurrentPlane(Ed))
    MarkModified();
  UpdateUndoControls();
}

void TFrmMain::Redo1Click() {
  if (!Ed.Document || Ed.Frame == nullptr)
    return;
  CommitPendingUndo();
  if (RedoCurrentPlane(Ed))
    MarkModified();
  UpdateUndoControls();
}

} // namespace kq
