// Undo and redo: the window's side of the undo unit - the commit timer, the Undo and
// Redo controls (which reach frame commands too), and what the memory bound dropped.
#include "editor/core/EditUndo.h"
#include "editor/core/FrameOperations.h"
#include "mainwindow/FormMain.h"
#include "widgets/QtChild.h"

#include <QAction>
#include <QLabel>
#include <QStatusBar>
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
  ReportUndoLimit();
}

void TFrmMain::ReportUndoLimit() {
  const TUndoLimitNews news = Ed.Undo.TakeLimitNews();
  if (!news.TooLarge && !news.DroppedOldest)
    return;
  if (UndoLimitStatus == nullptr) {
    UndoLimitStatus = MakeChild<QLabel>(statusBar());
    statusBar()->addPermanentWidget(UndoLimitStatus);
    UndoLimitStatusTimer = MakeChild<QTimer>(this);
    UndoLimitStatusTimer->setSingleShot(true);
    UndoLimitStatusTimer->setInterval(10000);
    connect(UndoLimitStatusTimer, &QTimer::timeout, UndoLimitStatus, &QLabel::hide);
  }
  UndoLimitStatus->setText(news.TooLarge
                               ? QStringLiteral("This change is too large to undo")
                               : QStringLiteral("Oldest undo steps were dropped to stay within 256 MiB"));
  UndoLimitStatus->show();
  UndoLimitStatusTimer->start();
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
  // The current plane's own steps are newer than any frame operation.
  if (UndoCurrentPlane(Ed))
    MarkModified();
  else if (CanUndoFrameStep(Ed))
    ShowFrameAfterStep(UndoFrameStep(Ed));
  UpdateUndoControls();
}

void TFrmMain::Redo1Click() {
  if (!Ed.Document || Ed.Frame == nullptr)
    return;
  CommitPendingUndo();
  if (RedoCurrentPlane(Ed))
    MarkModified();
  else if (CanRedoFrameStep(Ed))
    ShowFrameAfterStep(RedoFrameStep(Ed));
  UpdateUndoControls();
}

} // namespace kq
