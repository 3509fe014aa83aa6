/*
 * Checks the main window's empty start state, its menus and forms, frame stepping, keyboard focus,
 * zoom, checker and level backgrounds, opening files and choosing tools. Most tests build a
 * Window, whose ScriptedPrompts answer questions at once, and load a sprite with Present, which
 * closes any document, moves the new one into Ed and shows it. Checks read the window's public
 * widgets and the Ed fields directly. Handlers such as DrawLockTimerTimer, ZoomInButtonClick or
 * SetZoom are often called directly instead of waiting for a timer or a click.
 */
#include "dialogs/FormAbout.h"
#include "dialogs/FormNew.h"
#include "dialogs/FormOpen.h"
#include "dialogs/FormSaveOptions.h"
#include "gui/GuiTestSupport.h"
#include "mainwindow/AppForms.h"
#include "mainwindow/CanvasWidget.h"
#include "raster/Checker.h"
#include "shp/gui/FormSHPImport.h"
#include "support/TestSupport.h"
#include "tools/gui/FormChangeOffset.h"
#include "tools/gui/FormZBufferChange.h"
#include "widgets/ImageView.h"

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace kq;
using kqtest::PlainSprite;
using kqtest::Present;
using kqtest::Window;

namespace {

// Returns false at the first pixel whose red, green and blue differ. An image with no pixels
// counts as grey.
bool IsGrey(const QImage &image) {
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = image.pixel(x, y);
      if (qRed(p) != qGreen(p) || qGreen(p) != qBlue(p))
        return false;
    }
  return true;
}

} // namespace

// Before any document only New and Open are enabled. Zoom is 2, tool 0 with Pencil checked, and
// drawing is locked. The Edit and Selection menus are hidden, and the 128x128 palette picture is
// all grey.
TEST(MainWindow, StartsEmptyWithEditingControlsDisabled) {
  Window w;
  EXPECT_EQ(w->windowTitle(), QStringLiteral(" KQ Workshop v1.0.2.0"));
  EXPECT_EQ(w->ApplicationTitle, QStringLiteral(" KQ Workshop v1.0.2.0"));
  EXPECT_EQ(w->size(), QSize(1136, 768));
  ASSERT_FALSE(w->PaletteImg->Picture().isNull());
  EXPECT_EQ(w->PaletteImg->Picture().size(), QSize(128, 128));
  EXPECT_TRUE(IsGrey(w->PaletteImg->Picture()));
  for (QToolButton *b :
       {w->SaveButton, w->SaveAsButton, w->UndoButton, w->RedoButton, w->PrevFrameButton2,
        w->NextFrameButton2, w->FakeLevelBackgroundButton, w->OriginalSizeButton, w->ZoomOutButton,
        w->ZoomInButton, w->EDPButton, w->SelectionButton, w->PencilButton, w->DropperButton, w->EraserButton,
        w->PrevFrameButton, w->NextFrameButton, w->AddLayerButton, w->DeleteLayerButton})
    EXPECT_FALSE(b->isEnabled()) << b->toolTip().toStdString();
  EXPECT_TRUE(w->NewButton->isEnabled());
  EXPECT_TRUE(w->OpenButton->isEnabled());
  EXPECT_TRUE(w->PencilButton->isChecked());
  EXPECT_FALSE(w->FrameBar->isEnabled());
  EXPECT_EQ(w->FrameBar->maximum(), 1);
  EXPECT_EQ(w->FrameLabel->text(), QStringLiteral("0/0"));
  EXPECT_FALSE(w->FrameLabel->isEnabled());
  EXPECT_FALSE(w->ColorPanel->isEnabled());
  EXPECT_FALSE(w->EditTypePanel->isEnabled());
  EXPECT_FALSE(w->Save1->isEnabled());
  EXPECT_FALSE(w->SaveAs1->isEnabled());
  EXPECT_FALSE(w->Export1->isEnabled());
  EXPECT_FALSE(w->Reopen1->isEnabled());
  EXPECT_FALSE(w->Edit1->menuAction()->isVisible());
  EXPECT_FALSE(w->Selection1->menuAction()->isVisible());
  EXPECT_TRUE(w->ExtraDataPanel->isHidden());
  EXPECT_TRUE(w->ColorPanelZBuff->isHidden());
  EXPECT_TRUE(w->EditingPanel->isHidden());
  EXPECT_TRUE(w->SideColsButton->isHidden());
  EXPECT_TRUE(w->ZBufferButton->isHidden());
  EXPECT_EQ(w->Ed.Zoom, 2);
  EXPECT_EQ(w->Ed.Tool, 0);
  EXPECT_TRUE(w->Ed.DrawLocked);
  EXPECT_FALSE(w->Ed.Busy);
  // Swatches show the RGB pair; the z-buffer labels read 255 and 0.
  EXPECT_EQ(w->SwatchColour(1), 0xFFFFFFu);
  EXPECT_EQ(w->SwatchColour(0), 0u);
  // Pixel (6, 13) lies inside each swatch panel, so the grab shows the white and black swatch
  // colours.
  EXPECT_EQ(w->ColPanel1->grab().toImage().pixel(6, 13), qRgb(255, 255, 255));
  EXPECT_EQ(w->ColPanel2->grab().toImage().pixel(6, 13), qRgb(0, 0, 0));
  EXPECT_EQ(w->ZBuffCol1Label->text(), QStringLiteral("255"));
  EXPECT_EQ(w->ZBuffCol2Label->text(), QStringLiteral("0"));
  EXPECT_EQ(w->FakeLevelBackgroundButton->toolTip(),
            QStringLiteral("Draw Background - Right Click for Settings"));
  // Undo, Redo and Delete shortcuts are compared as parsed key sequences, so the order of
  // modifiers in the string does not matter.
  EXPECT_EQ(w->Undo1->shortcut(), QKeySequence(QStringLiteral("Ctrl+Z")));
  EXPECT_EQ(w->Redo1->shortcut(), QKeySequence(QStringLiteral("Shift+Ctrl+Z")));
  EXPECT_EQ(w->Delete1->shortcut(), QKeySequence(QStringLiteral("Ctrl+Del")));
}

