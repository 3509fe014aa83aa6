// The Sprite and Layer menus on the real window: the canvas follows a new size, Trim says
// what it did, the Canvas Size dialog's fields and anchor reach the command, and the
// layer keys run the stack commands.
#include "dialogs/FormSpriteSize.h"
#include "editor/gui/EdLayers.h"
#include "gui/DocumentTestSupport.h"
#include "gui/GuiTestSupport.h"
#include "mainwindow/CanvasWidget.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace kq;
using kqtest::LayerFill;
using kqtest::MakeSprite;
using kqtest::Present;
using kqtest::Window;

namespace {

// Presents the document, then calls DrawLockTimerTimer at once, so the test goes on without
// waiting for a timer to fire.
void ShowReady(TFrmMain &w, std::unique_ptr<TKQF> doc) {
  Present(w, std::move(doc));
  w.DrawLockTimerTimer();
}

// Done() counts the steps done, so Done() - 1 is the newest one; each caller reads it only after a
// command has added a step.
QString LastStepName(TFrmMain &w) {
  return QString::fromStdString(w.Ed.History.Step(w.Ed.History.Done() - 1).Name());
}

} // namespace

TEST(SpriteMenu, TrimSaysWhatItDidAndTheCanvasFollowsTheSizeBothWays) {
  Window w;
  // 128 x 128, transparent but for (41, 45) in frame 1 and (80, 70) in frame 2.
  auto doc = MakeSprite(128, 128, {1, 2}, [](int, int) { return LayerFill{0x1234, 0}; });
  // Planes are row-major with index y * 128 + x, so 45 * 128 + 41 = 5801 marks (41, 45); GetFrame
  // counts from 0 and Layers from 1.
  doc->GetFrame(0).Layers[1].Alpha[45 * 128 + 41] = 255;
  doc->GetFrame(1).Layers[2].Alpha[70 * 128 + 80] = 255;
  ShowReady(*w, std::move(doc));
  ASSERT_TRUE(w->Trim1->isEnabled());
  w->Trim1->trigger();
  EXPECT_EQ(w->statusBar()->currentMessage(), QStringLiteral("Trimmed 128\u00d7128 \u2192 46\u00d738"));
  EXPECT_EQ(LastStepName(*w), QStringLiteral("Trim 128\u00d7128 \u2192 46\u00d738"));
  // The canvas widget is the sprite size times the zoom in both directions.
  EXPECT_EQ(w->EditingPanel->size(), QSize(46 * w->Ed.Zoom, 38 * w->Ed.Zoom));
  EXPECT_EQ(w->StatusPanels[1]->text(), QStringLiteral("46x38"));
  EXPECT_EQ(w->Ed.Pictures[0].Picture.width(), 46);
  EXPECT_TRUE(w->Ed.Modified);

  // Undoing the only step brings back the 128 x 128 planes and clears Modified; Redo then puts
  // Trim back, so the flip and rotate act on the trimmed sprite.
  w->Undo1Click();
  EXPECT_EQ(w->EditingPanel->size(), QSize(128 * w->Ed.Zoom, 128 * w->Ed.Zoom));
  EXPECT_EQ(w->StatusPanels[1]->text(), QStringLiteral("128x128"));
  EXPECT_EQ(w->Ed.Pictures[0].Picture.width(), 128);
  EXPECT_FALSE(w->Ed.Modified);
  w->Redo1Click();
  EXPECT_EQ(w->Ed.Width(), 46);

  w->FlipHorizontal1->trigger();
  EXPECT_EQ(LastStepName(*w), QStringLiteral("Flip Horizontal"));
  w->Rotate1801->trigger();
  EXPECT_EQ(LastStepName(*w), QStringLiteral("Rotate 180\u00b0"));
  // Redo moves Done back to 1 rather than adding a step, so Trim, Flip and Rotate make 3.
  EXPECT_EQ(w->Ed.History.Done(), 3U);
}

