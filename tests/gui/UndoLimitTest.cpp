// The undo memory bound on the real window: what it drops is said in the status bar.
#include "gui/DocumentTestSupport.h"
#include "mainwindow/CanvasWidget.h"

#include <QAction>
#include <QLabel>
#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace kq;
using kqtest::App;

namespace {

// What the status bar says in its labels.
QStringList StatusTexts(TFrmMain &form) {
  QStringList texts;
  for (const QLabel *label : form.statusBar()->findChildren<QLabel *>())
    if (!label->isHidden() && !label->text().isEmpty())
      texts << label->text();
  return texts;
}

} // namespace

TEST(UndoLimit, TheStatusBarSaysOnceWhenAStepIsTooLargeOrOldStepsWent) {
  App app;
  TFrmMain &form = app.main();
  kqtest::Present(form, kqtest::MakeSprite(40, 40, {1}, [](int, int) {
                    return kqtest::LayerFill{0x1234, 255};
                  }));
  form.DrawLockTimerTimer();
  // One stroke over every pixel of a rectangle, button down to button up.
  auto stroke = [&](int x0, int y0, int x1, int y1) {
    auto at = [&](int x, int y) { return QPoint(x * form.Ed.Zoom, y * form.Ed.Zoom); };
    QTest::mousePress(form.EditingPanel, Qt::LeftButton, {}, at(x0, y0));
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x)
        QTest::mouseMove(form.EditingPanel, at(x, y));
    QTest::mouseRelease(form.EditingPanel, Qt::LeftButton, {}, at(x1, y1));
  };
  // Room for a few small steps.
  form.Ed.History.ByteLimit = 3 * (sizeof(TPlaneStep) + 3) + sizeof(TPlaneStep) / 2;
  stroke(0, 0, 0, 0);
  stroke(1, 0, 1, 0);
  stroke(2, 0, 2, 0);
  EXPECT_TRUE(StatusTexts(form).filter(QStringLiteral("undo")).isEmpty());
  stroke(3, 0, 3, 0);
  EXPECT_TRUE(
      StatusTexts(form).contains(QStringLiteral("Oldest undo steps were dropped to stay within 256 MiB")));
  // A step too large for the bound.
  stroke(0, 2, 9, 9);
  EXPECT_TRUE(StatusTexts(form).contains(QStringLiteral("This change is too large to undo")));
  EXPECT_FALSE(form.Undo1->isEnabled());
}
