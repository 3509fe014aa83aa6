// The Sprite menu - Canvas Size, Crop to Selection, Trim, Scale, Flip and Rotate, each one
// undo step over every frame - and the Layer menu with the layer panel's stack buttons:
// Move Layer Up and Down, Duplicate Layer, Merge Down, Add Layer to All Frames. The
// operations are the core's (SpriteCommands.h, LayerStackCommands.h).
#include "dialogs/FormSpriteSize.h"
#include "editor/core/LayerStackCommands.h"
#include "editor/core/SpriteCommands.h"
#include "mainwindow/CanvasScrollArea.h"
#include "mainwindow/FormMain.h"
#include "widgets/Icons.h"
#include "widgets/QtChild.h"
#include "widgets/UserPrompts.h"

#include <QAction>
#include <QBoxLayout>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QToolButton>

#include <algorithm>
#include <array>

namespace kq {

namespace {

// Every item starts disabled with no keys unless given; UpdateSpriteCommands turns them on when a
// menu is about to show.
QAction *AddItem(QMenu *menu, const char *caption, const QList<QKeySequence> &keys = {}) {
  QAction *action = menu->addAction(QString::fromUtf8(caption));
  action->setShortcuts(keys);
  action->setEnabled(false);
  return action;
}

// A button of the layer panel that runs a menu item (and shows its key).
QToolButton *AddStackButton(QWidget *parent, QHBoxLayout *row, QAction *action, const char *text) {
  auto *b = MakeChild<QToolButton>(parent);
  b->setAutoRaise(true);
  b->setText(QString::fromUtf8(text));
  b->setFixedSize(26, 26);
  b->setFocusPolicy(Qt::NoFocus);
  // Only the item's first shortcut is named; with none, the tooltip is the item's text alone, e.g.
  // "Move Layer Up (Ctrl+Up)" or "Merge Down".
  const QString key = action->shortcut().toString(QKeySequence::NativeText);
  b->setToolTip(action->text() + (key.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(key)));
  // Starts disabled like its item; UpdateSpriteCommands copies the item's enabled state onto the
  // button.
  b->setEnabled(false);
  QObject::connect(b, &QToolButton::clicked, action, &QAction::trigger);
  row->addWidget(b);
  return b;
}

// The nine anchors in reading order, row by row from top-left to bottom-right, so the Canvas Size
// dialog's anchor index picks one directly: index 4 is Centre, index 8 is SouthEast.
constexpr std::array<TAnchor, 9> AnchorsInRows = {TAnchor::NorthWest, TAnchor::North,  TAnchor::NorthEast,
                                                  TAnchor::West,      TAnchor::Centre, TAnchor::East,
                                                  TAnchor::SouthWest, TAnchor::South,  TAnchor::SouthEast};

} // namespace

// Each menu goes in just before Tools, Sprite first, so the bar reads Sprite, Layer, Tools. Items
// are wired to their Click handlers here, and the layer panel gets a row of buttons that trigger
// the same items.
void TFrmMain::BuildSpriteMenu() {
  Sprite1 = MakeChild<QMenu>(this, QStringLiteral("Sprite"));
  menuBar()->insertMenu(Tools1->menuAction(), Sprite1);
  CanvasSize1 = AddItem(Sprite1, "Canvas Size\u2026", {QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_C)});
  CropToSelection1 = AddItem(Sprite1, "Crop to Selection");
  Trim1 = AddItem(Sprite1, "Trim");
  Scale1 = AddItem(Sprite1, "Scale\u2026", {QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_I)});
  Sprite1->addSeparator();
  FlipHorizontal1 = AddItem(Sprite1, "Flip Horizontal");
  FlipVertical1 = AddItem(Sprite1, "Flip Vertical");
  Rotate1801 = AddItem(Sprite1, "Rotate 180\u00b0");
  ConnectAction(CanvasSize1, &TFrmMain::CanvasSize1Click);
  ConnectAction(CropToSelection1, &TFrmMain::CropToSelection1Click);
  ConnectAction(Trim1, &TFrmMain::Trim1Click);
  ConnectAction(Scale1, &TFrmMain::Scale1Click);
  ConnectAction(FlipHorizontal1, &TFrmMain::FlipHorizontal1Click);
  ConnectAction(FlipVertical1, &TFrmMain::FlipVertical1Click);
  ConnectAction(Rotate1801, &TFrmMain::Rotate1801Click);

  Layer1 = MakeChild<QMenu>(this, QStringLiteral("Layer"));
  menuBar()->insertMenu(Tools1->menuAction(), Layer1);
  MoveLayerUp1 = AddItem(Layer1, "Move Layer Up", {QKeySequence(Qt::CTRL | Qt::Key_Up)});
  MoveLayerDown1 = AddItem(Layer1, "Move Layer Down", {QKeySequence(Qt::CTRL | Qt::Key_Down)});
  Layer1->addSeparator();
  DuplicateLayer1 = AddItem(Layer1, "Duplicate Layer");
  MergeDown1 = AddItem(Layer1, "Merge Down");
  AddLayerToAllFrames1 = AddItem(Layer1, "Add Layer to All Frames");
  ConnectAction(MoveLayerUp1, &TFrmMain::MoveLayerUp1Click);
  ConnectAction(MoveLayerDown1, &TFrmMain::MoveLayerDown1Click);
  ConnectAction(DuplicateLayer1, &TFrmMain::DuplicateLayer1Click);
  ConnectAction(MergeDown1, &TFrmMain::MergeDown1Click);
  ConnectAction(AddLayerToAllFrames1, &TFrmMain::AddLayerToAllFrames1Click);

  // Crop to Selection follows the selection, which changes without telling.
  connect(Sprite1, &QMenu::aboutToShow, this, &TFrmMain::UpdateSpriteCommands);
  // The Layer items depend on the current layer and frame, which change without a signal here, so
  // they are refreshed the same way on opening.
  connect(Layer1, &QMenu::aboutToShow, this, &TFrmMain::UpdateSpriteCommands);

  // The stack buttons in a row of their own under Add and Delete Layer.
  if (auto *layout = qobject_cast<QBoxLayout *>(LayerPanel->layout())) {
    // Made without a parent; adding it to the panel's layout below takes it over. If the panel's
    // layout is no box layout, no stack buttons are made, a case UpdateSpriteCommands covers by
    // testing MoveLayerUpButton for null.
    auto *row = MakeChild<QHBoxLayout>(static_cast<QWidget *>(nullptr));
    row->setSpacing(2);
    MoveLayerUpButton = AddStackButton(LayerPanel, row, MoveLayerUp1, "\u25b2");
    MoveLayerDownButton = AddStackButton(LayerPanel, row, MoveLayerDown1, "\u25bc");
    // No text: the icon set next is the button's only face.
    DuplicateLayerButton = AddStackButton(LayerPanel, row, DuplicateLayer1, "");
    // No common font draws a "duplicate" sign; the frame panel's picture says it.
    DuplicateLayerButton->setIcon(KQIcon("duplicateframe"));
    MergeDownButton = AddStackButton(LayerPanel, row, MergeDown1, "\u2913");
    row->addStretch(1);
    layout->addLayout(row);
  }
}

