// Dropping and presenting a document, the caption, and the document commands. The
// commands that need the open, new and save dialogs are filled in with those dialogs.
#include "base/Error.h"
#include "mainwindow/CanvasWidget.h"
#include "mainwindow/FormMain.h"
#include "mainwindow/PathText.h"
#include "mainwindow/UserPrompts.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QSlider>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace kq {

namespace {

QString BaseName(const std::string &fileName) {
  return FromPath(std::filesystem::path(fileName).filename());
}

} // namespace

void TFrmMain::CloseDocument() {
  Ed.Busy = true;
  UndoUpdateTimer->stop();
  DropPendingUndo();
  if (QWidget *focused = focusWidget())
    focused->clearFocus();
  Ed.Document.reset();
  Ed.Frame = nullptr;
  Ed.Layer = nullptr;
  EditingPanel->hide();
  SetSelection(-1, -1, -1, -1);
  LastFrameIndex = -1;
}

void TFrmMain::ShowDocument() {
  // Busy is still set here, so moving the bar does not switch frames yet.
  FrameBar->setValue(0);
  FrameBar->setMaximum(std::max(Ed.Document->FrameCount() - 1, 0));
  Ed.Zoom = 0;
  SetZoom(4);
  Ed.DrawLocked = true;
  Ed.Busy = false;
  EditingPanel->show();
  TrackBarChange();
  EnableDocumentControls();
  StatusPanels[1]->setText(QStringLiteral("%1x%2").arg(Ed.Width()).arg(Ed.Height()));
  Ed.Modified = false;
  UpdateCaption();
  DrawLockTimer->start();
}

void TFrmMain::EnableDocumentControls() {
  OriginalSizeButton->setEnabled(true);
  ZoomOutButton->setEnabled(true);
  ZoomInButton->setEnabled(true);
  FrameBar->setEnabled(true);
  const bool manyFrames = Ed.Document != nullptr && Ed.Document->FrameCount() > 1;
  for (QToolButton *b : {PrevFrameButton, NextFrameButton, PrevFrameButton2, NextFrameButton2})
    b->setEnabled(manyFrames);
  AddLayerButton->setEnabled(true);
  ZBufferButtonClick();
  FrameLabel->setEnabled(true);
  for (QToolButton *b : {SelectionButton, PencilButton, DropperButton, EraserButton, SaveAsButton})
    b->setEnabled(true);
  SaveAs1->setEnabled(true);
  FakeLevelBackgroundButton->setEnabled(true);
  Edit1->menuAction()->setVisible(true);
  Selection1->menuAction()->setVisible(true);
  EDPButton->setEnabled(true);
  ColorPanel->setEnabled(true);
  EditTypePanel->setEnabled(true);
  Export1->setEnabled(true);
  RenderPalette(PaletteImg, false);
}

void TFrmMain::UpdateCaption() {
  QString caption = QString::fromLatin1(ProgramTitle);
  if (Ed.Document) {
    caption += QStringLiteral(" [") + BaseName(Ed.FileName()) +
               (Ed.Modified ? QStringLiteral("*") : QString()) + QStringLiteral("] ") +
               QString::number(Ed.Zoom) + QStringLiteral("x");
  }
  if (windowTitle() != caption)
    setWindowTitle(caption);
  const QString title = Ed.Document ? BaseName(Ed.FileName()) : QString::fromLatin1(ProgramTitle);
  if (ApplicationTitle != title)
    ApplicationTitle = title;
}

void TFrmMain::DrawLockTimerTimer() {
  DrawLockTimer->stop();
  Ed.DrawLocked = false;
}

void TFrmMain::SetModified() {
  if (!Ed.Modified) {
    Ed.Modified = true;
    UpdateCaption();
  }
}

void TFrmMain::OpenFile(const std::filesystem::path &fileName) {
  CloseDocument();
  try {
    Ed.LoadDocument(fileName, false);
    if (Ed.Document->FrameCount() == 0)
      throw Error(fileName, "the file holds no frames"); // nothing to show or edit
  } catch (...) {
    // The earlier document is gone: the caption must not name it any more.
    Ed.Document.reset();
    UpdateCaption();
    throw;
  }
  ShowDocument();
  SaveButton->setEnabled(true);
  Save1->setEnabled(true);
}

// The save question comes with the save commands; until then nothing is ever lost by
// going on, as nothing can be saved.
bool TFrmMain::CheckFileSave() {
  return false;
}

void TFrmMain::New1Click() {}

void TFrmMain::Open1Click() {}

void TFrmMain::ReOpenClick(int index) {
  (void)index;
}

void TFrmMain::SaveButtonClick() {}

void TFrmMain::SaveAsButtonClick() {}

void TFrmMain::Exit1Click() {
  close();
}

void TFrmMain::FormCloseQuery(bool &canClose) {
  canClose = !CheckFileSave();
}

void TFrmMain::LoadRecentFiles() {
  RebuildReopenMenu();
}

void TFrmMain::RebuildReopenMenu() {
  Reopen1->clear();
  Reopen1->setEnabled(false);
}

} // namespace kq
