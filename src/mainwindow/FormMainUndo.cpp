// Undo and redo: the window's side of the document's history - ending a stroke as its
// step, the Undo and Redo controls, moving through the history (also from the History
// panel), the caption's "*" that follows the saved state, and what the memory bound
// dropped.
#include "editor/core/EditUndo.h"
#include "mainwindow/FormMain.h"
#include "mainwindow/HistoryPanel.h"
#include "widgets/QtChild.h"

#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <optional>

namespace kq {

void TFrmMain::CommitPendingUndo() {
  if (stroke_.Finish(Ed))
    HistoryChanged();
}

void TFrmMain::HistoryChanged() {
  UpdateUndoControls();
  // Undoing back to the state the file holds clears the "*"; any other state sets it.
  const bool modified = Ed.Document != nullptr && (UndoPending(Ed) || !Ed.History.AtSaved());
  if (modified != Ed.Modified) {
    Ed.Modified = modified;
    UpdateCaption();
  }
  if (HistoryPanel != nullptr)
    HistoryPanel->Refresh();
}

void TFrmMain::UpdateUndoControls() {
  SetUndoControls(CanUndo(Ed), CanRedo(Ed));
  ReportUndoLimit();
}

void TFrmMain::ReportUndoLimit() {
  const TUndoLimitNews news = Ed.History.TakeLimitNews();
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

void TFrmMain::DropPendingUndo() {
  kq::DropPendingUndo(Ed);
  HistoryChanged();
}

void TFrmMain::Undo1Click() {
  if (!Ed.Document)
    return;
  // A stroke still being drawn is the newest step.
  CommitPendingUndo();
  if (Ed.History.CanUndo())
    GoToHistoryStep(Ed.History.Done() - 1);
}

void TFrmMain::Redo1Click() {
  if (!Ed.Document)
    return;
  CommitPendingUndo();
  if (Ed.History.CanRedo())
    GoToHistoryStep(Ed.History.Done() + 1);
}

void TFrmMain::NoteStepChange(const TStepPlace &place) {
  if (place.Reach == TStepReach::Frames || place.Reach == TStepReach::Sprite || place.Frame < 0 ||
      place.Frame >= Ed.Document->FrameCount())
    NoteDocumentChange(nullptr);
  else
    NoteDocumentChange(&Ed.Document->GetFrame(place.Frame));
}

void TFrmMain::ShowCommandStep(const TStepPlace &place) {
  NoteStepChange(place);
  ShowStepPlace(place);
  HistoryChanged();
}

void TFrmMain::GoToHistoryStep(size_t done) {
  // While another thread reads the document (saving), nothing may change it.
  if (!Ed.Document || Ed.Frame == nullptr || Ed.Busy)
    return;
  CommitPendingUndo();
  done = std::min(done, Ed.History.Count());
  // Only the last step's place is shown: the steps before it are passed on the way.
  std::optional<TStepPlace> last;
  const auto showLast = [&] {
    if (last)
      ShowStepPlace(*last);
    HistoryChanged();
  };
  try {
    while (Ed.History.Done() != done) {
      const std::optional<TStepPlace> place = Ed.History.Done() > done ? UndoStep(Ed) : RedoStep(Ed);
      if (!place)
        break; // the memory bound took the rest
      last = place;
      NoteStepChange(*place);
    }
  } catch (...) {
    // A step that cannot run stays where it is; what ran before it is shown.
    showLast();
    throw;
  }
  showLast();
}

void TFrmMain::BuildHistoryPanel() {
  HistoryPanel = MakeChild<THistoryPanel>(this, Ed.History);
  HistoryPanel->OnGoTo = [this](size_t done) { RunCommand([this, done] { GoToHistoryStep(done); }); };
  addDockWidget(Qt::RightDockWidgetArea, HistoryPanel);
  HistoryPanel->hide();
  History1 = HistoryPanel->toggleViewAction();
  History1->setText(QStringLiteral("History"));
  View1->addAction(History1);
}

} // namespace kq
