// Keyboard shortcuts beyond the menus' own: the platform's keys for the document
// commands and undo, the tool keys, zoom, frames and the colour swap. A key acts
// exactly as its menu item or button does, and not while that one is disabled.
#include "mainwindow/FormMain.h"
#include "widgets/QtChild.h"

#include <QAction>
#include <QFrame>
#include <QToolButton>

#include <functional>

namespace kq {

namespace {

// The first key, then the platform's keys for the same command, each once.
QList<QKeySequence> KeysFor(const QKeySequence &first, QKeySequence::StandardKey standard) {
  QList<QKeySequence> keys;
  if (!first.isEmpty())
    keys << first;
  for (const QKeySequence &k : QKeySequence::keyBindings(standard))
    if (!keys.contains(k))
      keys << k;
  return keys;
}

// keys and one more, once.
QList<QKeySequence> AndKey(QList<QKeySequence> keys, const QKeySequence &more) {
  if (!keys.contains(more))
    keys << more;
  return keys;
}

// The platform's keys for a command, or the usual key where the platform has none
// (Save As has none on a plain X11 desktop).
QList<QKeySequence> StandardKeys(QKeySequence::StandardKey standard, const QKeySequence &usual) {
  QList<QKeySequence> keys = QKeySequence::keyBindings(standard);
  if (keys.isEmpty())
    keys << usual;
  return keys;
}

// "Hint (Key)": the tooltip names the first key.
void AddKeyToTip(QWidget *widget, const QList<QKeySequence> &keys) {
  if (keys.isEmpty())
    return;
  QString tip = widget->toolTip();
  const qsizetype open = tip.lastIndexOf(QStringLiteral(" ("));
  if (open > 0 && tip.endsWith(QLatin1Char(')')))
    tip.truncate(open);
  widget->setToolTip(tip + QStringLiteral(" (") + keys.first().toString(QKeySequence::NativeText) +
                     QStringLiteral(")"));
}

} // namespace

void TFrmMain::BuildShortcuts() {
  // Menu items: the keys show in the menus and on the tool bar buttons that mirror them.
  const std::pair<QAction *, QList<QKeySequence>> items[] = {
      {New1, StandardKeys(QKeySequence::New, QKeySequence(Qt::CTRL | Qt::Key_N))},
      {Open1, StandardKeys(QKeySequence::Open, QKeySequence(Qt::CTRL | Qt::Key_O))},
      {Save1, StandardKeys(QKeySequence::Save, QKeySequence(Qt::CTRL | Qt::Key_S))},
      {SaveAs1, StandardKeys(QKeySequence::SaveAs, QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_S))},
      {Exit1, StandardKeys(QKeySequence::Quit, QKeySequence(Qt::CTRL | Qt::Key_Q))},
      {Undo1, KeysFor(QKeySequence(Qt::CTRL | Qt::Key_Z), QKeySequence::Undo)},
      // Ctrl+Y as well on every platform: the other editors' habit.
      {Redo1, AndKey(KeysFor(QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_Z), QKeySequence::Redo),
                     QKeySequence(Qt::CTRL | Qt::Key_Y))},
      {Paste1, KeysFor(QKeySequence(Qt::CTRL | Qt::Key_V), QKeySequence::Paste)},
      // The keys every editor deletes and drops a selection with; in a text field they
      // edit the text.
      {Delete1,
       {QKeySequence(Qt::CTRL | Qt::Key_Delete), QKeySequence(Qt::Key_Delete),
        QKeySequence(Qt::Key_Backspace)}},
      {SelectNone1, {QKeySequence(Qt::CTRL | Qt::Key_D), QKeySequence(Qt::Key_Escape)}},
  };
  for (const auto &[action, keys] : items)
    action->setShortcuts(keys);
  const std::pair<QToolButton *, QAction *> mirrors[] = {{NewButton, New1},   {OpenButton, Open1},
                                                         {SaveButton, Save1}, {SaveAsButton, SaveAs1},
                                                         {UndoButton, Undo1}, {RedoButton, Redo1}};
  for (const auto &[button, action] : mirrors)
    AddKeyToTip(button, action->shortcuts());

  // Keys that press a button; a disabled button ignores them.
  // Keys without a menu command: window-wide actions of their own.
  auto keyAction = [this](const QList<QKeySequence> &keys, std::function<void()> run) {
    auto *action = MakeChild<QAction>(this);
    action->setShortcuts(keys);
    addAction(action);
    connect(action, &QAction::triggered, this, std::move(run));
  };
  auto press = [&](std::initializer_list<QToolButton *> buttons, const QList<QKeySequence> &keys) {
    QToolButton *target = *buttons.begin();
    keyAction(keys, [target] {
      if (target->isEnabled())
        target->click();
    });
    for (QToolButton *b : buttons)
      AddKeyToTip(b, keys);
  };
  press({PencilButton}, {QKeySequence(Qt::Key_B)});
  press({DropperButton}, {QKeySequence(Qt::Key_I)});
  press({EraserButton}, {QKeySequence(Qt::Key_E)});
  press({SelectionButton}, {QKeySequence(Qt::Key_M)});
  press({FillButton}, {QKeySequence(Qt::Key_G)});
  press({LineButton}, {QKeySequence(Qt::Key_L)});
  press({RectangleButton}, {QKeySequence(Qt::Key_U)});
  // Ctrl+= too: on most keyboards + is the shifted =.
  const QList<QKeySequence> zoomInKeys =
      AndKey(StandardKeys(QKeySequence::ZoomIn, QKeySequence(Qt::CTRL | Qt::Key_Plus)),
             QKeySequence(Qt::CTRL | Qt::Key_Equal));
  ZoomIn1->setShortcuts(zoomInKeys);
  ZoomOut1->setShortcuts(StandardKeys(QKeySequence::ZoomOut, QKeySequence(Qt::CTRL | Qt::Key_Minus)));
  ActualSize1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_1));
  FitToWindow1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
  for (const auto &[button, action] : {std::pair{ZoomInButton, ZoomIn1}, std::pair{ZoomOutButton, ZoomOut1},
                                       std::pair{OriginalSizeButton, ActualSize1}})
    AddKeyToTip(button, action->shortcuts());
  press({PrevFrameButton, PrevFrameButton2}, {QKeySequence(Qt::Key_Comma)});
  press({NextFrameButton, NextFrameButton2}, {QKeySequence(Qt::Key_Period)});

  keyAction({QKeySequence(Qt::Key_X)}, [this] { RunCommand([this] { SwapSlotColours(); }); });
}

} // namespace kq