// captions turns each separator into "-" and takes the text of every other action, so the lists
// pin both order and grouping.
TEST(MainWindow, MenusHoldTheirItemsInOrder) {
  Window w;
  auto captions = [](QMenu *menu) {
    QStringList list;
    for (QAction *a : menu->actions())
      list << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return list;
  };
  QStringList top;
  for (QAction *a : w->menuBar()->actions())
    top << a->text();
  EXPECT_EQ(top,
            (QStringList{"File", "Edit", "Selection", "Frame", "Sprite", "Layer", "View", "Tools", "Help"}));
  // Items that open a dialog end in "…".
  EXPECT_EQ(captions(w->File1), (QStringList{"New…", "Open…", "Reopen", "-", "Save", "Save As…", "-",
                                             "Import", "Export", "-", "Exit"}));
  EXPECT_EQ(captions(w->Edit1), (QStringList{"Undo", "Redo", "-", "Cut", "Copy", "Delete", "Paste"}));
  EXPECT_EQ(captions(w->Selection1), (QStringList{"All", "None"}));
  EXPECT_EQ(captions(w->Tools1),
            (QStringList{"Change Offset…", "Copy Extra Data…", "Mass ZBuffer Change…", "SHP Import…"}));
  EXPECT_EQ(captions(w->Frame1), (QStringList{"New Frame", "Duplicate Frame", "Delete Frame", "-",
                                              "Move Frame Back", "Move Frame Forward"}));
  EXPECT_EQ(captions(w->View1), (QStringList{"Zoom In", "Zoom Out", "Actual Size", "Fit to Window", "-",
                                             "Checkerboard", "Onion Skin", "History"}));
  EXPECT_EQ(captions(w->Import1), (QStringList{"From PNGs…"}));
  EXPECT_EQ(captions(w->Export1), (QStringList{"As PNGs…", "SHP…", "Animation…"}));
  EXPECT_EQ(captions(w->Help1), (QStringList{"About…"}));
}

// TAppForms builds the main window with a Forms pointer back to itself, plus the other forms.
// Dialog captions begin with a space, but the three tool windows' captions do not.
TEST(MainWindow, ProgramCreatesTheOtherFormsWithTheirCaptions) {
  TAppForms forms;
  EXPECT_EQ(forms.Main->Forms, &forms);
  EXPECT_EQ(forms.Open->windowTitle(), QStringLiteral(" Open File"));
  EXPECT_EQ(forms.New->windowTitle(), QStringLiteral(" New"));
  EXPECT_EQ(forms.SaveOptions->windowTitle(), QStringLiteral(" Save Options"));
  EXPECT_EQ(forms.About->windowTitle(), QStringLiteral(" About"));
  // The tools' windows name the tool, so the task bar can tell them apart.
  EXPECT_EQ(forms.ChangeOffset->windowTitle(), QStringLiteral("Change Offset"));
  EXPECT_EQ(forms.ZBufferChange->windowTitle(), QStringLiteral("Mass ZBuffer Change"));
  EXPECT_EQ(forms.SHPImport->windowTitle(), QStringLiteral("SHP Import"));
}

