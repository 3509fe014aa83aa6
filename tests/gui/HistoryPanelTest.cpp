// The History panel on the real window: hidden at first behind View > History, one row
// per step, and a click on a row undoing or redoing to it.
#include "mainwindow/HistoryPanel.h"
#include "gui/DocumentTestSupport.h"
#include "mainwindow/CanvasWidget.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QListView>
#include <QMenu>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

using namespace kq;
using kqtest::App;

namespace {

QStringList Rows(const THistoryPanel &panel) {
  QStringList rows;
  const QAbstractItemModel *model = panel.List()->model();
  for (int r = 0; r < model->rowCount(); ++r)
    rows << model->index(r, 0).data().toString();
  return rows;
}

void ClickRow(THistoryPanel &panel, int row) {
  QListView *list = panel.List();
  const QRect at = list->visualRect(list->model()->index(row, 0));
  ASSERT_FALSE(at.isEmpty()) << row;
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at.center());
}

uint16_t FirstWord(TFrmMain &form, int frame) {
  return form.Ed.Document->GetFrame(frame).Layers[1].Pixels[static_cast<size_t>(1 * form.Ed.Width() + 1)];
}

} // namespace

TEST(HistoryPanel, ClickingARowUndoesOrRedoesToItAndTheKeysMoveTheHighlight) {
  App app;
  TFrmMain &form = app.main();
  form.show();
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  kqtest::Present(form, kqtest::MakeSprite(12, 8, {1, 1, 1}, [](int f, int) {
                    return kqtest::LayerFill{static_cast<uint16_t>(0x0841 * (f + 1)), 255};
                  }));
  form.DrawLockTimerTimer();
  THistoryPanel &panel = *form.HistoryPanel;
  EXPECT_TRUE(panel.isHidden());
  EXPECT_FALSE(form.History1->isChecked());
  EXPECT_TRUE(form.View1->actions().contains(form.History1));

  // A click on frame 1, a click on frame 3, and frame 2 deleted.
  const QPoint pixel(1 * form.Ed.Zoom + 1, 1 * form.Ed.Zoom + 1);
  QTest::mouseClick(form.EditingPanel, Qt::LeftButton, {}, pixel);
  form.FrameBar->setValue(2);
  QTest::mouseClick(form.EditingPanel, Qt::LeftButton, {}, pixel);
  form.FrameBar->setValue(1);
  form.DeleteFrame1->trigger();
  ASSERT_EQ(form.Ed.Document->FrameCount(), 2);

  form.History1->trigger();
  ASSERT_TRUE(panel.isVisible());
  EXPECT_EQ(Rows(panel), (QStringList{"Start", "Pencil on frame 1, layer 0", "Pencil on frame 3, layer 0",
                                      "Delete Frame 2"}));
  EXPECT_EQ(panel.List()->currentIndex().row(), 3);

  ClickRow(panel, 1); // back to just after the first click
  EXPECT_EQ(form.Ed.History.Done(), 1u);
  ASSERT_EQ(form.Ed.Document->FrameCount(), 3);
  EXPECT_EQ(FirstWord(form, 2), 0x0841 * 3); // the click on frame 3 is undone
  EXPECT_EQ(FirstWord(form, 0), 0xFFFF);     // the one on frame 1 is not
  EXPECT_EQ(form.FrameBar->value(), 2);      // where the last step undone was
  EXPECT_EQ(form.FrameBar->maximum(), 2);
  EXPECT_EQ(panel.List()->currentIndex().row(), 1);
  // The steps Redo would make again are greyed.
  const QAbstractItemModel *model = panel.List()->model();
  EXPECT_FALSE(model->index(1, 0).data(Qt::ForegroundRole).isValid());
  EXPECT_TRUE(model->index(2, 0).data(Qt::ForegroundRole).isValid());

  QTest::keyClick(&form, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(panel.List()->currentIndex().row(), 0);
  EXPECT_EQ(FirstWord(form, 0), 0x0841);
  EXPECT_EQ(form.FrameBar->value(), 0);
  QTest::keyClick(&form, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(panel.List()->currentIndex().row(), 1);

  ClickRow(panel, 3); // to the end again
  EXPECT_EQ(form.Ed.History.Done(), 3u);
  EXPECT_EQ(form.Ed.Document->FrameCount(), 2);
  EXPECT_EQ(FirstWord(form, 1), 0xFFFF); // the old frame 3, drawn on
  EXPECT_EQ(form.FrameBar->value(), 1);
  EXPECT_FALSE(form.Redo1->isEnabled());

  // A new sprite starts a new history.
  kqtest::Present(form, kqtest::PlainSprite(4, 4, 1));
  EXPECT_EQ(Rows(panel), QStringList{"Start"});
}
