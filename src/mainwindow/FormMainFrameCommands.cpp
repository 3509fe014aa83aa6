// The Frame menu - New, Duplicate, Delete and Move Frame, each one undo step - also on
// the frame panel's context menu. The operations and their undo steps are the core's
// (editor/core/FrameOperations.h); the window runs them on the frame shown and then
// shows the frame they name, as after Undo and Redo.
#include "editor/core/FrameOperations.h"
#include "mainwindow/AnimationSettings.h"
#include "mainwindow/FormMain.h"
#include "mainwindow/StartupOptions.h"
#include "widgets/Icons.h"
#include "widgets/QtChild.h"

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace kq {

namespace {

QAction *AddFrameItem(QMenu *menu, const char *caption, const char *icon, const QList<QKeySequence> &keys) {
  QAction *action = menu->addAction(KQIcon(icon), QString::fromLatin1(caption));
  action->setShortcuts(keys);
  action->setEnabled(false);
  return action;
}

} // namespace

void TFrmMain::BuildAnimationControls() {
  BuildFrameMenu();
  BuildSpriteMenu();
  BuildPlaybackPanel();
  BuildOnionSkinControls();
  BuildViewMenu();
  AnimationSettingsPath = SettingsFilePath();
  const TAnimationSettings settings = TAnimationSettings::Load(AnimationSettingsPath);
  {
    // Restoring them is no change to keep.
    const QSignalBlocker blockFps(PlaybackFps);
    PlaybackFps->setValue(settings.Fps);
    const QSignalBlocker blockOnion(OnionSkin1);
    OnionSkin1->setChecked(settings.OnionSkin);
  }
  (settings.DarkChecker ? CheckerDark1 : CheckerLight1)->setChecked(true);
  PlaybackFpsChange();
  OnionSkinButton->setChecked(settings.OnionSkin);
}

void TFrmMain::SaveAnimationSettings() {
  TAnimationSettings settings;
  settings.Fps = PlaybackFps->value();
  settings.OnionSkin = OnionSkin1->isChecked();
  settings.DarkChecker = CheckerDark1->isChecked();
  settings.Save(AnimationSettingsPath);
}

void TFrmMain::BuildFrameMenu() {
  Frame1 = MakeChild<QMenu>(this, QStringLiteral("Frame"));
  menuBar()->insertMenu(Tools1->menuAction(), Frame1);
  NewFrame1 = AddFrameItem(Frame1, "New Frame", "newframe", {QKeySequence(Qt::ALT | Qt::Key_N)});
  DuplicateFrame1 =
      AddFrameItem(Frame1, "Duplicate Frame", "duplicateframe", {QKeySequence(Qt::ALT | Qt::Key_D)});
  DeleteFrame1 =
      AddFrameItem(Frame1, "Delete Frame", "deleteframe", {QKeySequence(Qt::ALT | Qt::Key_Delete)});
  Frame1->addSeparator();
  MoveFrameBack1 =
      AddFrameItem(Frame1, "Move Frame Back", "moveframeback",
                   {QKeySequence(Qt::ALT | Qt::Key_Left), QKeySequence(Qt::ALT | Qt::Key_Comma)});
  MoveFrameForward1 =
      AddFrameItem(Frame1, "Move Frame Forward", "moveframeforward",
                   {QKeySequence(Qt::ALT | Qt::Key_Right), QKeySequence(Qt::ALT | Qt::Key_Period)});
  ConnectAction(NewFrame1, &TFrmMain::NewFrame1Click);
  ConnectAction(DuplicateFrame1, &TFrmMain::DuplicateFrame1Click);
  ConnectAction(DeleteFrame1, &TFrmMain::DeleteFrame1Click);
  ConnectAction(MoveFrameBack1, &TFrmMain::MoveFrameBack1Click);
  ConnectAction(MoveFrameForward1, &TFrmMain::MoveFrameForward1Click);

  // The same commands where the frames are chosen.
  FramePanel->setContextMenuPolicy(Qt::ActionsContextMenu);
  FramePanel->addActions(Frame1->actions());
}

void TFrmMain::RunFrameCommand(TStepPlace (*command)(TEditorStuff &, int)) {
  if (!Ed.Document || Ed.Frame == nullptr || Ed.Busy)
    return;
  StopPlayback();
  CommitPendingUndo();
  ShowCommandStep(command(Ed, FrameBar->value()));
}

void TFrmMain::NewFrame1Click() {
  RunFrameCommand(AddNewFrame);
}

void TFrmMain::DuplicateFrame1Click() {
  RunFrameCommand(DuplicateFrame);
}

void TFrmMain::DeleteFrame1Click() {
  RunFrameCommand(DeleteFrame);
}

void TFrmMain::MoveFrameBack1Click() {
  RunFrameCommand([](TEditorStuff &ed, int current) { return MoveFrame(ed, current, -1); });
}

void TFrmMain::MoveFrameForward1Click() {
  RunFrameCommand([](TEditorStuff &ed, int current) { return MoveFrame(ed, current, 1); });
}

void TFrmMain::UpdateFrameCommands() {
  const bool shown = Ed.Document != nullptr && Ed.Frame != nullptr;
  const int current = FrameBar->value();
  // At the frame limit these stay on, so that the refusal says why.
  NewFrame1->setEnabled(shown);
  DuplicateFrame1->setEnabled(shown);
  DeleteFrame1->setEnabled(shown && CanDeleteFrame(Ed));
  MoveFrameBack1->setEnabled(shown && CanMoveFrame(Ed, current, -1));
  MoveFrameForward1->setEnabled(shown && CanMoveFrame(Ed, current, 1));
  const bool manyFrames = shown && Ed.Document->FrameCount() > 1;
  PlayButton->setEnabled(manyFrames);
  // The frame buttons follow the frame count while a sprite is shown; closing it leaves
  // them as they were, as it leaves every other editing control.
  if (shown)
    for (QToolButton *b : {PrevFrameButton, NextFrameButton, PrevFrameButton2, NextFrameButton2})
      b->setEnabled(manyFrames);
  UpdateSpriteCommands();
}

} // namespace kq