// With one frame, FrameBar runs from 0 to 0, the label reads "1/1" and all four frame buttons are
// off. Delete Layer is off because layer 1 is current. At zoom 4 the canvas is 30 * 4 = 120 by 20
// * 4 = 80. ApplicationTitle holds just the name, while the window title adds the program, name
// and zoom.
TEST(MainWindow, OneFrameSpriteLeavesTheFrameButtonsOff) {
  Window w;
  Present(*w, PlainSprite(30, 20, 1));
  EXPECT_TRUE(w->FrameBar->isEnabled());
  EXPECT_EQ(w->FrameBar->maximum(), 0);
  EXPECT_EQ(w->FrameLabel->text(), QStringLiteral("1/1"));
  EXPECT_TRUE(w->FrameLabel->isEnabled());
  for (QToolButton *b : {w->PrevFrameButton, w->NextFrameButton, w->PrevFrameButton2, w->NextFrameButton2})
    EXPECT_FALSE(b->isEnabled());
  for (QToolButton *b : {w->OriginalSizeButton, w->ZoomOutButton, w->ZoomInButton, w->AddLayerButton,
                         w->SelectionButton, w->PencilButton, w->DropperButton, w->EraserButton,
                         w->SaveAsButton, w->FakeLevelBackgroundButton, w->EDPButton})
    EXPECT_TRUE(b->isEnabled()) << b->toolTip().toStdString();
  EXPECT_FALSE(w->DeleteLayerButton->isEnabled());
  EXPECT_TRUE(w->ColorPanel->isEnabled());
  EXPECT_TRUE(w->EditTypePanel->isEnabled());
  EXPECT_TRUE(w->Edit1->menuAction()->isVisible());
  EXPECT_TRUE(w->Selection1->menuAction()->isVisible());
  EXPECT_FALSE(IsGrey(w->PaletteImg->Picture()));
  EXPECT_EQ(w->Ed.Zoom, 4);
  EXPECT_EQ(w->EditingPanel->size(), QSize(120, 80));
  EXPECT_FALSE(w->EditingPanel->isHidden());
  EXPECT_EQ(w->StatusPanels[1]->text(), QStringLiteral("30x20"));
  EXPECT_EQ(w->windowTitle(), QStringLiteral(" KQ Workshop v1.0.2.0 [Untitled] 4x"));
  EXPECT_EQ(w->ApplicationTitle, QStringLiteral("Untitled"));
  // Drawing stays locked for a second.
  EXPECT_TRUE(w->Ed.DrawLocked);
  // The lock lasts a 1000 ms interval. Calling DrawLockTimerTimer unlocks drawing and stops the
  // timer.
  EXPECT_TRUE(w->DrawLockTimer->isActive());
  EXPECT_EQ(w->DrawLockTimer->interval(), 1000);
  w->DrawLockTimerTimer();
  EXPECT_FALSE(w->Ed.DrawLocked);
  EXPECT_FALSE(w->DrawLockTimer->isActive());
}

