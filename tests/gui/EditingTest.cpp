// The editing window through its real widgets: strokes on the canvas, the tools in
// the three edit types, the colour pickers, undo and redo, and the keyboard.
#include "colour/ColourField.h"
#include "colour/ViewColours.h"
#include "editor/core/DrawingTools.h"
#include "editor/gui/EdLayers.h"
#include "gui/DocumentTestSupport.h"
#include "gui/GuiTestSupport.h"
#include "mainwindow/CanvasWidget.h"
#include "widgets/ImageView.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace kq;
using kqtest::LayerFill;
using kqtest::MakeSprite;
using kqtest::Present;
using kqtest::Window;

namespace {

constexpr uint16_t kWhite565 = 0xFFFF;

// A shown sprite of w x h with `layers` layers of colour 0x1234 at alpha 255, drawing
// allowed (the draw lock's second has passed).
void Ready(TFrmMain &form, uint16_t w, uint16_t h, int layers = 1, int frames = 1) {
  Present(form, MakeSprite(w, h, std::vector<int>(static_cast<size_t>(frames), layers), [](int, int) {
            return LayerFill{0x1234, 255};
          }));
  form.DrawLockTimerTimer();
}

TKQFLayer &Layer(TFrmMain &form, int l) {
  return form.Ed.Frame->Layers[static_cast<size_t>(l)];
}

uint16_t Word(TFrmMain &form, int l, int x, int y) {
  return Layer(form, l).Pixels[static_cast<size_t>(y) * form.Ed.Width() + static_cast<size_t>(x)];
}

// The centre of a sprite pixel on the canvas.
QPoint On(const TFrmMain &form, int x, int y) {
  return {x * form.Ed.Zoom + form.Ed.Zoom / 2, y * form.Ed.Zoom + form.Ed.Zoom / 2};
}

void ShowActive(TFrmMain &form) {
  form.show();
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
}

} // namespace

TEST(Editing, OpenDrawUndoRedoSaveAndReloadThroughTheWidgets) {
  kqtest::App app;
  TFrmMain &form = app.main();
  const std::filesystem::path file = app.dir / "hero.kqf";
  MakeSprite(40, 30, {2}, [](int, int l) {
    return LayerFill{static_cast<uint16_t>(l * 0x0841), 255};
  })->SaveToFile(file);
  ShowActive(form);
  form.OpenFile(file);
  TCanvasWidget *canvas = form.EditingPanel;

  // Within the first second nothing is drawn.
  QTest::mouseClick(canvas, Qt::LeftButton, {}, On(form, 1, 1));
  EXPECT_EQ(Word(form, 2, 1, 1), 2 * 0x0841);
  EXPECT_FALSE(form.Ed.Modified);
  form.DrawLockTimerTimer();
  QTest::mouseClick(form.LayerList->Row(1).Label, Qt::LeftButton);
  ASSERT_EQ(form.Ed.Frame->CurrentLayer, 2);

  // One fast move from (2, 3) to (12, 8): the line between is drawn without gaps.
  QTest::mousePress(canvas, Qt::LeftButton, {}, On(form, 2, 3));
  QTest::mouseMove(canvas, On(form, 12, 8));
  QTest::mouseRelease(canvas, Qt::LeftButton, {}, On(form, 12, 8));
  EXPECT_EQ(form.StatusPanels[0]->text(), QStringLiteral("12,8"));
  int drawn = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x)
      drawn += Word(form, 2, x, y) == kWhite565 ? 1 : 0;
  EXPECT_EQ(drawn, 11);
  EXPECT_EQ(Word(form, 2, 12, 8), kWhite565);
  EXPECT_TRUE(form.Ed.Modified);
  EXPECT_TRUE(form.windowTitle().contains(QStringLiteral("hero.kqf*")));
  EXPECT_EQ(form.Ed.History.Count(), 1u); // the release made the stroke a step
  EXPECT_TRUE(form.PreviewTimer->isActive());
  const TKQFLayer drawnLayer = Layer(form, 2);

  // Undo takes it back: the sprite is the file again, and the caption says so.
  EXPECT_TRUE(form.Undo1->isEnabled());
  form.Undo1->trigger();
  EXPECT_EQ(Layer(form, 2).Pixels, std::vector<uint16_t>(1200, 2 * 0x0841));
  EXPECT_FALSE(form.Undo1->isEnabled());
  EXPECT_FALSE(form.UndoButton->isEnabled());
  EXPECT_TRUE(form.Redo1->isEnabled());
  EXPECT_TRUE(form.RedoButton->isEnabled());
  EXPECT_FALSE(form.Ed.Modified);
  EXPECT_FALSE(form.windowTitle().contains(QStringLiteral("*")));
  QTest::mouseClick(form.RedoButton, Qt::LeftButton);
  EXPECT_EQ(Layer(form, 2).Pixels, drawnLayer.Pixels);
  EXPECT_EQ(Layer(form, 2).Alpha, drawnLayer.Alpha);
  EXPECT_TRUE(form.windowTitle().contains(QStringLiteral("hero.kqf*")));
  // The canvas shows the plane again.
  QApplication::processEvents();
  EXPECT_EQ(canvas->grab().toImage().pixel(On(form, 12, 8)), qRgb(248, 252, 248));

  form.SaveButtonClick();
  EXPECT_FALSE(form.Ed.Modified);
  // Saving keeps the history; undoing from the saved state marks the sprite again.
  ASSERT_TRUE(form.Undo1->isEnabled());
  form.Undo1->trigger();
  EXPECT_TRUE(form.Ed.Modified);
  form.Redo1->trigger();
  EXPECT_FALSE(form.Ed.Modified);
  form.OpenFile(file);
  EXPECT_EQ(Layer(form, 2).Pixels, drawnLayer.Pixels);
  EXPECT_EQ(Layer(form, 2).Alpha, drawnLayer.Alpha);
  EXPECT_EQ(Layer(form, 1).Pixels, std::vector<uint16_t>(1200, 0x0841));
}

