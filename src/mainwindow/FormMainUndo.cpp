// Undo and redo. The records, the snapshot and the pending rectangle come with the
// undo system; the window already calls these at every point where a change must be
// committed or the history dropped.
#include "mainwindow/FormMain.h"

#include <QAction>
#include <QTimer>
#include <QToolButton>

namespace kq {

void TFrmMain::CommitUndo() {
  UndoUpdateTimer->stop();
  Undo1->setEnabled(false);
  Redo1->setEnabled(false);
  UndoButton->setEnabled(Undo1->isEnabled());
  RedoButton->setEnabled(Redo1->isEnabled());
}

void TFrmMain::UndoUpdateTimerTimer() {
  UndoUpdateTimer->stop();
  CommitUndo();
}

void TFrmMain::ClearUndo() {}

void TFrmMain::DropPendingUndo() {}

void TFrmMain::ShiftLayerRecords(int layer) {
  (void)layer;
}

void TFrmMain::DropLayerRecords(int layer) {
  (void)layer;
}

void TFrmMain::Undo1Click() {
  if (!Ed.Document)
    return;
  if (UndoUpdateTimer->isActive())
    UndoUpdateTimerTimer();
}

void TFrmMain::Redo1Click() {
  if (!Ed.Document)
    return;
  if (UndoUpdateTimer->isActive())
    UndoUpdateTimerTimer();
}

} // namespace kq