// FrameBar's maximum is the last zero-based index (11 for 12 frames), while the label counts from
// one. Next from frame 12 wraps to 1 and Previous from frame 1 wraps to 12. After stepping back to
// 11/12, LastFrameIndex reads 10, the zero-based index, and Busy is clear again.
TEST(MainWindow, FrameButtonsStepAndWrapRound) {
  Window w;
  Present(*w, PlainSprite(8, 8, 12));
  EXPECT_EQ(w->FrameBar->maximum(), 11);
  for (QToolButton *b : {w->PrevFrameButton, w->NextFrameButton, w->PrevFrameButton2, w->NextFrameButton2})
    EXPECT_TRUE(b->isEnabled());
  EXPECT_EQ(w->FrameLabel->text(), QStringLiteral("1/12"));
  for (int i = 2; i <= 12; ++i) {
    QTest::mouseClick(w->NextFrameButton, Qt::LeftButton);
    EXPECT_EQ(w->FrameLabel->text(), QStringLiteral("%1/12").arg(i));
  }
  EXPECT_EQ(w->Ed.Frame, &w->Ed.Document->GetFrame(11));
  QTest::mouseClick(w->NextFrameButton2, Qt::LeftButton);
  EXPECT_EQ(w->FrameLabel->text(), QStringLiteral("1/12"));
  EXPECT_EQ(w->Ed.Frame, &w->Ed.Document->GetFrame(0));
  QTest::mouseClick(w->PrevFrameButton, Qt::LeftButton);
  EXPECT_EQ(w->FrameLabel->text(), QStringLiteral("12/12"));
  QTest::mouseClick(w->PrevFrameButton2, Qt::LeftButton);
  EXPECT_EQ(w->FrameLabel->text(), QStringLiteral("11/12"));
  EXPECT_EQ(w->Ed.LastFrameIndex, 10);
  EXPECT_FALSE(w->Ed.Busy);
}

// EDX is given focus after EDPButton is clicked. A click near the right end of FrameBar moves its
// value but leaves the focus on EDX, since all three sliders use Qt::NoFocus.
TEST(MainWindow, BarsNeverTakeTheKeyboardFocus) {
  Window w;
  w->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w.form.get()));
  Present(*w, PlainSprite(8, 8, 3));
  w->EDPButton->click();
  w->EDX->setFocus();
  QApplication::processEvents();
  ASSERT_EQ(QApplication::focusWidget(), w->EDX);
  QTest::mouseClick(w->FrameBar, Qt::LeftButton, {},
                    QPoint(w->FrameBar->width() - 5, w->FrameBar->height() / 2));
  EXPECT_EQ(QApplication::focusWidget(), w->EDX);
  EXPECT_NE(w->FrameBar->value(), 0); // the click still moved the bar
  for (QSlider *bar : {w->FrameBar, w->ZBuffCol1, w->ZBuffCol2})
    EXPECT_EQ(bar->focusPolicy(), Qt::NoFocus);
}

// Zoom doubles from 4 up to 32 and halves down to 1. Each end disables its button, and the canvas
// is the sprite size times the zoom: 10 * 32 = 320 by 6 * 32 = 192, then 10x6 at zoom 1. At zoom
// 1, Actual Size leaves Background equal. After three zoom-ins it returns to 1.
TEST(MainWindow, ZoomStepsAndButtonStates) {
  Window w;
  Present(*w, PlainSprite(10, 6, 1));
  for (int expected : {8, 16, 32}) {
    QTest::mouseClick(w->ZoomInButton, Qt::LeftButton);
    EXPECT_EQ(w->Ed.Zoom, expected);
    EXPECT_TRUE(w->ZoomOutButton->isEnabled());
  }
  EXPECT_FALSE(w->ZoomInButton->isEnabled());
  EXPECT_EQ(w->EditingPanel->size(), QSize(320, 192));
  EXPECT_EQ(w->windowTitle(), QStringLiteral(" KQ Workshop v1.0.2.0 [Untitled] 32x"));
  for (int expected : {16, 8, 4, 2, 1}) {
    QTest::mouseClick(w->ZoomOutButton, Qt::LeftButton);
    EXPECT_EQ(w->Ed.Zoom, expected);
    EXPECT_TRUE(w->ZoomInButton->isEnabled());
  }
  EXPECT_FALSE(w->ZoomOutButton->isEnabled());
  EXPECT_EQ(w->EditingPanel->size(), QSize(10, 6));
  const Image before = w->Ed.Background;
  QTest::mouseClick(w->OriginalSizeButton, Qt::LeftButton);
  EXPECT_EQ(w->Ed.Zoom, 1);
  EXPECT_EQ(w->Ed.Background, before);
  w->ZoomInButtonClick();
  w->ZoomInButtonClick();
  w->ZoomInButtonClick();
  w->OriginalSizeButtonClick();
  EXPECT_EQ(w->Ed.Zoom, 1);
  EXPECT_EQ(w->windowTitle(), QStringLiteral(" KQ Workshop v1.0.2.0 [Untitled] 1x"));
}