TEST(Editing, ButtonsChooseTheSlotAndOnlyHeldLeftOrRightButtonsDraw) {
  Window w;
  Ready(*w, 20, 10);
  w->Ed.EditColours[0] = {0x0000FF, 0x00FF00}; // slot 0 red, slot 1 green
  const uint16_t red = ColorToColor16(0x0000FF);
  const uint16_t green = ColorToColor16(0x00FF00);
  const int z = w->Ed.Zoom;
  struct Case {
    const char *what;
    Qt::MouseButton press;
    Qt::MouseButtons held;
    uint16_t atPress, atMove;
  };
  const Case cases[] = {
      {"left", Qt::LeftButton, Qt::LeftButton, green, green},
      {"right", Qt::RightButton, Qt::RightButton, red, red},
      {"right then both", Qt::RightButton, Qt::LeftButton | Qt::RightButton, red, green},
      {"middle", Qt::MiddleButton, Qt::MiddleButton, green, 0x1234},
  };
  int row = 0;
  for (const Case &c : cases) {
    w->LayerMouseDown(c.press, c.held, 1 * z, row * z);
    w->LayerMouseMove(c.held, 3 * z, row * z);
    EXPECT_EQ(Word(*w, 1, 1, row), c.atPress) << c.what;
    EXPECT_EQ(Word(*w, 1, 2, row), c.atMove) << c.what;
    EXPECT_EQ(Word(*w, 1, 3, row), c.atMove) << c.what;
    ++row;
  }
  // A move without a drawing button ends the stroke: the next one starts anew.
  w->LayerMouseMove(Qt::NoButton, 10 * z, 5 * z);
  w->LayerMouseMove(Qt::LeftButton, 12 * z, 5 * z);
  EXPECT_EQ(Word(*w, 1, 11, 5), 0x1234);
  EXPECT_EQ(Word(*w, 1, 12, 5), green);

  // Neither a selection drag nor a tool chosen mid-drag continues the old stroke.
  w->PencilButtonClick(SelectionTool);
  w->LayerMouseDown(Qt::LeftButton, Qt::LeftButton, 0, 8 * z);
  w->PencilButtonClick(PencilTool);
  w->LayerMouseMove(Qt::LeftButton, 16 * z, 8 * z);
  EXPECT_EQ(Word(*w, 1, 16, 8), green);
  // (13, 6) and (15, 7) lie on the line from (12, 5) to (16, 8).
  EXPECT_EQ(Word(*w, 1, 13, 6), 0x1234);
  EXPECT_EQ(Word(*w, 1, 15, 7), 0x1234);
  // A tool key pressed while the button stays down starts afresh at the pointer.
  w->LayerMouseMove(Qt::NoButton, 0, 9 * z);
  w->LayerMouseMove(Qt::LeftButton, 0, 9 * z);
  w->PencilButtonClick(PencilTool);
  w->LayerMouseMove(Qt::LeftButton, 4 * z, 9 * z);
  EXPECT_EQ(Word(*w, 1, 2, 9), 0x1234);
  EXPECT_EQ(Word(*w, 1, 4, 9), green);
}

