// Animation in the editor through its real widgets: the Frame menu and its keys with
// their undo steps, playback in the preview, the onion skin, the recovery copy after
// frame commands.
#include "document/KQLoader.h"
#include "editor/core/DrawingTools.h"
#include "gui/DocumentTestSupport.h"
#include "mainwindow/AnimationSettings.h"
#include "mainwindow/CanvasWidget.h"
#include "widgets/ImageView.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace kq;
using kqtest::App;
using kqtest::LayerFill;
using kqtest::MakeSprite;
using kqtest::Present;

namespace {

// Frame f filled with colour 0x0841 * (f + 1), opaque; drawing allowed.
void Ready(TFrmMain &form, int frames, uint16_t w = 12, uint16_t h = 8) {
  // MakeSprite gets one vector entry per frame. The fill gives each frame its own opaque word, so
  // Order can tell the frames apart.
  Present(form, MakeSprite(w, h, std::vector<int>(static_cast<size_t>(frames), 1), [](int f, int) {
            return LayerFill{static_cast<uint16_t>(0x0841 * (f + 1)), 255};
          }));
  // The draw lock is lifted directly, so strokes work without waiting for the timer.
  form.DrawLockTimerTimer();
}

void ShowActive(TFrmMain &form) {
  form.show();
  form.activateWindow();
  // Key clicks reach the form's shortcuts only while its window is active.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
}

// The first colour word of every frame, in order: tells the frames apart.
std::vector<uint16_t> Order(TFrmMain &form) {
  std::vector<uint16_t> order;
  for (const auto &frame : form.Ed.Document->Frames)
    order.push_back(frame->Layers[1].Pixels.empty() ? uint16_t{0} : frame->Layers[1].Pixels[0]);
  return order;
}

std::vector<uint16_t> Words(std::initializer_list<int> frames) {
  std::vector<uint16_t> words;
  for (int f : frames)
    words.push_back(f < 0 ? uint16_t{0} : static_cast<uint16_t>(0x0841 * (f + 1)));
  return words;
}

std::vector<uint8_t> Saved(TFrmMain &form, const std::filesystem::path &file) {
  // Saving, then reading back the bytes, lets a later state be compared byte for byte.
  form.Ed.Document->SaveToFile(file);
  return kqtest::ReadAll(file);
}

} // namespace

