// The fill, line and rectangle tools, zoom to 32 with the wheel, scrolling and
// Space-drag panning through the real widgets.
#include "editor/core/DrawingTools.h"
#include "gui/GuiTestSupport.h"
#include "mainwindow/CanvasNavigator.h"
#include "mainwindow/CanvasWidget.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

using namespace kq;
using kqtest::LayerFill;
using kqtest::MakeSprite;
using kqtest::Present;
using kqtest::Window;

namespace {

constexpr uint16_t kWhite565 = 0xFFFF;

// A shown sprite of one layer of colour 0x1234, drawing allowed.
void Ready(TFrmMain &form, uint16_t w, uint16_t h) {
  Present(form, MakeSprite(w, h, {1}, [](int, int) { return LayerFill{0x1234, 255}; }));
  form.DrawLockTimerTimer();
}

uint16_t Word(TFrmMain &form, int x, int y) {
  return form.Ed.Frame->Layers[1].Pixels[static_cast<size_t>(y) * form.Ed.Width() + static_cast<size_t>(x)];
}

int CountWord(TFrmMain &form, uint16_t word) {
  const std::vector<uint16_t> &p = form.Ed.Frame->Layers[1].Pixels;
  return static_cast<int>(std::count(p.begin(), p.end(), word));
}

QPoint On(const TFrmMain &form, int x, int y) {
  return {x * form.Ed.Zoom + form.Ed.Zoom / 2, y * form.Ed.Zoom + form.Ed.Zoom / 2};
}

// Shown and active: the tool keys are the window's shortcuts.
void ShowActive(Window &w, int width = 900, int height = 700) {
  w->resize(width, height);
  w->show();
  w->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w.form.get()));
}

// A wheel notch (or several) over a point of the canvas view.
void Wheel(TFrmMain &form, QPoint at, int notches, Qt::KeyboardModifiers modifiers) {
  QWidget *view = form.ScrollBox->viewport();
  QWheelEvent event(at, view->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, modifiers,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(view, &event);
}

// The sprite pixel under a point of the view.
QPoint PixelUnder(TFrmMain &form, QPoint at) {
  const QPoint p = form.EditingPanel->mapFrom(form.ScrollBox->viewport(), at);
  return {p.x() / form.Ed.Zoom, p.y() / form.Ed.Zoom};
}

} // namespace

TEST(CanvasTools, KeysAndButtonsChooseTheNewTools) {
  Window w;
  ShowActive(w);
  Ready(*w, 8, 8);
  struct Key {
    Qt::Key key;
    int tool;
    QToolButton *button;
    const char *tip;
  };
  for (const Key k :
       {Key{Qt::Key_G, FillTool, w->FillButton, "Fill Tool (G)"},
        Key{Qt::Key_L, LineTool, w->LineButton, "Line Tool - Ctrl erases (L)"},
        Key{Qt::Key_U, RectangleTool, w->RectangleButton, "Rectangle Tool - Shift fills, Ctrl erases (U)"},
        Key{Qt::Key_B, PencilTool, w->PencilButton, "Pencil Tool (B)"}}) {
    EXPECT_TRUE(k.button->isEnabled());
    QTest::keyClick(w.form.get(), k.key);
    EXPECT_EQ(w->Ed.Tool, k.tool);
    EXPECT_TRUE(k.button->isChecked());
    EXPECT_EQ(k.button->toolTip(), QString::fromLatin1(k.tip));
  }
}