// At zoom 4 the 9x5 sprite gets a 10x6 background of Checker1 tiles. Going from 4 to 2 keeps the
// same pixel buffer. Zoom 1 switches to Checker8, and every zoom from 2 on uses Checker1 again.
TEST(MainWindow, CheckerBackgroundFollowsTheZoom) {
  Window w;
  Present(*w, PlainSprite(9, 5, 1)); // odd sizes round up to even
  // Zoom 4: one square per sprite pixel.
  EXPECT_EQ(w->Ed.Background, TileToSize(Checker1(), 10, 6));
  const uint32_t *buffer = w->Ed.Background.data();
  w->ZoomOutButtonClick(); // 4 -> 2 keeps the bitmap as it is
  EXPECT_EQ(w->Ed.Background.data(), buffer);
  w->OriginalSizeButtonClick(); // -> 1: fixed 8-pixel squares
  EXPECT_EQ(w->Ed.Background, TileToSize(Checker8(), 10, 6));
  // At zoom 1 the panel is 9 wide, one column narrower than the 10-wide background.
  EXPECT_EQ(w->Ed.Background.width(), w->EditingPanel->width() + 1); // clipped by the panel
  w->SetZoom(8);
  EXPECT_EQ(w->Ed.Background, TileToSize(Checker1(), 10, 6));
  w->SetZoom(32); // one square per sprite pixel at every zoom from 2 on
  EXPECT_EQ(w->Ed.Background, TileToSize(Checker1(), 10, 6));
}

// The folder holds a 100x50 green picture, an 8x8 sand picture and a three-byte broken.png.
// ScanBackgrounds lists readable pictures by base name and draws the first into LevelBackground,
// 64 columns wide and as tall as the picture. Choosing an item fills only the picture's own area,
// leaving the rest of the earlier one. Pressing the button points ZoomedBackground at
// LevelBackground, and the tiled result is the same at every zoom. Releasing it returns to
// Checker1.
TEST(MainWindow, LevelBackgroundIsChosenFromTheFolderAndKeptAcrossZooms) {
  kqtest::TempDir dir;
  QImage wide(100, 50, QImage::Format_ARGB32);
  wide.fill(QColor(10, 120, 30));
  ASSERT_TRUE(wide.save(QString::fromStdString((dir / "grass.png").string())));
  QImage small(8, 8, QImage::Format_ARGB32);
  small.fill(QColor(200, 180, 100));
  ASSERT_TRUE(small.save(QString::fromStdString((dir / "sand.png").string())));
  kqtest::WriteAll(dir / "broken.png", {1, 2, 3});

  Window w;
  w->ScanBackgrounds({dir.path()});
  QStringList items;
  for (QAction *a : w->BGImagePopup->actions())
    items << a->text();
  EXPECT_EQ(items, (QStringList{"grass", "sand"})); // the unreadable file is left out
  // The first picture is drawn at once: 64 columns by its 50 rows.
  const uint32_t green = MakeARGB(255, 10, 120, 30);
  EXPECT_EQ(w->Ed.LevelBackground.pixel(63, 49), green);
  EXPECT_NE(w->Ed.LevelBackground.pixel(0, 50), green);

  Present(*w, PlainSprite(6, 4, 1));
  // Choosing a picture does not press the button.
  w->BGMenuItemClick(1);
  EXPECT_FALSE(w->FakeLevelBackgroundButton->isChecked());
  EXPECT_EQ(w->Ed.Background, TileToSize(Checker1(), 6, 4));
  const Image level = w->Ed.LevelBackground;
  EXPECT_EQ(level.pixel(7, 7), MakeARGB(255, 200, 180, 100));
  EXPECT_EQ(level.pixel(8, 8), green); // a smaller picture leaves the rest of the last one

  QTest::mouseClick(w->FakeLevelBackgroundButton, Qt::LeftButton);
  ASSERT_TRUE(w->FakeLevelBackgroundButton->isChecked());
  EXPECT_EQ(w->Ed.ZoomedBackground, &w->Ed.LevelBackground);
  // The expected tile is taken from a copy made before the button is pressed, so each zoom is
  // compared with the same picture.
  const Image levelTile = TileToSize(level, 6, 4);
  for (int zoom : {4, 1, 8, 2, 32, 16}) {
    w->SetZoom(zoom);
    EXPECT_EQ(w->Ed.Background, levelTile) << "zoom " << zoom;
  }
  EXPECT_EQ(w->PreviewBack->Picture().pixel(0, 0), QColor(200, 180, 100).rgb());

  QTest::mouseClick(w->FakeLevelBackgroundButton, Qt::LeftButton);
  EXPECT_EQ(w->Ed.ZoomedBackground, &Checker1());
  EXPECT_EQ(w->Ed.Background, TileToSize(Checker1(), 6, 4));
  EXPECT_EQ(w->PreviewBack->Picture().pixel(8, 0), QColor(250, 250, 250).rgb());
}