// Returns before BuildSpriteMenu has made the menus.
void TFrmMain::UpdateSpriteCommands() {
  if (Sprite1 == nullptr)
    return;
  const bool shown = Ed.Document != nullptr && Ed.Frame != nullptr;
  for (QAction *a : {CanvasSize1, Trim1, Scale1, FlipHorizontal1, FlipVertical1, Rotate1801})
    a->setEnabled(shown);
  // Crop also needs a selection, the only item that does.
  CropToSelection1->setEnabled(shown && Ed.HasSelection());
  MoveLayerUp1->setEnabled(shown && CanMoveLayer(Ed, 1));
  MoveLayerDown1->setEnabled(shown && CanMoveLayer(Ed, -1));
  DuplicateLayer1->setEnabled(shown && CanDuplicateLayer(Ed));
  MergeDown1->setEnabled(shown && CanMergeDown(Ed));
  AddLayerToAllFrames1->setEnabled(shown && CanAddLayerToAllFrames(Ed));
  // The four buttons are made together, so testing one of them is enough.
  if (MoveLayerUpButton != nullptr) {
    MoveLayerUpButton->setEnabled(MoveLayerUp1->isEnabled());
    MoveLayerDownButton->setEnabled(MoveLayerDown1->isEnabled());
    DuplicateLayerButton->setEnabled(DuplicateLayer1->isEnabled());
    MergeDownButton->setEnabled(MergeDown1->isEnabled());
  }
}

// Does nothing without a document and frame or while the editor is busy. Playback stops and any
// pending edit is committed as its own undo step before the command runs, so its step stands
// apart; ShowCommandStep gets the place the command returns.
void TFrmMain::RunSpriteCommand(const std::function<TStepPlace()> &command) {
  if (!Ed.Document || Ed.Frame == nullptr || Ed.Busy)
    return;
  StopPlayback();
  CommitPendingUndo();
  ShowCommandStep(command());
}

