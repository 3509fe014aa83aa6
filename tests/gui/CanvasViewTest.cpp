// The canvas view: the sprite centred in the canvas area, scrolling up to half a view
// beyond each edge, zoom steps that keep the pixel under the pointer, the View menu's
// zoom items and the checkerboard's shade.
#include "gui/GuiTestSupport.h"
#include "mainwindow/AnimationSettings.h"
#include "mainwindow/CanvasWidget.h"
#include "raster/Checker.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>

using namespace kq;
using kqtest::PlainSprite;
using kqtest::Present;
using kqtest::Window;

namespace {

void ShowActive(Window &w) {
  w->resize(1000, 700);
  w->show();
  w->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w.form.get()));
}

void Wheel(TFrmMain &form, QPoint at, int notches) {
  QWidget *view = form.ScrollBox->viewport();
  QWheelEvent event(at, view->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                    Qt::ControlModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(view, &event);
}

// The sprite pixel under a point of the view (outside the sprite too).
QPoint PixelUnder(TFrmMain &form, QPoint at) {
  const QPoint p = form.EditingPanel->mapFrom(form.ScrollBox->viewport(), at);
  const double z = form.Ed.Zoom;
  return {static_cast<int>(std::floor(p.x() / z)), static_cast<int>(std::floor(p.y() / z))};
}

// Where the sprite lies in the view.
QRect SpriteInView(TFrmMain &form) {
  return {form.EditingPanel->mapTo(form.ScrollBox->viewport(), QPoint(0, 0)), form.EditingPanel->size()};
}

} // namespace

TEST(CanvasView, ASpriteIsShownInTheMiddleAndScrollsHalfAViewBeyondEachEdge) {
  for (const QSize sprite : {QSize(16, 12), QSize(500, 400)}) {
    Window w;
    ShowActive(w);
    Present(*w,
            PlainSprite(static_cast<uint16_t>(sprite.width()), static_cast<uint16_t>(sprite.height()), 1));
    QApplication::processEvents();
    const QSize view = w->ScrollBox->viewport()->size();
    const QRect shown = SpriteInView(*w);
    EXPECT_LE(std::abs(shown.center().x() - view.width() / 2), 1) << sprite.width();
    EXPECT_LE(std::abs(shown.center().y() - view.height() / 2), 1) << sprite.width();

    // Scrolled to either end, the sprite's far edge is at the view's middle.
    QScrollBar *h = w->ScrollBox->horizontalScrollBar();
    QScrollBar *v = w->ScrollBox->verticalScrollBar();
    h->setValue(h->minimum());
    v->setValue(v->minimum());
    EXPECT_EQ(SpriteInView(*w).topLeft(), QPoint(view.width() / 2, view.height() / 2));
    h->setValue(h->maximum());
    v->setValue(v->maximum());
    EXPECT_EQ(SpriteInView(*w).bottomRight() + QPoint(1, 1), QPoint(view.width() / 2, view.height() / 2));
  }
}

TEST(CanvasView, CtrlWheelKeepsThePixelUnderThePointerAtEveryStep) {
  for (const QSize sprite : {QSize(16, 12), QSize(500, 400)}) {
    Window w;
    ShowActive(w);
    Present(*w,
            PlainSprite(static_cast<uint16_t>(sprite.width()), static_cast<uint16_t>(sprite.height()), 1));
    w->SetZoom(1);
    QApplication::processEvents();
    w->ScrollBox->CentreCanvas();
    const QSize view = w->ScrollBox->viewport()->size();
    // Points over the sprite, near its corners and its middle, wherever it lies.
    const QRect shown = SpriteInView(*w);
    const std::vector<QPoint> points = {shown.topLeft(), shown.center(), shown.bottomRight(),
                                        shown.topLeft() + QPoint(shown.width() / 4, shown.height() * 3 / 4)};
    for (const QPoint at : points) {
      ASSERT_TRUE(QRect(QPoint(0, 0), view).contains(at));
      w->SetZoom(1);
      w->ScrollBox->CentreCanvas();
      const QPoint pixel = PixelUnder(*w, at);
      ASSERT_TRUE(QRect(0, 0, sprite.width(), sprite.height()).contains(pixel))
          << sprite.width() << " " << pixel.x() << "," << pixel.y() << " at " << at.x() << "," << at.y();
      // In to 32 and out again to 1, one step per notch.
      for (int notch : {1, 1, 1, 1, 1, -1, -1, -1, -1, -1}) {
        const int before = w->Ed.Zoom;
        Wheel(*w, at, notch);
        ASSERT_EQ(w->Ed.Zoom, notch > 0 ? before * 2 : before / 2);
        EXPECT_EQ(PixelUnder(*w, at), pixel)
            << sprite.width() << " at " << at.x() << "," << at.y() << ", zoom " << w->Ed.Zoom;
      }
    }
  }
}

