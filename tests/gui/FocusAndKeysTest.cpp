// Keys do what their menu items do wherever the keyboard focus is in the window, except
// inside a text field being typed in: buttons and panels that need no typing take no
// focus, and the canvas area holds it otherwise.
#include "gui/GuiTestSupport.h"
#include "mainwindow/CanvasWidget.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace kq;
using kqtest::LayerFill;
using kqtest::MakeSprite;
using kqtest::Present;
using kqtest::Window;

namespace {

bool TakesText(const QWidget *w) {
  return qobject_cast<const QLineEdit *>(w) != nullptr ||
         qobject_cast<const QAbstractSpinBox *>(w) != nullptr;
}

// Shown, active, with a sprite of 4 frames that can be drawn on.
void ShowReady(Window &w) {
  w->resize(1000, 700);
  w->show();
  w->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w.form.get()));
  Present(*w, MakeSprite(16, 12, {1, 1, 1, 1}, [](int, int) { return LayerFill{0x1234, 255}; }));
  w->DrawLockTimerTimer();
}

uint16_t CornerWord(Window &w) {
  return w->Ed.Layer->Pixels[0];
}

// A pencil stroke at the corner, committed, so that Undo has it to take back.
void Stroke(Window &w) {
  QTest::mouseClick(w->EditingPanel, Qt::LeftButton, {}, QPoint(w->Ed.Zoom / 2, w->Ed.Zoom / 2));
  w->CommitPendingUndo();
}

// A key as the user types it: to the widget with the focus (the window without one).
void Type(Window &w, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
  QWidget *focus = QApplication::focusWidget();
  QTest::keyClick(focus != nullptr ? focus : w.form.get(), key, modifiers);
}

} // namespace

TEST(FocusAndKeys, OnlyTextFieldsAndTheCanvasAreaTakeTheFocus) {
  Window w;
  ShowReady(w);
  w->EDPButton->click(); // the extra data panel's fields are shown too
  for (QWidget *widget : w->findChildren<QWidget *>()) {
    if (widget->window() != w.form.get() || widget->focusPolicy() == Qt::NoFocus)
      continue;
    const bool allowed = TakesText(widget) || widget == w->ScrollBox || widget == w->EditingPanel ||
                         // a spin box's own line edit
                         (widget->parentWidget() != nullptr && TakesText(widget->parentWidget()));
    EXPECT_TRUE(allowed) << widget->metaObject()->className() << " " << widget->objectName().toStdString()
                         << " " << widget->toolTip().toStdString();
  }
  // Tab does not wander from the canvas into a text field the user never chose.
  for (QWidget *field : std::initializer_list<QWidget *>{w->PlaybackFps})
    EXPECT_FALSE(field->focusPolicy() & Qt::TabFocus);
}

TEST(FocusAndKeys, KeysWorkAfterEveryPanelButton) {
  Window w;
  ShowReady(w);
  EXPECT_TRUE(w->ScrollBox->hasFocus() || w->EditingPanel->hasFocus());
  const std::vector<QAbstractButton *> buttons = {
      w->EditTypeSideCols,  w->EditTypeZBuffer,  w->RGBEditType,      w->NextFrameButton,
      w->PrevFrameButton,   w->PlayButton,       w->PlayButton,       w->AddLayerButton,
      w->DeleteLayerButton, w->EDPButton,        w->EDPButton,        w->OnionSkinButton,
      w->OnionSkinButton,   w->ZoomInButton,     w->ZoomOutButton,    w->FillButton,
      w->PencilButton,      w->NextFrameButton2, w->PrevFrameButton2, w->FakeLevelBackgroundButton};
  for (QAbstractButton *button : buttons) {
    const std::string name = (button->text().isEmpty() ? button->toolTip() : button->text()).toStdString();
    ASSERT_TRUE(button->isEnabled()) << name;
    QTest::mouseClick(button, Qt::LeftButton);
    QApplication::processEvents();
    const QWidget *focus = QApplication::focusWidget();
    EXPECT_FALSE(focus != nullptr && TakesText(focus)) << name << ": the focus went to a text field";
    if (!w->RGBEditType->isChecked())
      continue;
    // Tool keys and Ctrl+Z act as their buttons and menu items do.
    Type(w, Qt::Key_G);
    EXPECT_EQ(w->Ed.Tool, FillTool) << name;
    Type(w, Qt::Key_B);
    EXPECT_EQ(w->Ed.Tool, PencilTool) << name;
    const uint16_t before = CornerWord(w);
    Stroke(w);
    ASSERT_NE(CornerWord(w), before) << name;
    Type(w, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(CornerWord(w), before) << name << ": Ctrl+Z did not undo";
  }
}

TEST(FocusAndKeys, CtrlZAndCtrlYAfterSideColours) {
  Window w;
  ShowReady(w);
  QTest::mouseClick(w->EditTypeSideCols, Qt::LeftButton);
  QTest::mouseClick(w->RGBEditType, Qt::LeftButton);
  Stroke(w);
  const uint16_t drawn = CornerWord(w);
  ASSERT_NE(drawn, 0x1234);
  Type(w, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(CornerWord(w), 0x1234);
  Type(w, Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(CornerWord(w), drawn) << "Ctrl+Y redoes";
  Type(w, Qt::Key_Z, Qt::ControlModifier);
  Type(w, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(CornerWord(w), drawn) << "Shift+Ctrl+Z redoes";
}

TEST(FocusAndKeys, TheSpeedBoxTakesTypingAndGivesTheKeysBackOnEnter) {
  Window w;
  ShowReady(w);
  QTest::mouseClick(w->PlaybackFps, Qt::LeftButton);
  ASSERT_TRUE(w->PlaybackFps->hasFocus());
  w->PlaybackFps->findChild<QLineEdit *>()->selectAll();
  QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("12"));
  EXPECT_EQ(w->Ed.Tool, PencilTool);
  Type(w, Qt::Key_Return);
  EXPECT_EQ(w->PlaybackFps->value(), 12);
  EXPECT_FALSE(w->PlaybackFps->hasFocus());
  Type(w, Qt::Key_G);
  EXPECT_EQ(w->Ed.Tool, FillTool);
}