TEST(Editing, DraggingJustPastTheLeftOrTopEdgeStillReachesColumnOrRowZero) {
  Window w;
  Ready(*w, 8, 8);
  const int z = w->Ed.Zoom; // 4
  w->LayerMouseDown(Qt::LeftButton, Qt::LeftButton, -(z - 1), 2 * z);
  EXPECT_EQ(Word(*w, 1, 0, 2), kWhite565);
  w->LayerMouseDown(Qt::LeftButton, Qt::LeftButton, 5 * z, -z);
  w->LayerMouseMove(Qt::LeftButton, 5 * z, -z);
  EXPECT_EQ(w->StatusPanels[0]->text(), QStringLiteral("5,-1"));
  EXPECT_EQ(Word(*w, 1, 5, 0), 0x1234);
  // Coming back in from outside, the line is drawn from the edge on.
  w->LayerMouseMove(Qt::LeftButton, 5 * z, 3 * z);
  for (int y : {0, 1, 2, 3})
    EXPECT_EQ(Word(*w, 1, 5, y), kWhite565) << y;
}

TEST(Editing, EditTypesSwitchPanelsColoursAndTheShownView) {
  Window w;
  Ready(*w, 10, 10);
  w->RGBEditType->click();
  QTest::mouseClick(w->EditTypeSideCols, Qt::LeftButton);
  EXPECT_EQ(w->Ed.EditType, 1);
  EXPECT_TRUE(w->ColorPanel->isHidden());
  EXPECT_TRUE(w->LayerPanel->isHidden());
  EXPECT_TRUE(w->ColorPanelZBuff->isHidden());
  EXPECT_FALSE(w->DropperButton->isEnabled());
  EXPECT_EQ(w->SwatchColour(1), 0x008000u);
  EXPECT_EQ(w->SwatchColour(0), 0x008000u);
  EXPECT_FALSE(w->Ed.Pictures[0].Visible);
  EXPECT_TRUE(w->Ed.Pictures[TEditorStuff::SideColsPicture].Visible);
  EXPECT_EQ(w->Ed.Frame->SideCols.size(), 100u); // made when the mode is entered

  QTest::mouseClick(w->EditTypeZBuffer, Qt::LeftButton);
  EXPECT_FALSE(w->ColorPanelZBuff->isHidden());
  EXPECT_TRUE(w->DropperButton->isEnabled());
  // The z-buffer bars: the position is the depth, the top end 255 (white), the bottom
  // end 0 (black), so the filled part of the groove grows with the depth.
  for (QSlider *bar : {w->ZBuffCol1, w->ZBuffCol2})
    EXPECT_FALSE(bar->invertedAppearance());
  w->ZBuffCol2->setValue(255);
  EXPECT_EQ(w->SwatchColour(0), 0xFFFFFFu);
  EXPECT_EQ(w->ZBuffCol2Label->text(), QStringLiteral("255"));
  w->ZBuffCol1->setValue(0);
  EXPECT_EQ(w->SwatchColour(1), 0u);
  EXPECT_EQ(w->ZBuffCol1Label->text(), QStringLiteral("0"));
  w->ZBuffCol1->setValue(200);
  EXPECT_EQ(w->ZBuffCol1Label->text(), QStringLiteral("200"));
  w->LayerMouseDown(Qt::LeftButton, Qt::LeftButton, 8, 8);
  EXPECT_EQ(w->Ed.Frame->ZBuffer[2 * 10 + 2], 200);
  EXPECT_EQ(w->Ed.Pictures[TEditorStuff::ZBufferPicture].Picture.pixel(2, 2), MakeARGB(255, 200, 200, 200));

  // Back in RGB the pair is white and black again.
  QTest::mouseClick(w->RGBEditType, Qt::LeftButton);
  EXPECT_EQ(w->SwatchColour(1), 0xFFFFFFu);
  EXPECT_EQ(w->SwatchColour(0), 0u);
  EXPECT_FALSE(w->ColorPanel->isHidden());
  EXPECT_TRUE(w->Ed.Pictures[0].Visible);
  // The z-buffer stroke was committed as its own step when the mode changed.
  ASSERT_EQ(w->Ed.History.Count(), 1u);
  EXPECT_EQ(w->Ed.History.Step(0).Name(), "Pencil on frame 1, z-buffer");
}