// hero.kqf is a real 12x7 sprite with three frames of two layers. empty.kqf holds four bytes with
// no frames. Opening hero asks nothing, shows "1/3" with the file name in the title and enables
// Save. Each failed open gives exactly one non-empty message and leaves no document, with Busy set
// and the canvas hidden. The earlier document's controls stay enabled, and the title drops back to
// the program name.
TEST(MainWindow, OpensASpriteFileAndReportsFilesItCannotShow) {
  kqtest::TempDir dir;
  auto doc = PlainSprite(12, 7, 3, 2);
  doc->SaveToFile(dir / "hero.kqf");
  kqtest::WriteAll(dir / "empty.kqf", {'n', 'o', 'p', 'e'});

  Window w;
  w->RunCommand([&] { w->OpenFile(dir / "hero.kqf"); });
  EXPECT_TRUE(w.prompts->texts.empty());
  ASSERT_NE(w->Ed.Document, nullptr);
  EXPECT_EQ(w->FrameLabel->text(), QStringLiteral("1/3"));
  EXPECT_EQ(w->windowTitle(), QStringLiteral(" KQ Workshop v1.0.2.0 [hero.kqf] 4x"));
  EXPECT_TRUE(w->SaveButton->isEnabled());
  EXPECT_TRUE(w->Save1->isEnabled());

  // A file without frames and a missing file: a message, no document, canvas hidden,
  // and the controls of the earlier document stay enabled.
  for (const char *name : {"empty.kqf", "missing.kqf"}) {
    w.prompts->texts.clear();
    w->RunCommand([&] { w->OpenFile(dir / name); });
    ASSERT_EQ(w.prompts->texts.size(), 1u) << name;
    EXPECT_FALSE(w.prompts->texts[0].isEmpty());
    EXPECT_EQ(w->Ed.Document, nullptr);
    EXPECT_TRUE(w->Ed.Busy);
    EXPECT_TRUE(w->EditingPanel->isHidden());
    EXPECT_TRUE(w->ZoomInButton->isEnabled());
    EXPECT_EQ(w->windowTitle(), QStringLiteral(" KQ Workshop v1.0.2.0"));
  }
  // Nothing to do without a document, and nothing breaks.
  w->ZoomInButtonClick();
  w->NextFrameButtonClick();
  w->TrackBarChange();
  w->AddLayerButtonClick();
  EXPECT_EQ(w->Ed.Document, nullptr);
}

// RunDialog in ScriptedPrompts records each dialog's caption and, with acceptDialogs false,
// reports a cancel. About is recorded. The two tools first call ChooseOpenFile, which returns an
// empty name, so neither reaches RunDialog and only " About" is listed.
TEST(MainWindow, ToolAndHelpMenusOpenTheirForms) {
  TAppForms forms;
  auto prompts = std::make_shared<kqtest::ScriptedPrompts::Shared>();
  forms.Main->SetPrompts(std::make_unique<kqtest::ScriptedPrompts>(prompts));
  forms.Main->About1->trigger();
  // The two tools first ask for a file; cancelled, they show nothing.
  forms.Main->MassZBufferChange1->trigger();
  forms.Main->ChangeOffset1->trigger();
  EXPECT_EQ(prompts->dialogs, (std::vector<QString>{" About"}));
}

// The click on the still-disabled Dropper is ignored, so the tool stays 0. After a sprite is
// loaded, Dropper, Eraser, Selection and Pencil select tools 1, 2, 3 and 0, and each click leaves
// its button checked.
TEST(MainWindow, ToolButtonsSetTheTool) {
  Window w;
  QTest::mouseClick(w->DropperButton, Qt::LeftButton); // disabled before a document
  EXPECT_EQ(w->Ed.Tool, 0);
  Present(*w, PlainSprite(4, 4, 1));
  for (auto [button, tool] : {std::pair{w->DropperButton, 1}, std::pair{w->EraserButton, 2},
                              std::pair{w->SelectionButton, 3}, std::pair{w->PencilButton, 0}}) {
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(w->Ed.Tool, tool);
    EXPECT_TRUE(button->isChecked());
  }
}