// The sprite's size changed, so the old selection is dropped, the zoom is applied again at its old
// value, the canvas recentred and the size panel set, e.g. "64x48".
void TFrmMain::SpriteSizeShown() {
  SetSelection(-1, -1, -1, -1);
  const int zoom = Ed.Zoom;
  Ed.Zoom = 0; // the background and the canvas are made anew for the size
  SetZoom(zoom);
  ScrollBox->CentreCanvas();
  StatusPanels[1]->setText(QStringLiteral("%1x%2").arg(Ed.Width()).arg(Ed.Height()));
}

void TFrmMain::CanvasSize1Click() {
  if (!Ed.Document || Ed.Busy)
    return;
  TFrmCanvasSize dialog(Ed.Width(), Ed.Height(), this);
  if (!Prompts().RunDialog(dialog) || !dialog.Accepted)
    return;
  // The clamp keeps an index from outside 0..8 from reading past the array: -1 gives NorthWest, 9
  // gives SouthEast.
  const TAnchor anchor = AnchorsInRows[static_cast<size_t>(std::clamp(dialog.AnchorIndex(), 0, 8))];
  const int w = dialog.WidthEdit->value();
  const int h = dialog.HeightEdit->value();
  // The lambda captures by reference, which holds because RunSpriteCommand calls it before this
  // method returns; w, h and anchor are read while the dialog is still alive.
  RunSpriteCommand([&] { return ChangeCanvasSize(Ed, w, h, anchor); });
}

void TFrmMain::CropToSelection1Click() {
  if (!Ed.HasSelection())
    return;
  // Document, frame and busy state are checked inside RunSpriteCommand.
  RunSpriteCommand([this] { return CropToSelection(Ed); });
}

// Not run through RunSpriteCommand: a trim may leave no undo step, in which case only the status
// text is shown, for five seconds either way.
void TFrmMain::Trim1Click() {
  if (!Ed.Document || Ed.Frame == nullptr || Ed.Busy)
    return;
  StopPlayback();
  CommitPendingUndo();
  const TTrimResult result = TrimSprite(Ed);
  if (result.Place)
    ShowCommandStep(*result.Place);
  statusBar()->showMessage(QString::fromStdString(result.Text), 5000);
}

void TFrmMain::Scale1Click() {
  if (!Ed.Document || Ed.Busy)
    return;
  TFrmScale dialog(this);
  if (!Prompts().RunDialog(dialog) || !dialog.Accepted)
    return;
  // Read before the command so it does not depend on the dialog.
  const bool up = dialog.Up();
  const int factor = dialog.Factor();
  RunSpriteCommand([&] { return ScaleSprite(Ed, up, factor); });
}

void TFrmMain::FlipHorizontal1Click() {
  RunSpriteCommand([this] { return FlipSprite(Ed, TSpriteOp::FlipHorizontal); });
}

void TFrmMain::FlipVertical1Click() {
  RunSpriteCommand([this] { return FlipSprite(Ed, TSpriteOp::FlipVertical); });
}

void TFrmMain::Rotate1801Click() {
  RunSpriteCommand([this] { return FlipSprite(Ed, TSpriteOp::Rotate180); });
}

// Direction 1 is up, -1 down. The check is repeated because the item's enabled state is set only
// by UpdateSpriteCommands and can lag behind the layer stack.
void TFrmMain::MoveLayerUp1Click() {
  if (Ed.Frame != nullptr && CanMoveLayer(Ed, 1))
    RunSpriteCommand([this] { return MoveLayer(Ed, 1); });
}

void TFrmMain::MoveLayerDown1Click() {
  if (Ed.Frame != nullptr && CanMoveLayer(Ed, -1))
    RunSpriteCommand([this] { return MoveLayer(Ed, -1); });
}

// Checked here as well as in UpdateSpriteCommands, for the same reason as the layer moves.
void TFrmMain::DuplicateLayer1Click() {
  if (Ed.Frame != nullptr && CanDuplicateLayer(Ed))
    RunSpriteCommand([this] { return DuplicateLayer(Ed); });
}

void TFrmMain::MergeDown1Click() {
  if (Ed.Frame != nullptr && CanMergeDown(Ed))
    RunSpriteCommand([this] { return MergeDown(Ed); });
}

void TFrmMain::AddLayerToAllFrames1Click() {
  if (Ed.Frame != nullptr && CanAddLayerToAllFrames(Ed))
    RunSpriteCommand([this] { return AddLayerToAllFrames(Ed); });
}

} // namespace kq