TEST(Editing, FieldAndLightnessBarPicks) {
  Window w;
  Ready(*w, 10, 10);
  // At the start slot 1 is white (lightness 1), slot 0 black (lightness 0).
  QTest::mouseClick(w->PaletteImg, Qt::LeftButton, {}, QPoint(20, 30));
  EXPECT_EQ(w->SwatchColour(1), Color16ToColor(kWhite565));
  QTest::mouseClick(w->PaletteImg, Qt::RightButton, {}, QPoint(20, 30));
  EXPECT_EQ(w->SwatchColour(0), 0u);
  // The bar redrawn for the picked hue; its middle row picks a mid lightness of it.
  QTest::mouseClick(w->Col1Lum, Qt::LeftButton, {}, QPoint(8, 64));
  const THSL picked = ColorToHSL(FieldColourAt(20, 30, 128, 128));
  const TColor mid = QuantiseHSL(picked.Hue, picked.Saturation, BarLightness(64, 128));
  EXPECT_EQ(w->SwatchColour(1), mid);
  EXPECT_EQ(w->Ed.EditColours[0][1], mid);
  EXPECT_FLOAT_EQ(w->Ed.SlotLightness[1], 63.0f / 127.0f);
  EXPECT_EQ(w->ColLum1Over->y(), LightnessMarkerTop(w->Col1Lum->y(), 128, 63.0f / 127.0f));
  // A field pick keeps the bar's lightness; dragging the marker moves it.
  QTest::mouseClick(w->PaletteImg, Qt::LeftButton, {}, QPoint(100, 5));
  const THSL other = ColorToHSL(FieldColourAt(100, 5, 128, 128));
  EXPECT_EQ(w->SwatchColour(1), QuantiseHSL(other.Hue, other.Saturation, 63.0f / 127.0f));
  const int markerTop = w->ColLum1Over->y();
  QTest::mouseClick(w->ColLum1Over, Qt::LeftButton, {}, QPoint(12, 3));
  EXPECT_FLOAT_EQ(w->Ed.SlotLightness[1], BarLightness(markerTop + 3 - w->Col1Lum->y(), 128));
  // A drag that runs past an end of the bar sets that end, not the last row it crossed.
  for (const auto &[y, lightness] : {std::pair{-40, 1.0f}, std::pair{200, 0.0f}, std::pair{-1, 1.0f}}) {
    w->Col1LumMouseMove(0, Qt::LeftButton, y);
    EXPECT_FLOAT_EQ(w->Ed.SlotLightness[1], lightness) << y;
  }
  EXPECT_EQ(w->SwatchColour(1), QuantiseHSL(other.Hue, other.Saturation, 1.0f));
  w->ColLum1OverMouseMove(0, Qt::LeftButton, 500);
  EXPECT_FLOAT_EQ(w->Ed.SlotLightness[1], 0.0f);
  // The preview picks as the field at the same point.
  QTest::mouseClick(w->PreviewImage, Qt::RightButton, {}, QPoint(100, 5));
  EXPECT_EQ(w->SwatchColour(0), QuantiseHSL(other.Hue, other.Saturation, 0.0f));
  // In z-buffer mode the preview gives the depth greys no field colour.
  QTest::mouseClick(w->EditTypeZBuffer, Qt::LeftButton);
  QTest::mouseClick(w->PreviewImage, Qt::LeftButton, {}, QPoint(100, 5));
  EXPECT_EQ(w->SwatchColour(1), 0xFFFFFFu);
}

