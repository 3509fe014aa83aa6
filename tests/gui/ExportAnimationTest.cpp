// File > Export > Animation on the real window and dialog: the options, the preview
// played back from the file the options make, and Ok writing it (or saying why not).
#include "anim/AnimDecoder.h"
#include "anim/AnimExport.h"
#include "dialogs/FormExportAnimation.h"
#include "gui/DocumentTestSupport.h"
#include "widgets/ImageView.h"
#include "widgets/OutputNames.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace kq;
namespace fs = std::filesystem;
using B = TUserPrompts::TButton;
using kqtest::App;
using kqtest::QPath;

namespace {

// Three 16 x 8 frames: red, green, then red again with a transparent left half.
std::unique_ptr<TKQF> Traffic() {
  auto doc = kqtest::MakeSprite(16, 8, {1, 1, 1}, [](int f, int) {
    return kqtest::LayerFill{static_cast<uint16_t>(f == 1 ? 0x07E0 : 0xF800), 255};
  });
  TKQFLayer &third = doc->GetFrame(2).Layers[1];
  for (int y = 0; y < 8; ++y)
    std::fill_n(third.Alpha.begin() + y * 16, 8, 0);
  return doc;
}

bool WaitForPreview(TFrmExportAnimation &dialog) {
  return QTest::qWaitFor([&] { return dialog.PreviewReady(); }, 10000);
}

std::vector<uint8_t> Bytes(const fs::path &file) {
  return kqtest::ReadAll(file);
}

// The frames a file plays, counted by the program's own player.
int FramesIn(const fs::path &file) {
  TAnimDecoder player(Bytes(file));
  Image screen;
  int ms = 0, frames = 0;
  while (player.Next(screen, ms))
    ++frames;
  return frames;
}

} // namespace

TEST(ExportAnimation, ThePreviewPlaysTheFileTheOptionsMake) {
  kqtest::TempDir dir;
  auto doc = Traffic();
  TFrmExportAnimation dialog;
  dialog.Prepare(*doc, dir / "lights.kqf", 0);
  dialog.show();
  // Defaults: lossless WebP beside the sprite, 10 fps, scale 1, looping, transparent.
  EXPECT_EQ(dialog.FileEdit->text(), QPath(dir / "lights.webp"));
  EXPECT_EQ(dialog.FpsSpin->value(), 10);
  EXPECT_EQ(dialog.ScaleSpin->value(), 1);
  EXPECT_EQ(dialog.LoopCombo->currentIndex(), 0);
  EXPECT_TRUE(dialog.TransparentRadio->isChecked());
  EXPECT_EQ(dialog.ViewCombo->currentText(), QStringLiteral("Composite"));
  EXPECT_TRUE(dialog.SizeLabel->text().contains(QStringLiteral("16 x 8 pixels, about 3 frames")));

  ASSERT_TRUE(WaitForPreview(dialog));
  EXPECT_EQ(dialog.PreviewFrameCount(), 3);
  EXPECT_TRUE(dialog.SizeLabel->text().contains(QStringLiteral("3 frames, 0.3 s")));
  EXPECT_TRUE(dialog.SizeLabel->text().contains(QStringLiteral("File size: ")));
  // It plays: the third frame shows its transparent half over the checkerboard.
  ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.PreviewFrame() == 2; }, 5000));
  QImage shown = dialog.PreviewImage->Picture();
  ASSERT_EQ(shown.size(), QSize(16, 8));
  EXPECT_EQ(qAlpha(shown.pixel(2, 2)), 0);
  EXPECT_EQ(shown.pixel(12, 2), 0xFFF80000u);

  // A new scale enlarges the same preview with square pixels; nothing is made again.
  dialog.ScaleSpin->setValue(4);
  EXPECT_TRUE(dialog.PreviewReady());
  EXPECT_EQ(dialog.PreviewImage->Picture().size(), QSize(64, 32));
  EXPECT_TRUE(dialog.SizeLabel->text().contains(QStringLiteral("64 x 32 pixels")));
  EXPECT_TRUE(dialog.SizeLabel->text().contains(QStringLiteral("File size at scale 1")));

  // GIF: the name follows, the palette and the timing are told.
  dialog.FormatCombo->setCurrentIndex(1);
  EXPECT_EQ(dialog.FileEdit->text(), QPath(dir / "lights.gif"));
  EXPECT_FALSE(dialog.PreviewReady());
  ASSERT_TRUE(WaitForPreview(dialog));
  EXPECT_TRUE(dialog.NoteLabel->text().contains(QStringLiteral("All 2 colours are kept exactly.")));
  EXPECT_TRUE(dialog.NoteLabel->text().contains(QStringLiteral("alpha below 128")));
  dialog.FpsSpin->setValue(30);
  EXPECT_TRUE(dialog.NoteLabel->text().contains(
      QStringLiteral("GIF keeps delays in 1/100 s: 30 fps plays at 33.3 fps (3/100 s a frame).")));
  // Flattened onto a colour: no transparency left to speak of.
  dialog.ChooseColour = [](uint32_t) { return std::optional<uint32_t>(0x0000FF); };
  QTest::mouseClick(dialog.ColourButton, Qt::LeftButton);
  EXPECT_TRUE(dialog.ColourRadio->isChecked());
  EXPECT_EQ(dialog.Options().Background, 0x0000FFu);
  ASSERT_TRUE(WaitForPreview(dialog));
  EXPECT_FALSE(dialog.NoteLabel->text().contains(QStringLiteral("alpha below 128")));
  EXPECT_TRUE(dialog.NoteLabel->text().contains(QStringLiteral("All 3 colours are kept exactly.")));
  dialog.Release();
}