TEST(CanvasView, RoomBeyondTheUsualGoesAsTheViewScrollsBack) {
  Window w;
  ShowActive(w);
  Present(*w, PlainSprite(16, 12, 1));
  w->SetZoom(32);
  QApplication::processEvents();
  QScrollBar *h = w->ScrollBox->horizontalScrollBar();
  h->setValue(h->minimum()); // the sprite's left edge at the view's middle
  const QSize view = w->ScrollBox->viewport()->size();
  // Zooming out at the view's right edge over the sprite's first column needs the
  // sprite to lie further right than scrolling alone would take it.
  const QPoint at(view.width() - 2, view.height() / 2);
  const QPoint pixel = PixelUnder(*w, at);
  ASSERT_GE(pixel.x(), 0);
  Wheel(*w, at, -1);
  EXPECT_EQ(PixelUnder(*w, at), pixel);
  EXPECT_GT(SpriteInView(*w).left(), view.width() / 2);
  // Scrolled across the sprite and back, the extra room has gone: the usual limit
  // holds again.
  h->setValue(h->value() + 40);
  EXPECT_GT(SpriteInView(*w).left(), view.width() / 2);
  h->setValue(h->maximum());
  h->setValue(h->minimum());
  EXPECT_EQ(SpriteInView(*w).left(), view.width() / 2);
}

TEST(CanvasView, TheViewMenuZoomsWithTheStandardKeys) {
  Window w;
  ShowActive(w);
  for (QAction *item : {w->ZoomIn1, w->ZoomOut1, w->ActualSize1, w->FitToWindow1})
    EXPECT_FALSE(item->isEnabled()) << item->text().toStdString();
  Present(*w, PlainSprite(40, 30, 1));
  QApplication::processEvents();
  EXPECT_EQ(w->Ed.Zoom, 4);
  EXPECT_EQ(w->FitToWindow1->shortcut(), QKeySequence(QStringLiteral("Ctrl+0")));
  QTest::keyClick(w.form.get(), Qt::Key_Equal, Qt::ControlModifier);
  EXPECT_EQ(w->Ed.Zoom, 8);
  QTest::keyClick(w.form.get(), Qt::Key_Minus, Qt::ControlModifier);
  EXPECT_EQ(w->Ed.Zoom, 4);
  QTest::keyClick(w.form.get(), Qt::Key_1, Qt::ControlModifier);
  EXPECT_EQ(w->Ed.Zoom, 1);
  EXPECT_FALSE(w->ZoomOut1->isEnabled());
  // Fit to Window: the largest step at which the whole sprite fits, in the middle.
  QTest::keyClick(w.form.get(), Qt::Key_0, Qt::ControlModifier);
  const QSize view = w->ScrollBox->viewport()->size();
  const int zoom = w->Ed.Zoom;
  EXPECT_LE(40 * zoom, view.width());
  EXPECT_LE(30 * zoom, view.height());
  EXPECT_TRUE(40 * zoom * 2 > view.width() || 30 * zoom * 2 > view.height());
  EXPECT_LE(std::abs(SpriteInView(*w).center().x() - view.width() / 2), 1);
  // Zoom In from the menu keeps the view's middle where it was.
  const QPoint middle(view.width() / 2, view.height() / 2);
  const QPoint pixel = PixelUnder(*w, middle);
  w->ZoomIn1->trigger();
  EXPECT_EQ(w->Ed.Zoom, zoom * 2);
  EXPECT_EQ(PixelUnder(*w, middle), pixel);
}

TEST(CanvasView, TheDarkCheckerboardIsShownAndRemembered) {
  Window w;
  const kqtest::TempDir dir;
  w->AnimationSettingsPath = dir / "settings.ini";
  Present(*w, PlainSprite(8, 8, 1, 1));
  w->Ed.Frame->Layers[1].Alpha.assign(64, 0); // all transparent: the background shows
  w->Ed.RenderLayerImage(1);
  const QRgb light = w->EditingPanel->grab().toImage().pixel(1, 1);
  w->CheckerDark1->trigger();
  EXPECT_TRUE(w->CheckerDark1->isChecked());
  EXPECT_FALSE(w->CheckerLight1->isChecked());
  const QRgb dark = w->EditingPanel->grab().toImage().pixel(1, 1);
  EXPECT_LT(qGray(dark), 128);
  EXPECT_GT(qGray(light), 128);
  EXPECT_TRUE(TAnimationSettings::Load(w->AnimationSettingsPath).DarkChecker);
  w->CheckerLight1->trigger();
  EXPECT_FALSE(TAnimationSettings::Load(w->AnimationSettingsPath).DarkChecker);
}