TEST(Editing, TheDropperShowsThePickedColourOnSwatchAndBar) {
  Window w;
  Ready(*w, 10, 10);
  Layer(*w, 1).Pixels[5 * 10 + 5] = 0x07E0; // green
  QTest::mouseClick(w->DropperButton, Qt::LeftButton);
  EXPECT_EQ(w->Ed.Tool, DropperTool);
  w->LayerMouseDown(Qt::RightButton, Qt::RightButton, 5 * 4, 5 * 4);
  EXPECT_EQ(w->SwatchColour(0), MakeColor(0, 252, 0));
  const Image bar = RenderLightnessBar(17, 128, MakeColor(0, 252, 0));
  EXPECT_EQ(w->Col2Lum->Picture().pixel(8, 64), bar.pixel(8, 64));
  EXPECT_FALSE(w->Ed.Modified);
}

TEST(Editing, UndoTakesTheNewestStepWhereverItIsAndShowsIt) {
  Window w;
  Ready(*w, 10, 10, 3, 2);
  auto stroke = [&](int x) {
    w->LayerMouseDown(Qt::LeftButton, Qt::LeftButton, x * 4, 4);
    w->LayerMouseUp(Qt::LeftButton, Qt::NoButton, x * 4, 4);
  };
  w->LayerList->SelectLayer(2); // layer 3
  stroke(1);
  // Another frame, another layer: the history stays.
  w->NextFrameButtonClick();
  w->LayerList->SelectLayer(1);
  EXPECT_TRUE(w->Undo1->isEnabled());
  stroke(2);
  w->LayerList->SelectLayer(0);
  w->PrevFrameButtonClick();

  w->Undo1Click(); // the stroke on frame 2, layer 2: that frame and layer are shown
  EXPECT_EQ(w->FrameBar->value(), 1);
  EXPECT_EQ(w->FrameLabel->text(), QStringLiteral("2/2"));
  EXPECT_EQ(w->Ed.Frame->CurrentLayer, 2);
  EXPECT_TRUE(w->LayerList->RowCurrent(1));
  EXPECT_EQ(Word(*w, 2, 2, 1), 0x1234);
  w->Undo1Click(); // then the one on frame 1, layer 3
  EXPECT_EQ(w->FrameBar->value(), 0);
  EXPECT_EQ(w->Ed.Frame->CurrentLayer, 3);
  EXPECT_EQ(Word(*w, 3, 1, 1), 0x1234);
  EXPECT_FALSE(w->Undo1->isEnabled());

  // Saved after the first stroke: undoing back to it clears the "*", redoing past it
  // sets it again.
  w->Redo1Click();
  EXPECT_EQ(Word(*w, 3, 1, 1), kWhite565);
  w->Ed.History.MarkSaved();
  w->HistoryChanged();
  EXPECT_FALSE(w->windowTitle().contains(QStringLiteral("*")));
  w->Redo1Click();
  EXPECT_TRUE(w->windowTitle().contains(QStringLiteral("*")));
  w->Undo1Click();
  EXPECT_FALSE(w->Ed.Modified);
  EXPECT_FALSE(w->windowTitle().contains(QStringLiteral("*")));

  // Deleting a layer is a step: undone, the layer and what was drawn on it come back.
  w->PrevFrameButtonClick();
  ASSERT_EQ(w->Ed.Frame->CurrentLayer, 3);
  w->LayerList->SelectLayer(2);
  w->DeleteLayerButtonClick();
  ASSERT_EQ(w->Ed.Frame->LayerCount(), 2);
  EXPECT_TRUE(w->Ed.Modified);
  w->Undo1Click();
  ASSERT_EQ(w->Ed.Frame->LayerCount(), 3);
  EXPECT_EQ(w->Ed.Frame->CurrentLayer, 3);
  EXPECT_EQ(Word(*w, 3, 1, 1), kWhite565);
  EXPECT_FALSE(w->Ed.Modified);
  // Hiding a layer is one too.
  QTest::mouseClick(w->LayerList->Row(1).Button, Qt::LeftButton);
  EXPECT_FALSE(w->Ed.Frame->Layers[2].Visible);
  EXPECT_FALSE(w->Ed.Pictures[1].Visible);
  EXPECT_EQ(w->Ed.History.Step(w->Ed.History.Done() - 1).Name(), "Hide Layer 1 on frame 1");
  w->Undo1Click();
  EXPECT_TRUE(w->Ed.Frame->Layers[2].Visible);
  EXPECT_TRUE(w->Ed.Pictures[1].Visible);
  EXPECT_TRUE(w->LayerList->RowVisibleState(1));
}