TEST(ExportAnimation, MenuItemWritesTheFileWithProgress) {
  App app;
  const fs::path folder = app.dir / "work";
  fs::create_directories(folder);
  Traffic()->SaveToFile(folder / "lights.kqf");
  EXPECT_FALSE(app->Animation1->isEnabled() && app->Export1->isEnabled());
  app->OpenFile(folder / "lights.kqf");
  ASSERT_TRUE(app->Export1->isEnabled());
  EXPECT_EQ(app->Animation1->text(), QStringLiteral("Animation…"));
  app->PlaybackFps->setValue(24);

  app.prompts->onDialog = [&](QDialog &d) {
    auto &dialog = dynamic_cast<TFrmExportAnimation &>(d);
    EXPECT_EQ(dialog.FileEdit->text(), QPath(folder / "lights.webp"));
    // The preview's playback rate.
    EXPECT_EQ(dialog.FpsSpin->value(), 24);
    // A name without extension gets the format's.
    dialog.FileEdit->setText(QPath(folder / "out"));
    dialog.ScaleSpin->setValue(2);
    QTest::mouseClick(dialog.OkButton, Qt::LeftButton);
  };
  app->Animation1->trigger();
  EXPECT_EQ(app.prompts->dialogs, (std::vector<QString>{QStringLiteral(" Export Animation")}));
  ASSERT_TRUE(fs::exists(folder / "out.webp"));
  EXPECT_EQ(FramesIn(folder / "out.webp"), 3);
  EXPECT_EQ(app.prompts->progress.back(), (std::pair<int, int>{3, 3}));
  EXPECT_TRUE(app.prompts->texts.empty());
  // The status bar says what was written.
  EXPECT_EQ(
      app->statusBar()->currentMessage(),
      QStringLiteral("Wrote out.webp: 3 frames, %1").arg(FileSizeText(fs::file_size(folder / "out.webp"))));
  // The sprite is as it was.
  EXPECT_FALSE(app->Ed.Modified);
}

TEST(ExportAnimation, OnlyTheFileNamedIsWrittenAndNoFolderIsMade) {
  App app;
  const fs::path folder = app.dir / "work";
  fs::create_directories(folder);
  Traffic()->SaveToFile(folder / "lights.kqf");
  app->OpenFile(folder / "lights.kqf");
  // The four refusals' Ok, then No and Yes to the question.
  app.prompts->answers = {B::Ok, B::Ok, B::Ok, B::Ok, B::No, B::Yes};
  std::vector<bool> open;
  app.prompts->onDialog = [&](QDialog &d) {
    auto &dialog = dynamic_cast<TFrmExportAnimation &>(d);
    for (const QString &name : {QPath(folder) + QStringLiteral("/"), QPath(folder / ".webp"),
                                QPath(folder / "new" / "a.webp"), QStringLiteral("  ")}) {
      dialog.FileEdit->setText(name);
      QTest::mouseClick(dialog.OkButton, Qt::LeftButton);
      open.push_back(dialog.isVisible());
    }
    // An extension of no animation format: asked; No keeps the dialog, Yes writes a.webp.
    dialog.FileEdit->setText(QPath(folder / "a.png"));
    QTest::mouseClick(dialog.OkButton, Qt::LeftButton);
    open.push_back(dialog.isVisible());
    QTest::mouseClick(dialog.OkButton, Qt::LeftButton);
    open.push_back(dialog.isVisible());
  };
  app->Animation1->trigger();
  EXPECT_EQ(open, (std::vector<bool>{true, true, true, true, true, false}));
  ASSERT_EQ(app.prompts->texts.size(), 6u);
  EXPECT_TRUE(app.prompts->texts[0].contains(QStringLiteral("names a folder, not a file")));
  EXPECT_TRUE(app.prompts->texts[1].contains(QStringLiteral("no name before its extension")));
  EXPECT_TRUE(app.prompts->texts[2].contains(QStringLiteral("does not exist")));
  EXPECT_TRUE(app.prompts->texts[3].contains(QStringLiteral("Type the name")));
  EXPECT_TRUE(app.prompts->texts[4].contains(QStringLiteral(".png is no animation format")))
      << app.prompts->texts[4].toStdString();
  EXPECT_TRUE(app.prompts->texts[4].contains(QStringLiteral("Write a.webp instead?")));
  EXPECT_FALSE(fs::exists(folder / "new"));
  EXPECT_FALSE(fs::exists(folder / ".webp"));
  EXPECT_FALSE(fs::exists(folder / "a.png"));
  EXPECT_FALSE(fs::exists(folder / "a.png.webp"));
  EXPECT_EQ(FramesIn(folder / "a.webp"), 3);
  EXPECT_TRUE(app->statusBar()->currentMessage().startsWith(QStringLiteral("Wrote a.webp: 3 frames, ")));
}