TEST(FrameCommands, KeysAndMenuItemsRunEachCommandAsOneUndoStep) {
  App app;
  TFrmMain &form = app.main();
  ShowActive(form);
  // Without a sprite every frame command is off.
  for (QAction *a : form.Frame1->actions())
    EXPECT_TRUE(a->isSeparator() || !a->isEnabled()) << a->text().toStdString();
  Ready(form, 3);
  form.FrameBar->setValue(1);
  const std::filesystem::path file = app.dir / "a.kqf";
  const std::vector<uint8_t> before = Saved(form, file);
  form.Ed.Modified = false;

  // The current frame is index 1 of [0,1,2]. Alt+N inserts an empty frame after it, giving
  // [0,1,-1,2] with index 2 current, which shows as "3/4" counting from 1.
  QTest::keyClick(&form, Qt::Key_N, Qt::AltModifier);
  EXPECT_EQ(Order(form), Words({0, 1, -1, 2}));
  EXPECT_EQ(form.FrameBar->value(), 2);
  EXPECT_EQ(form.FrameBar->maximum(), 3);
  EXPECT_EQ(form.FrameLabel->text(), QStringLiteral("3/4"));
  EXPECT_TRUE(form.Ed.Modified);
  EXPECT_TRUE(form.windowTitle().contains(QStringLiteral("a.kqf*")));
  EXPECT_EQ(form.PreviewImage->Picture().pixel(0, 0), 0u); // the empty frame's preview

  // Alt+Left moves the empty frame back to index 1.
  QTest::keyClick(&form, Qt::Key_Left, Qt::AltModifier);
  EXPECT_EQ(Order(form), Words({0, -1, 1, 2}));
  EXPECT_EQ(form.FrameBar->value(), 1);
  // Alt+Period and Alt+Right each move the empty frame one place forward, ending at index 3.
  QTest::keyClick(&form, Qt::Key_Period, Qt::AltModifier);
  QTest::keyClick(&form, Qt::Key_Right, Qt::AltModifier);
  EXPECT_EQ(Order(form), Words({0, 1, 2, -1}));
  // At the end: no moving on, no wrapping round.
  EXPECT_FALSE(form.MoveFrameForward1->isEnabled());
  QTest::keyClick(&form, Qt::Key_Right, Qt::AltModifier);
  EXPECT_EQ(form.FrameBar->value(), 3);
  // Alt+Comma moves it back to index 2, and Alt+Delete then removes it, leaving index 2 current in
  // three frames.
  QTest::keyClick(&form, Qt::Key_Comma, Qt::AltModifier);
  EXPECT_EQ(Order(form), Words({0, 1, -1, 2}));
  QTest::keyClick(&form, Qt::Key_Delete, Qt::AltModifier);
  EXPECT_EQ(Order(form), Words({0, 1, 2}));
  EXPECT_EQ(form.FrameBar->value(), 2);
  EXPECT_EQ(form.FrameLabel->text(), QStringLiteral("3/3"));
  form.FrameBar->setValue(0);
  EXPECT_FALSE(form.MoveFrameBack1->isEnabled());
  // Alt+D duplicates frame 0 in place. The seven commands (N, Left, Period, Right, Comma, Delete,
  // D) are undone below, one step each.
  QTest::keyClick(&form, Qt::Key_D, Qt::AltModifier);
  EXPECT_EQ(Order(form), Words({0, 0, 1, 2}));

  // Seven steps back through the menu's Undo: the sprite as it was, byte for byte.
  for (int i = 0; i < 7; ++i) {
    ASSERT_TRUE(form.Undo1->isEnabled()) << i;
    form.Undo1->trigger();
  }
  EXPECT_FALSE(form.Undo1->isEnabled());
  // Undoing the first command returns the bar to index 1, where that command ran.
  EXPECT_EQ(form.FrameBar->value(), 1);
  EXPECT_EQ(Saved(form, file), before);
  form.Redo1->trigger();
  EXPECT_EQ(Order(form), Words({0, 1, -1, 2}));

  // A sprite of one frame cannot lose it; the frame panel offers the same commands.
  Ready(form, 1);
  EXPECT_FALSE(form.DeleteFrame1->isEnabled());
  EXPECT_FALSE(form.MoveFrameBack1->isEnabled() || form.MoveFrameForward1->isEnabled());
  EXPECT_TRUE(form.NewFrame1->isEnabled() && form.DuplicateFrame1->isEnabled());
  // The panel holds the same action objects as the Frame menu, so the enabling above applies to
  // both.
  EXPECT_EQ(form.FramePanel->actions(), form.Frame1->actions());
  EXPECT_FALSE(form.NextFrameButton->isEnabled());
  form.NewFrame1->trigger();
  EXPECT_TRUE(form.NextFrameButton->isEnabled() && form.NextFrameButton2->isEnabled());
  EXPECT_TRUE(form.DeleteFrame1->isEnabled());
}

