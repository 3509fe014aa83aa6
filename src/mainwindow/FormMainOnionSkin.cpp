// The View menu's Onion Skin (F3, also on the tool bar): the frames before and after the
// current one, faded and tinted, under the current frame's layers in RGB edit type. The
// picture is the core's (editor/core/OnionSkin.h); the canvas paints it in place of its
// background, so it never reaches a file, the clipboard, the preview or an export.
#include "mainwindow/FormMain.h"
#include "widgets/Icons.h"
#include "widgets/QtChild.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QSlider>
#include <QToolBar>
#include <QToolButton>

namespace kq {

void TFrmMain::BuildOnionSkinControls() {
  View1 = MakeChild<QMenu>(this, QStringLiteral("View"));
  menuBar()->insertMenu(Tools1->menuAction(), View1);
  OnionSkin1 = View1->addAction(KQIcon("onionskin"), QStringLiteral("Onion Skin"));
  OnionSkin1->setCheckable(true);
  OnionSkin1->setShortcut(QKeySequence(Qt::Key_F3));
  ConnectAction(OnionSkin1, &TFrmMain::OnionSkin1Click);

  OnionSkinButton = MakeChild<QToolButton>(MainToolBar);
  OnionSkinButton->setAutoRaise(true);
  OnionSkinButton->setCheckable(true);
  OnionSkinButton->setIcon(KQIcon("onionskin"));
  OnionSkinButton->setIconSize(MainToolBar->iconSize());
  OnionSkinButton->setFocusPolicy(Qt::NoFocus);
  OnionSkinButton->setToolTip(QStringLiteral("Onion Skin: the previous frame in red, the next in blue (F3)"));
  MainToolBar->addSeparator();
  MainToolBar->addWidget(OnionSkinButton);
  connect(OnionSkinButton, &QToolButton::clicked, this, [this](bool on) {
    OnionSkin1->setChecked(on);
    RunCommand([this] { OnionSkin1Click(); });
  });
}

void TFrmMain::OnionSkin1Click() {
  OnionSkinButton->setChecked(OnionSkin1->isChecked());
  SaveAnimationSettings();
  RefreshOnionSkin();
}

void TFrmMain::RefreshOnionSkin() {
  if (OnionSkin1->isChecked() && Ed.Document && Ed.Frame != nullptr && Ed.EditType == 0)
    Ed.ShowOnionSkin(FrameBar->value());
  else
    Ed.HideOnionSkin();
}

} // namespace kq