TEST(CanvasTools, FillLineAndRectangleAreOneUndoStepEachCommittedAtRelease) {
  Window w;
  ShowActive(w);
  Ready(*w, 20, 12);
  TCanvasWidget *canvas = w->EditingPanel;
  w->Ed.EditColours[0] = {0x0000FF, 0xFFFFFF};

  // Fill: the whole uniform layer with slot 0 (right button).
  QTest::keyClick(w.form.get(), Qt::Key_G);
  QTest::mousePress(canvas, Qt::RightButton, {}, On(*w, 3, 3));
  EXPECT_EQ(CountWord(*w, ColorToColor16(0x0000FF)), 240);
  EXPECT_TRUE(w->Undo1->isEnabled());
  EXPECT_EQ(w->Ed.History.Count(), 0u); // pending until the button comes up
  QTest::mouseRelease(canvas, Qt::RightButton, {}, On(*w, 3, 3));
  EXPECT_EQ(w->Ed.History.Count(), 1u);
  EXPECT_TRUE(w->Ed.Modified);

  // Line: only the line from press to release stays, whatever was previewed.
  QTest::keyClick(w.form.get(), Qt::Key_L);
  QTest::mousePress(canvas, Qt::LeftButton, {}, On(*w, 1, 1));
  QTest::mouseMove(canvas, On(*w, 18, 10));
  EXPECT_EQ(Word(*w, 18, 10), kWhite565); // previewed as it will be stored
  QTest::mouseMove(canvas, On(*w, 1, 10));
  QTest::mouseRelease(canvas, Qt::LeftButton, {}, On(*w, 10, 1));
  EXPECT_EQ(CountWord(*w, kWhite565), 10);
  EXPECT_NE(Word(*w, 18, 10), kWhite565);
  ASSERT_EQ(w->Ed.History.Count(), 2u);
  EXPECT_EQ(dynamic_cast<const TPlaneStep &>(w->Ed.History.Step(1)).Area(), (TRect{1, 1, 10, 1}));
  EXPECT_EQ(w->Ed.History.Step(1).Name(), "Line on frame 1, layer 0");

  // Rectangle: Shift at release fills it; Ctrl erases.
  QTest::keyClick(w.form.get(), Qt::Key_U);
  QTest::mousePress(canvas, Qt::LeftButton, {}, On(*w, 2, 3));
  QTest::mouseMove(canvas, On(*w, 6, 7));
  EXPECT_NE(Word(*w, 4, 5), kWhite565); // the outline
  QTest::keyPress(w.form.get(), Qt::Key_Shift, Qt::ShiftModifier);
  EXPECT_EQ(Word(*w, 4, 5), kWhite565); // Shift shows the filled rectangle at once
  QTest::mouseRelease(canvas, Qt::LeftButton, Qt::ShiftModifier, On(*w, 6, 7));
  QTest::keyRelease(w.form.get(), Qt::Key_Shift);
  EXPECT_EQ(CountWord(*w, kWhite565), 10 + 25);
  QTest::mousePress(canvas, Qt::LeftButton, Qt::ControlModifier, On(*w, 3, 4));
  QTest::mouseRelease(canvas, Qt::LeftButton, Qt::ControlModifier, On(*w, 5, 6));
  const std::vector<uint8_t> &alpha = w->Ed.Frame->Layers[1].Alpha;
  EXPECT_EQ(alpha[4 * 20 + 3], 0);
  EXPECT_EQ(alpha[5 * 20 + 4], 255); // inside the outline
  EXPECT_EQ(w->Ed.History.Count(), 4u);

  // Each step undoes on its own.
  w->Undo1Click();
  EXPECT_EQ(alpha[4 * 20 + 3], 255);
  w->Undo1Click();
  EXPECT_EQ(CountWord(*w, kWhite565), 10);
  w->Undo1Click();
  w->Undo1Click();
  EXPECT_EQ(CountWord(*w, 0x1234), 240);
}

TEST(CanvasTools, ShiftClickDrawsOnFromTheLastPixelAndTheMiddleButtonDoesNotDrag) {
  Window w;
  ShowActive(w);
  Ready(*w, 20, 12);
  TCanvasWidget *canvas = w->EditingPanel;
  QTest::mouseClick(canvas, Qt::LeftButton, {}, On(*w, 2, 2));
  QTest::mouseClick(canvas, Qt::LeftButton, Qt::ShiftModifier, On(*w, 12, 2));
  EXPECT_EQ(CountWord(*w, kWhite565), 11);
  EXPECT_EQ(w->Ed.History.Count(), 2u); // the click and the line: two steps
  QTest::keyClick(w.form.get(), Qt::Key_E);
  QTest::mouseClick(canvas, Qt::LeftButton, Qt::ShiftModifier, On(*w, 12, 7));
  for (int y = 3; y <= 7; ++y)
    EXPECT_EQ(w->Ed.Frame->Layers[1].Alpha[static_cast<size_t>(y) * 20 + 12], 0);

  // A line begun with the middle button stays a point: moves with it held do nothing.
  QTest::keyClick(w.form.get(), Qt::Key_L);
  const int before = CountWord(*w, kWhite565);
  QTest::mousePress(canvas, Qt::MiddleButton, {}, On(*w, 15, 9));
  QTest::mouseMove(canvas, On(*w, 19, 11));
  QTest::mouseRelease(canvas, Qt::MiddleButton, {}, On(*w, 19, 11));
  EXPECT_EQ(CountWord(*w, kWhite565), before + 1);
  EXPECT_EQ(Word(*w, 15, 9), kWhite565);
}