TEST(SpriteMenu, CanvasSizeAndScaleTakeTheDialogsChoices) {
  kqtest::App app;
  ShowReady(app.main(), kqtest::PlainSprite(10, 8, 2));
  // onDialog gets the dialog the command opens: it checks that the width starts at the sprite's 10
  // and the anchor at index 4, then asks for 16 x 4 with anchor button 0.
  app.prompts->onDialog = [](QDialog &d) {
    auto &dialog = dynamic_cast<TFrmCanvasSize &>(d);
    EXPECT_EQ(dialog.WidthEdit->value(), 10);
    EXPECT_EQ(dialog.AnchorIndex(), 4);
    dialog.WidthEdit->setValue(16);
    dialog.HeightEdit->setValue(4);
    dialog.Anchors->button(0)->click();
    dialog.OkButton->click();
  };
  app->CanvasSize1->trigger();
  EXPECT_EQ(app->Ed.Width(), 16);
  EXPECT_EQ(app->Ed.Height(), 4);
  // In row 0 of the 16-wide plane, index 15 lies past the old width of 10 and is empty, while
  // index 9 is the old last column, so button 0 keeps the top-left corner.
  EXPECT_EQ(app->Ed.Document->GetFrame(0).Layers[1].Alpha[15], 0);  // padded on the right
  EXPECT_EQ(app->Ed.Document->GetFrame(0).Layers[1].Alpha[9], 255); // kept at the top left
  EXPECT_EQ(LastStepName(app.main()), QStringLiteral("Canvas Size 16\u00d74"));

  app.prompts->onDialog = [](QDialog &d) {
    auto &dialog = dynamic_cast<TFrmScale &>(d);
    dialog.FactorBox->setCurrentText(QStringLiteral("1/2"));
    dialog.OkButton->click();
  };
  app->Scale1->trigger();
  // Scale 1/2 halves 16 x 4 to 8 x 2.
  EXPECT_EQ(app->Ed.Width(), 8);
  EXPECT_EQ(app->Ed.Height(), 2);
  EXPECT_EQ(LastStepName(app.main()), QStringLiteral("Scale 1/2"));

  // A refusal says why and changes nothing.
  app.prompts->onDialog = [](QDialog &d) {
    auto &dialog = dynamic_cast<TFrmScale &>(d);
    dialog.FactorBox->setCurrentText(QStringLiteral("1/3"));
    dialog.OkButton->click();
  };
  // The refused 1/3 must leave the history count unchanged and put a message naming the factor
  // among the prompts' texts.
  const size_t done = app->Ed.History.Done();
  app->Scale1->trigger();
  EXPECT_EQ(app->Ed.History.Done(), done);
  ASSERT_FALSE(app.prompts->texts.empty());
  EXPECT_TRUE(app.prompts->texts.back().contains(QStringLiteral("1/3")))
      << app.prompts->texts.back().toStdString();
}

TEST(SpriteMenu, LayerKeysAndButtonsRunTheStackCommands) {
  Window w;
  // The window is shown and made active so that the Ctrl+Up and Ctrl+Down key clicks reach it.
  w->resize(1000, 700);
  w->show();
  w->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w.form.get()));
  // Each layer is filled with its own number and is opaque, so Pixels[0] shows where a layer ended
  // up after a move.
  ShowReady(*w, MakeSprite(6, 4, {3, 1}, [](int, int l) {
    return LayerFill{static_cast<uint16_t>(l), 255};
  }));
  // Layer 1 is the bottom one: it can move up, but it can neither move down nor merge down.
  ASSERT_EQ(w->Ed.Frame->CurrentLayer, 1);
  EXPECT_FALSE(w->MoveLayerDownButton->isEnabled());
  EXPECT_TRUE(w->MoveLayerUpButton->isEnabled());
  EXPECT_FALSE(w->MergeDownButton->isEnabled());
  // Ctrl+Up swaps layers 1 and 2, and the current layer follows to 2, which makes Merge Down
  // possible.
  QTest::keyClick(w.form.get(), Qt::Key_Up, Qt::ControlModifier);
  EXPECT_EQ(w->Ed.Frame->CurrentLayer, 2);
  EXPECT_EQ(w->Ed.Frame->Layers[2].Pixels[0], 1);
  EXPECT_EQ(w->Ed.Frame->Layers[1].Pixels[0], 2);
  EXPECT_TRUE(w->MergeDownButton->isEnabled());
  // The copy goes above the current layer and becomes current (3 of 4); Merge Down then folds it
  // back into the layer below.
  w->DuplicateLayerButton->click();
  EXPECT_EQ(w->Ed.Frame->LayerCount(), 4);
  EXPECT_EQ(w->Ed.Frame->CurrentLayer, 3);
  w->MergeDownButton->click();
  EXPECT_EQ(w->Ed.Frame->LayerCount(), 3);
  QTest::keyClick(w.form.get(), Qt::Key_Down, Qt::ControlModifier);
  EXPECT_EQ(w->Ed.Frame->CurrentLayer, 1);
  // The new layer's row in the layer list must be shown, not only counted.
  w->AddLayerToAllFrames1->trigger();
  EXPECT_EQ(w->Ed.Frame->LayerCount(), 4);
  EXPECT_EQ(LastStepName(*w), QStringLiteral("Add Layer to All Frames"));
  EXPECT_FALSE(w->LayerList->Row(3).Panel->isHidden());
}