TEST(FrameCommands, UndoTakesTheStrokeFirstThenTheNewFrame) {
  App app;
  TFrmMain &form = app.main();
  ShowActive(form);
  Ready(form, 2);
  // The new empty frame goes after frame 0 and becomes current. The click then draws its first
  // pixel, the stroke being the newer step.
  form.NewFrame1->trigger();
  ASSERT_EQ(form.FrameBar->value(), 1);
  QTest::mouseClick(form.EditingPanel, Qt::LeftButton, {}, QPoint(2, 2));
  ASSERT_EQ(form.Ed.Frame->Layers[1].Alpha[0], 255);

  QTest::keyClick(&form, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(form.Ed.Document->FrameCount(), 3);
  EXPECT_EQ(form.Ed.Frame->Layers[1].Alpha[0], 0);
  QTest::keyClick(&form, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(form.Ed.Document->FrameCount(), 2);
  EXPECT_EQ(form.FrameBar->value(), 0);
  EXPECT_EQ(form.FrameBar->maximum(), 1);
  EXPECT_FALSE(form.Undo1->isEnabled());
  EXPECT_TRUE(form.Redo1->isEnabled());
}

TEST(FrameCommands, AtTheFrameLimitNewAndDuplicateSayWhyNothingHappens) {
  App app;
  TFrmMain &form = app.main();
  ShowActive(form);
  auto doc = std::make_unique<TKQF>(2, 2);
  // The document now holds MaxFrames frames, the count checked below.
  doc->AddFrames(TKQF::MaxFrames);
  Present(form, std::move(doc));
  form.Ed.Modified = false;
  // Alt+N and Duplicate each give one prompt. Neither changes the document, marks it modified or
  // adds an undo step.
  QTest::keyClick(&form, Qt::Key_N, Qt::AltModifier);
  form.DuplicateFrame1->trigger();
  ASSERT_EQ(app.prompts->texts.size(), 2u);
  for (const QString &text : app.prompts->texts)
    EXPECT_EQ(text, QStringLiteral("The sprite already has 65535 frames, the most a .kqf file can hold."));
  EXPECT_EQ(form.Ed.Document->FrameCount(), TKQF::MaxFrames);
  EXPECT_FALSE(form.Ed.Modified);
  EXPECT_FALSE(form.Undo1->isEnabled());
}

TEST(FrameCommands, TheRecoveryCopyFollowsTheNewFrameOrder) {
  App app;
  TFrmMain &form = app.main();
  form.SetRecoveryDir(app.dir / "recovery");
  Ready(form, 3);
  form.MarkModified();
  // Runs the autosave tick, then steps the writer until it is no longer busy. The loop is capped
  // at 1000 rounds so a writer that stays busy cannot hang the test.
  auto autosave = [&] {
    form.AutosaveTimerTimer();
    for (int i = 0; i < 1000 && form.Recovery->Busy(); ++i) {
      form.Recovery->WaitForWriter();
      form.AutosaveStepTimerTimer();
    }
  };
  autosave();
  ASSERT_TRUE(form.Recovery->HasCopy());
  form.FrameBar->setValue(2);
  // From [0,1,2] at index 2, moving back gives [0,2,1] with index 1 current. The delete then
  // leaves [0,1], which the recovery copy must match.
  form.MoveFrameBack1->trigger();
  form.DeleteFrame1->trigger(); // frame 2, now at index 1
  ASSERT_TRUE(form.Recovery->HasChanges());
  autosave();
  const std::unique_ptr<TKQF> copy = LoadSpriteFile(form.Recovery->CopyFile(), false);
  ASSERT_EQ(copy->FrameCount(), 2);
  EXPECT_EQ(copy->GetFrame(0).Layers[1].Pixels[0], Words({0})[0]);
  EXPECT_EQ(copy->GetFrame(1).Layers[1].Pixels[0], Words({1})[0]);
}

TEST(Playback, PlayingCyclesThePreviewAndLeavesTheCanvasBarAndHistoryAlone) {
  App app;
  TFrmMain &form = app.main();
  form.AnimationSettingsPath = app.dir / "settings.ini";
  ShowActive(form);
  EXPECT_FALSE(form.PlayButton->isEnabled());
  Ready(form, 3);
  EXPECT_EQ(form.PlaybackFps->value(), TAnimationSettings::DefaultFps);
  QTest::mouseClick(form.EditingPanel, Qt::LeftButton, {}, QPoint(10, 10));
  const size_t history = form.Ed.History.Count();
  const QImage canvas = form.EditingPanel->grab().toImage();

  QTest::mouseClick(form.PlayButton, Qt::LeftButton);
  ASSERT_TRUE(form.Playing());
  // The interval is 1000 ms divided by the rate; later, 25 fps gives 40 ms.
  EXPECT_EQ(form.PlaybackTimer->interval(), 100);
  auto previewWord = [&] {
    // The preview pixel is turned back into a 16-bit word so it can be compared with Words.
    const QRgb p = form.PreviewImage->Picture().pixel(0, 0);
    return RGBToColor16(static_cast<uint8_t>(qRed(p)), static_cast<uint8_t>(qGreen(p)),
                        static_cast<uint8_t>(qBlue(p)));
  };
  std::vector<uint16_t> shown;
  for (int i = 0; i < 4; ++i) {
    form.PlaybackTimerTimer();
    shown.push_back(previewWord());
  }
  // Starting at frame 0, each tick shows the next frame and wraps after the last one.
  EXPECT_EQ(shown, Words({1, 2, 0, 1}));
  EXPECT_EQ(form.FrameBar->value(), 0);
  EXPECT_EQ(form.FrameLabel->text(), QStringLiteral("1/3"));
  EXPECT_EQ(form.Ed.History.Count(), history);
  EXPECT_EQ(form.EditingPanel->grab().toImage(), canvas);

  // The rate: remembered in the settings.
  form.PlaybackFps->setValue(25);
  EXPECT_EQ(form.PlaybackTimer->interval(), 40);
  EXPECT_EQ(TAnimationSettings::Load(form.AnimationSettingsPath).Fps, 25);

  // Enter on the canvas pauses, and plays again.
  form.EditingPanel->setFocus();
  QTest::keyClick(form.EditingPanel, Qt::Key_Return);
  EXPECT_FALSE(form.Playing());
  // Pausing shows the frame current before playback, frame 0, again.
  EXPECT_EQ(previewWord(), Words({0})[0]); // the current frame again
  QTest::keyClick(form.EditingPanel, Qt::Key_Enter);
  EXPECT_TRUE(form.Playing());
  // The margin round the sprite takes the focus as well.
  form.ScrollBox->setFocus();
  QTest::keyClick(form.ScrollBox, Qt::Key_Return);
  EXPECT_FALSE(form.Playing());
  QTest::keyClick(form.ScrollBox, Qt::Key_Return);
  EXPECT_TRUE(form.Playing());
  // A frame switch stops it; so do a frame command and another document.
  form.NextFrameButtonClick();
  EXPECT_FALSE(form.Playing());
  form.PlayButtonClick();
  form.DuplicateFrame1->trigger();
  EXPECT_FALSE(form.Playing());
  form.PlayButtonClick();
  Ready(form, 2);
  EXPECT_FALSE(form.Playing());
}

TEST(Playback, TicksWaitWhileTheDocumentIsBusy) {
  App app;
  TFrmMain &form = app.main();
  Ready(form, 3);
  form.PlayButtonClick();
  form.PlaybackTimerTimer(); // frame 1
  const QImage shown = form.PreviewImage->Picture();
  for (auto &frame : form.Ed.Document->Frames)
    frame->Dirty = true;
  // While Busy is set, a tick neither renders nor advances. The preview stays put and frame 2
  // stays dirty, but playback goes on.
  form.Ed.Busy = true; // a background save reads the document
  form.PlaybackTimerTimer();
  EXPECT_EQ(form.PreviewImage->Picture(), shown);
  EXPECT_TRUE(form.Ed.Document->GetFrame(2).Dirty);
  EXPECT_TRUE(form.Playing());
  form.Ed.Busy = false;
  // The next tick after Busy clears renders frame 2 and clears its Dirty flag.
  form.PlaybackTimerTimer(); // frame 2
  EXPECT_FALSE(form.Ed.Document->GetFrame(2).Dirty);
}

TEST(Playback, AStrokeWhilePlayingShowsWhenItsFrameComesRound) {
  App app;
  TFrmMain &form = app.main();
  Ready(form, 2);
  form.PlayButtonClick();
  form.PlaybackTimerTimer(); // frame 1
  form.PlaybackTimerTimer(); // frame 0, from its picture
  // The current frame 0 is changed directly, standing for a stroke, and then marked modified.
  std::fill(form.Ed.Frame->Layers[1].Pixels.begin(), form.Ed.Frame->Layers[1].Pixels.end(), uint16_t{0xF800});
  form.MarkModified();
  form.PreviewTimerTimer(); // half a second later
  EXPECT_TRUE(form.Playing());
  // Two ticks bring playback round through frame 1 back to frame 0, which now shows the new
  // pixels.
  form.PlaybackTimerTimer();
  form.PlaybackTimerTimer();
  EXPECT_EQ(form.PreviewImage->Picture().pixel(0, 0), qRgba(248, 0, 0, 255));
}

TEST(OnionSkinWindow, F3ShowsTheNeighboursOnTheCanvasOnlyAndIsRemembered) {
  App app;
  TFrmMain &form = app.main();
  form.AnimationSettingsPath = app.dir / "settings.ini";
  ShowActive(form);
  // Three frames; the middle one transparent at its left half.
  Present(form, MakeSprite(8, 4, {1, 1, 1}, [](int f, int) {
            // Frame 0 is filled with one word and the other frames with 0, so only where frame 1
            // is transparent does a neighbour's colour show through.
            return LayerFill{static_cast<uint16_t>(f == 0 ? 0xFFFF : 0), 255};
          }));
  TKQFFrame &middle = form.Ed.Document->GetFrame(1);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      middle.Layers[1].Alpha[static_cast<size_t>(y * 8 + x)] = 0;
  // Marking the frame dirty makes it re-render with the new alpha.
  middle.Dirty = true;
  form.FrameBar->setValue(1);
  const std::filesystem::path file = app.dir / "o.kqf";
  const std::vector<uint8_t> bytes = Saved(form, file);
  // Pending repaints run before the grab, so the canvas shows the current state.
  QApplication::processEvents();
  const QImage plain = form.EditingPanel->grab().toImage();
  const QImage preview = form.PreviewImage->Picture();

  QTest::keyClick(&form, Qt::Key_F3);
  EXPECT_TRUE(form.OnionSkin1->isChecked());
  EXPECT_TRUE(form.OnionSkinButton->isChecked());
  QApplication::processEvents();
  const QImage onion = form.EditingPanel->grab().toImage();
  const int z = form.Ed.Zoom;
  // Where the frame is transparent the neighbours show; where it is opaque, nothing.
  EXPECT_NE(onion.pixel(z, z), plain.pixel(z, z));
  EXPECT_EQ(onion.pixel(6 * z, z), plain.pixel(6 * z, z));
  // Never in the file, the preview or the copy on the clipboard.
  EXPECT_EQ(Saved(form, file), bytes);
  form.PreviewTimerTimer();
  EXPECT_EQ(form.PreviewImage->Picture(), preview);
  EXPECT_TRUE(TAnimationSettings::Load(form.AnimationSettingsPath).OnionSkin);

  // Only in RGB edit type.
  form.RGBEditTypeClick(2);
  EXPECT_FALSE(form.Ed.Onion.Shown());
  form.RGBEditTypeClick(0);
  EXPECT_TRUE(form.Ed.Onion.Shown());
  // The tool-bar button turns it off as well.
  QTest::mouseClick(form.OnionSkinButton, Qt::LeftButton);
  EXPECT_FALSE(form.OnionSkin1->isChecked());
  EXPECT_FALSE(form.Ed.Onion.Shown());
  QApplication::processEvents();
  // With the onion skin off, the canvas matches the plain grab again.
  EXPECT_EQ(form.EditingPanel->grab().toImage(), plain);
  EXPECT_FALSE(TAnimationSettings::Load(form.AnimationSettingsPath).OnionSkin);
}