TEST(Editing, ShortcutsActAsTheirButtonsAndMenuItems) {
  Window w;
  ShowActive(*w);
  // Without a document the tool buttons are disabled, and so are their keys.
  QTest::keyClick(w.form.get(), Qt::Key_E);
  EXPECT_EQ(w->Ed.Tool, PencilTool);
  Ready(*w, 10, 10, 1, 3);
  struct Key {
    Qt::Key key;
    uint8_t tool;
    QToolButton *button;
  };
  for (const Key &k :
       {Key{Qt::Key_E, EraserTool, w->EraserButton}, Key{Qt::Key_I, DropperTool, w->DropperButton},
        Key{Qt::Key_M, SelectionTool, w->SelectionButton}, Key{Qt::Key_B, PencilTool, w->PencilButton}}) {
    QTest::keyClick(w.form.get(), k.key);
    EXPECT_EQ(w->Ed.Tool, k.tool);
    EXPECT_TRUE(k.button->isChecked());
    EXPECT_TRUE(k.button->toolTip().endsWith(QStringLiteral(")")));
  }
  QTest::keyClick(w.form.get(), Qt::Key_X);
  EXPECT_EQ(w->SwatchColour(1), 0u);
  EXPECT_EQ(w->SwatchColour(0), 0xFFFFFFu);
  QTest::keyClick(w.form.get(), Qt::Key_X);
  EXPECT_EQ(w->SwatchColour(1), 0xFFFFFFu);

  QTest::keyClick(w.form.get(), Qt::Key_Period);
  EXPECT_EQ(w->FrameLabel->text(), QStringLiteral("2/3"));
  QTest::keyClick(w.form.get(), Qt::Key_Comma);
  QTest::keyClick(w.form.get(), Qt::Key_Comma);
  EXPECT_EQ(w->FrameLabel->text(), QStringLiteral("3/3"));

  const QKeySequence zoomIn = QKeySequence::keyBindings(QKeySequence::ZoomIn).value(0);
  ASSERT_FALSE(zoomIn.isEmpty());
  for (int expected : {8, 16, 32, 32}) { // Zoom In is disabled at 32
    QTest::keySequence(w.form.get(), zoomIn);
    EXPECT_EQ(w->Ed.Zoom, expected);
  }
  w->SetZoom(8);

  // Undo answers to Ctrl+Z only while it is enabled.
  w->DrawLockTimerTimer();
  w->LayerMouseDown(Qt::LeftButton, Qt::LeftButton, 8, 8);
  w->LayerMouseUp(Qt::LeftButton, Qt::NoButton, 8, 8);
  QTest::keyClick(w.form.get(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Word(*w, 1, 1, 1), 0x1234);
  QTest::keyClick(w.form.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(Word(*w, 1, 1, 1), kWhite565);
  EXPECT_TRUE(w->Undo1->shortcuts().contains(QKeySequence(QStringLiteral("Ctrl+Z"))));
  for (QAction *a : {w->New1, w->Open1, w->Save1, w->SaveAs1, w->Exit1})
    EXPECT_FALSE(a->shortcut().isEmpty()) << a->text().toStdString();
  EXPECT_EQ(
      w->SaveAs1->shortcut(),
      QKeySequence::keyBindings(QKeySequence::SaveAs).value(0, QKeySequence(QStringLiteral("Shift+Ctrl+S"))));
  EXPECT_TRUE(w->UndoButton->toolTip().startsWith(QStringLiteral("Undo (")));
}