TEST(CanvasTools, DrawingIsRefusedWithABusyCursorForASecondAfterOpening) {
  Window w;
  ShowActive(w);
  Present(*w, MakeSprite(8, 8, {1}, [](int, int) { return LayerFill{0x1234, 255}; }));
  EXPECT_EQ(w->EditingPanel->cursor().shape(), Qt::BusyCursor);
  QTest::keyClick(w.form.get(), Qt::Key_G);
  QTest::mouseClick(w->EditingPanel, Qt::LeftButton, {}, On(*w, 1, 1));
  EXPECT_EQ(Word(*w, 1, 1), 0x1234);
  EXPECT_FALSE(w->Ed.Modified);
  QTest::keyClick(w.form.get(), Qt::Key_M); // the selection tool is not locked
  EXPECT_EQ(w->EditingPanel->cursor().shape(), Qt::CrossCursor);
  QTest::keyClick(w.form.get(), Qt::Key_G);
  EXPECT_EQ(w->EditingPanel->cursor().shape(), Qt::BusyCursor);
  w->DrawLockTimerTimer();
  EXPECT_EQ(w->EditingPanel->cursor().shape(), Qt::CrossCursor);
}

TEST(CanvasTools, ZoomGoesToThirtyTwoAndCtrlWheelKeepsThePixelUnderThePointer) {
  Window w;
  ShowActive(w);
  Ready(*w, 500, 400); // larger than the view at zoom 2: room to scroll at every step
  for (int expected : {8, 16, 32}) {
    w->ZoomInButtonClick();
    EXPECT_EQ(w->Ed.Zoom, expected);
  }
  EXPECT_FALSE(w->ZoomInButton->isEnabled());
  w->ZoomInButtonClick();
  EXPECT_EQ(w->Ed.Zoom, 32);
  EXPECT_EQ(w->EditingPanel->size(), QSize(500 * 32, 400 * 32));
  EXPECT_TRUE(w->windowTitle().endsWith(QStringLiteral("32x")));
  w->OriginalSizeButtonClick();
  EXPECT_EQ(w->Ed.Zoom, 1);
  QTest::keyClick(w.form.get(), Qt::Key_Equal, Qt::ControlModifier);
  EXPECT_EQ(w->Ed.Zoom, 2);

  // Ctrl+wheel: one step per notch, the pixel under the pointer stays under it.
  QApplication::processEvents();
  const QPoint at(150, 110);
  const QPoint pixel = PixelUnder(*w, at);
  for (int expected : {4, 8, 16, 32, 32}) {
    Wheel(*w, at, 1, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(w->Ed.Zoom, expected);
    EXPECT_EQ(PixelUnder(*w, at), pixel) << "zoom " << expected;
  }
  Wheel(*w, at, -2, Qt::ControlModifier);
  EXPECT_EQ(w->Ed.Zoom, 8);
  EXPECT_EQ(PixelUnder(*w, at), pixel);
  // No drawing happened on the way.
  EXPECT_FALSE(w->Ed.Modified);
}

TEST(CanvasTools, TheWheelScrollsAndSpaceDragPansWithoutDrawing) {
  Window w;
  ShowActive(w);
  Ready(*w, 200, 200);
  w->SetZoom(16);
  QApplication::processEvents();
  QScrollBar *h = w->ScrollBox->horizontalScrollBar();
  QScrollBar *v = w->ScrollBox->verticalScrollBar();
  ASSERT_GT(h->maximum(), 1000);
  ASSERT_GT(v->maximum(), 1000);
  h->setValue(500);
  v->setValue(500);

  Wheel(*w, {100, 100}, -1, {});
  EXPECT_GT(v->value(), 500);
  EXPECT_EQ(h->value(), 500);
  v->setValue(500);
  Wheel(*w, {100, 100}, -1, Qt::ShiftModifier);
  EXPECT_GT(h->value(), 500);
  EXPECT_EQ(v->value(), 500);
  h->setValue(500);

  // Space held: the hand shows, a left drag moves the view by the drag, the layer stays.
  TCanvasWidget *canvas = w->EditingPanel;
  QTest::keyPress(w.form.get(), Qt::Key_Space);
  EXPECT_TRUE(w->Navigator->SpaceHeld());
  EXPECT_EQ(canvas->cursor().shape(), Qt::OpenHandCursor);
  const QPoint start = canvas->mapFrom(w->ScrollBox->viewport(), QPoint(300, 300));
  QTest::mousePress(canvas, Qt::LeftButton, {}, start);
  EXPECT_EQ(canvas->cursor().shape(), Qt::ClosedHandCursor);
  QTest::mouseMove(canvas, start + QPoint(-40, -25));
  QTest::mouseRelease(canvas, Qt::LeftButton, {}, start + QPoint(-40, -25));
  EXPECT_EQ(h->value(), 540);
  EXPECT_EQ(v->value(), 525);
  EXPECT_EQ(CountWord(*w, kWhite565), 0);
  EXPECT_FALSE(w->Ed.Modified);
  QTest::keyRelease(w.form.get(), Qt::Key_Space);
  EXPECT_FALSE(w->Navigator->SpaceHeld());
  EXPECT_EQ(canvas->cursor().shape(), Qt::CrossCursor);

  // Without Space the same drag draws.
  const QPoint again = canvas->mapFrom(w->ScrollBox->viewport(), QPoint(300, 300));
  QTest::mousePress(canvas, Qt::LeftButton, {}, again);
  QTest::mouseRelease(canvas, Qt::LeftButton, {}, again);
  EXPECT_EQ(CountWord(*w, kWhite565), 1);
}

TEST(CanvasTools, TheSelectionsSizeStaysInTheStatusBarAndEscapeCancelsDrags) {
  Window w;
  ShowActive(w);
  Ready(*w, 30, 20);
  QTest::keyClick(w.form.get(), Qt::Key_M);
  TCanvasWidget *canvas = w->EditingPanel;
  QTest::mousePress(canvas, Qt::LeftButton, {}, On(*w, 2, 3));
  QTest::mouseMove(canvas, On(*w, 9, 5));
  EXPECT_FALSE(w->SelectionSizePanel->isHidden());
  EXPECT_EQ(w->SelectionSizePanel->text(), QStringLiteral("8 x 3"));
  EXPECT_EQ(w->StatusPanels[0]->text(), QStringLiteral("9,5"));
  QTest::mouseRelease(canvas, Qt::LeftButton, {}, On(*w, 9, 5));
  // While the selection exists, its size stays.
  EXPECT_FALSE(w->SelectionSizePanel->isHidden());
  EXPECT_EQ(w->SelectionSizePanel->text(), QStringLiteral("8 x 3"));

  // Escape during a new drag gives the old selection back; the rest of the drag does
  // nothing. Escape then drops the selection.
  QTest::mousePress(canvas, Qt::LeftButton, {}, On(*w, 20, 10));
  QTest::mouseMove(canvas, On(*w, 25, 15));
  EXPECT_EQ(w->SelectionSizePanel->text(), QStringLiteral("6 x 6"));
  QTest::keyClick(w.form.get(), Qt::Key_Escape);
  EXPECT_EQ(w->Ed.SelectionRect, TRect::FromEdges(2, 3, 9, 5));
  QTest::mouseMove(canvas, On(*w, 27, 17));
  QTest::mouseRelease(canvas, Qt::LeftButton, {}, On(*w, 27, 17));
  EXPECT_EQ(w->Ed.SelectionRect, TRect::FromEdges(2, 3, 9, 5));
  EXPECT_EQ(w->SelectionSizePanel->text(), QStringLiteral("8 x 3"));
  QTest::keyClick(w.form.get(), Qt::Key_Escape);
  EXPECT_FALSE(w->Ed.HasSelection());
  EXPECT_TRUE(w->SelectionSizePanel->isHidden());

  // Escape during a line or rectangle drag: nothing drawn, nothing to undo.
  for (const Qt::Key tool : {Qt::Key_L, Qt::Key_U}) {
    QTest::keyClick(w.form.get(), tool);
    QTest::mousePress(canvas, Qt::LeftButton, {}, On(*w, 1, 1));
    QTest::mouseMove(canvas, On(*w, 12, 9));
    ASSERT_GT(CountWord(*w, kWhite565), 0);
    QTest::keyClick(w.form.get(), Qt::Key_Escape);
    EXPECT_EQ(CountWord(*w, kWhite565), 0);
    QTest::mouseMove(canvas, On(*w, 14, 9));
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, On(*w, 14, 9));
    EXPECT_EQ(CountWord(*w, kWhite565), 0);
    EXPECT_FALSE(w->Undo1->isEnabled());
  }
}

TEST(CanvasTools, InSideColoursBothButtonsMarkAndTheSwatchesSaySo) {
  Window w;
  ShowActive(w);
  Ready(*w, 8, 8);
  w->EditTypeSideCols->click();
  for (QFrame *swatch : {w->ColPanel1, w->ColPanel2})
    EXPECT_TRUE(swatch->toolTip().contains(QStringLiteral("marks side colour (the Eraser clears")));
  TCanvasWidget *canvas = w->EditingPanel;
  QTest::mouseClick(canvas, Qt::LeftButton, {}, On(*w, 3, 3));
  EXPECT_EQ(w->Ed.Frame->SideCols[3 * 8 + 3], 255);
  QTest::mouseClick(canvas, Qt::RightButton, {}, On(*w, 4, 4));
  EXPECT_EQ(w->Ed.Frame->SideCols[4 * 8 + 4], 255);
  w->RGBEditType->click();
  EXPECT_TRUE(w->ColPanel1->toolTip().startsWith(QStringLiteral("Left mouse button colour")));
}