TEST(ExportAnimation, TheSizeAtTheChosenScaleIsWorkedOutAndTheOptionsAreRemembered) {
  kqtest::TempDir dir;
  auto doc = Traffic();
  {
    TFrmExportAnimation dialog;
    dialog.SettingsPath = dir / "settings.ini";
    dialog.Prepare(*doc, dir / "lights.kqf", 0);
    ASSERT_TRUE(WaitForPreview(dialog));
    dialog.ScaleSpin->setValue(3);
    EXPECT_TRUE(dialog.SizeLabel->text().contains(QStringLiteral("working it out")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.ScaledSizeReady(); }, 10000));
    // The very size Ok writes.
    TAnimOptions o = dialog.Options();
    EXPECT_EQ(dialog.ScaledBytes(), EncodeAnimation(*doc, o).size());
    EXPECT_TRUE(dialog.SizeLabel->text().contains(
        QStringLiteral("File size: %1").arg(FileSizeText(dialog.ScaledBytes()))))
        << dialog.SizeLabel->text().toStdString();
    dialog.FormatCombo->setCurrentIndex(1);
    dialog.LoopCombo->setCurrentIndex(1);
    dialog.ViewCombo->setCurrentIndex(1);
    dialog.ChooseColour = [](uint32_t) { return std::optional<uint32_t>(0x203040); };
    dialog.ColourButtonClick();
    QTest::mouseClick(dialog.OkButton, Qt::LeftButton);
    ASSERT_TRUE(dialog.Accepted);
    dialog.Release();
  }
  // The next run of the program offers them again.
  TFrmExportAnimation again;
  again.SettingsPath = dir / "settings.ini";
  again.Prepare(*doc, dir / "lights.kqf", 0);
  EXPECT_EQ(again.ScaleSpin->value(), 3);
  EXPECT_EQ(again.FormatCombo->currentIndex(), 1);
  EXPECT_EQ(again.FileEdit->text(), QPath(dir / "lights.gif"));
  EXPECT_EQ(again.LoopCombo->currentIndex(), 1);
  EXPECT_EQ(again.ViewCombo->currentIndex(), 1);
  EXPECT_TRUE(again.ColourRadio->isChecked());
  EXPECT_EQ(again.Options().Background, 0x203040u);
  again.Release();
}

TEST(ExportAnimation, FailuresAreToldAndLeaveEveryFileAsItWas) {
  App app;
  const fs::path folder = app.dir / "work";
  fs::create_directories(folder);
  Traffic()->SaveToFile(folder / "lights.kqf");
  app->OpenFile(folder / "lights.kqf");
  kqtest::WriteAll(folder / "old.gif", {'o', 'l', 'd'});
  kqtest::WriteAll(folder / "file", {1});

  bool stillOpen = false;
  app.prompts->answers = {B::No, B::Yes};
  app.prompts->stopProgressAt = 2;
  app.prompts->onDialog = [&](QDialog &d) {
    auto &dialog = dynamic_cast<TFrmExportAnimation &>(d);
    // A folder that does not exist (here a file is in its place): the message, and the
    // dialog stays.
    dialog.FileEdit->setText(QPath(folder / "file" / "x.gif"));
    QTest::mouseClick(dialog.OkButton, Qt::LeftButton);
    // An existing file: No keeps it; Yes goes on, and stopping the progress keeps it too.
    dialog.FileEdit->setText(QPath(folder / "old.gif"));
    QTest::mouseClick(dialog.OkButton, Qt::LeftButton);
    QTest::mouseClick(dialog.OkButton, Qt::LeftButton);
    stillOpen = dialog.isVisible();
  };
  app->Animation1->trigger();
  EXPECT_TRUE(stillOpen);
  ASSERT_EQ(app.prompts->texts.size(), 3u);
  EXPECT_TRUE(app.prompts->texts[0].contains(QStringLiteral("does not exist")))
      << app.prompts->texts[0].toStdString();
  EXPECT_TRUE(app.prompts->texts[1].contains(QStringLiteral("already exists")));
  EXPECT_EQ(Bytes(folder / "old.gif"), (std::vector<uint8_t>{'o', 'l', 'd'}));
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 3);
}
