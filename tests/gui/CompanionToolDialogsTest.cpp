// Change Offset and Mass ZBuffer Change on the real forms: the file chooser of the
// Tools menu, the number boxes, the two animated pictures, Ok, Cancel and the close
// box, with the questions answered by the test.
#include "base/Error.h"
#include "base/FileIO.h"
#include "colour/Palette16.h"
#include "gui/DocumentTestSupport.h"
#include "support/CompanionFixtures.h"
#include "tools/core/ToolPreview.h"
#include "tools/core/ZBufferTool.h"
#include "tools/gui/FormChangeOffset.h"
#include "tools/gui/FormZBufferChange.h"
#include "widgets/ImageView.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace kq;
namespace fs = std::filesystem;
using kqtest::App;
using kqtest::ChannelFrame;
using kqtest::CompanionFile;
using kqtest::LoadCompanion;
using kqtest::QPath;
using kqtest::ReadAll;

namespace {

// selectAll makes the typing replace any earlier text, and keyClicks sends real key events, so the
// box's input filtering applies just as it does for a user.
void Type(QLineEdit *edit, const char *text) {
  edit->selectAll();
  QTest::keyClicks(edit, QString::fromLatin1(text));
}

TTriplePalette GreyPalette() {
  TTriplePalette palette;
  // Each index gets its own colour, so any palette entry can be told apart from black; index 200
  // is (200, 55, 100).
  for (size_t i = 0; i < 256; ++i)
    palette[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i / 2)};
  return palette;
}

// Three frames of a .kqx file with a palette beside it.
fs::path WriteOffsetFile(const fs::path &dir) {
  // The .p16 palette is saved next to the file with the same base name, where the dialog is
  // expected to find it.
  const fs::path path = dir / "unit.kqx";
  CompanionFile('X', {ChannelFrame(-4, -3, 8, 6, {0, 7, 9}), ChannelFrame(-2, -5, 4, 10, {3}),
                      ChannelFrame(0, 0, 3, 3, {200}, {}, {{1, 2, 3}})})
      .SaveToFile(path);
  SavePalette16(ChangeExtension(path, ".p16"), GreyPalette());
  return path;
}

// Depths 0 (no depth) and 10 to 40.
fs::path WriteDepthFile(const fs::path &dir) {
  const fs::path path = dir / "depth.kqz";
  CompanionFile(
      'Z', {ChannelFrame(-3, -3, 6, 6, {0, 5, 6}, {0, 10, 20}), ChannelFrame(-3, -2, 5, 4, {5}, {40, 25})})
      .SaveToFile(path);
  return path;
}

// Collects each frame's X in frame order, so two files can be compared frame by frame as one
// vector.
std::vector<int16_t> Xs(const TKQ_File &file) {
  std::vector<int16_t> out;
  for (const TChannelFrame &f : file.Frames)
    out.push_back(f.X);
  return out;
}

std::vector<int16_t> Ys(const TKQ_File &file) {
  std::vector<int16_t> out;
  for (const TChannelFrame &f : file.Frames)
    out.push_back(f.Y);
  return out;
}

// Adds `by` to every entry; a result outside the int16_t range wraps in the cast.
std::vector<int16_t> Moved(std::vector<int16_t> v, int by) {
  for (int16_t &x : v)
    x = static_cast<int16_t>(x + by);
  return v;
}

} // namespace

TEST(ChangeOffsetDialog, TypedAmountsMoveTheChangedCopyAndOkWritesIt) {
  App app;
  const fs::path path = WriteOffsetFile(app.dir.path());
  const TKQ_File original = LoadCompanion(path);
  // The scripted open prompt answers with this path when the Tools command asks for a file.
  app.prompts->openNames = {QPath(path)};
  bool ran = false;
  // This runs while the modal dialog is open, so the checks see the live form. An ASSERT that
  // fails here returns only from the lambda, so `ran` records whether the callback reached its
  // end.
  app.prompts->onDialog = [&](QDialog &d) {
    auto &form = dynamic_cast<TFrmChangeOffset &>(d);
    ASSERT_NE(form.Source(), nullptr);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Change Offset"));
    EXPECT_EQ(form.Label1->text(), QStringLiteral("+- X Offset"));
    EXPECT_EQ(form.Label2->text(), QStringLiteral("+- Y Offset"));

    // 5 typed: every frame 5 pixels right; cleared: the source again.
    Type(form.XOff, "5");
    // The changed copy is recomputed on each keystroke: 5 moves every X by 5 and leaves every Y
    // alone.
    EXPECT_EQ(Xs(*form.Modified()), Moved(Xs(original), 5));
    EXPECT_EQ(Ys(*form.Modified()), Ys(original));
    // An empty box counts as zero, so the copy matches the source again, including its width.
    form.XOff->clear();
    EXPECT_EQ(Xs(*form.Modified()), Xs(original));
    EXPECT_EQ(form.Modified()->Width, original.Width);

    // A minus sign can be typed (letters cannot): a negative amount moves up.
    Type(form.YOff, "-x3");
    EXPECT_EQ(form.YOff->text(), QStringLiteral("-3"));
    EXPECT_EQ(Ys(*form.Modified()), Moved(Ys(original), -3));
    // The final amounts are 12 and -3; the saved file is checked against these after Ok.
    Type(form.XOff, "12");

    // The pictures show both copies at one scale, frame after frame, and start again.
    const int first = form.PreviewFrame();
    for (int round = 0; round < 4; ++round) {
      const int frame = form.PreviewFrame();
      form.TimerTimer();
      // Each picture's size comes from its own width and height together with the other copy's and
      // the 185 limit, which puts both pictures at one scale.
      const TPreviewSize size = PreviewSizeFor(form.Modified()->Width, form.Modified()->Height,
                                               original.Width, original.Height, 185);
      const Image expected = ColourPreview(*form.Modified(), frame, form.OffsetPalette(), size);
      EXPECT_EQ(form.Image2->Picture(), ToQImage(expected)) << "frame " << frame;
      // A small sprite is enlarged by whole steps, so that it can be seen.
      const TPreviewSize before = PreviewSizeFor(original.Width, original.Height, form.Modified()->Width,
                                                 form.Modified()->Height, 185);
      EXPECT_EQ(form.Image1->Picture().size(), QSize(before.Width, before.Height));
      EXPECT_GE(before.Width, 4 * original.Width);
    }
    // Four ticks over three frames wrap around once: starting at frame 0, the dialog ends on frame
    // 1.
    EXPECT_EQ(form.PreviewFrame(), (first + 4) % 3);
    // The palette beside the file (16-bit colours), not a black one.
    EXPECT_EQ(form.OffsetPalette(), LoadPalette16(ChangeExtension(path, ".p16")));
    EXPECT_NE(form.OffsetPalette()[200], TRGBTriple{});
    form.Button1->click();
    ran = true;
  };
  // The trigger runs the whole chain synchronously (the file prompt, the dialog and the save)
  // before returning.
  app->ChangeOffset1->trigger();
  ASSERT_TRUE(ran);
  EXPECT_EQ(app.prompts->openFilters, std::vector<QString>{QStringLiteral("All Files (*.kqz *.kqx *.kqs)")});
  EXPECT_TRUE(app->Forms->ChangeOffset->Accepted);
  // After the dialog closes, Source() returns null.
  EXPECT_EQ(app->Forms->ChangeOffset->Source(), nullptr) << "the copies go when the dialog closes";
  const TKQ_File saved = LoadCompanion(path);
  EXPECT_EQ(Xs(saved), Moved(Xs(original), 12));
  EXPECT_EQ(Ys(saved), Moved(Ys(original), -3));
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(saved.GetFrame(i).Pixels, original.GetFrame(i).Pixels);
    // Only the bytes of Extra past the fourth are compared; the first four are left out of this
    // check.
    EXPECT_EQ(std::vector<uint8_t>(saved.GetFrame(i).Extra.begin() + 4, saved.GetFrame(i).Extra.end()),
              std::vector<uint8_t>(original.GetFrame(i).Extra.begin() + 4, original.GetFrame(i).Extra.end()));
  }
}

TEST(ChangeOffsetDialog, CancelAndTheCloseBoxWriteNothingAndOkWithoutAmountsRewritesTheSame) {
  App app;
  const fs::path path = WriteOffsetFile(app.dir.path());
  const auto bytes = ReadAll(path);
  // Pass 0 leaves through Cancel and pass 1 through the close box; both times the file must keep
  // its exact bytes and Accepted must stay false.
  for (int way = 0; way < 2; ++way) {
    app.prompts->openNames = {QPath(path)};
    app.prompts->onDialog = [&](QDialog &d) {
      auto &form = dynamic_cast<TFrmChangeOffset &>(d);
      Type(form.XOff, "7");
      if (way == 0) {
        // Cancel with the keyboard focus: Qt makes it the default button meanwhile.
        QApplication::setActiveWindow(&form);
        form.Button2->setFocus();
        EXPECT_TRUE(form.Button2->isDefault());
        form.Button2->click();
      } else {
        form.close();
      }
    };
    app->ChangeOffset1->trigger();
    EXPECT_EQ(ReadAll(path), bytes) << way;
    EXPECT_FALSE(app->Forms->ChangeOffset->Accepted);
  }
  // The amounts of a cancelled use are not applied to the next file: its boxes start
  // empty, and Enter (Ok) writes it as it was.
  const fs::path other = app.dir / "other.kqx";
  // A byte-identical copy, so saving it unchanged can be checked against the same bytes.
  fs::copy_file(path, other);
  app.prompts->openNames = {QPath(other)};
  app.prompts->onDialog = [&](QDialog &d) {
    auto &form = dynamic_cast<TFrmChangeOffset &>(d);
    EXPECT_EQ(form.XOff->text(), QString());
    EXPECT_EQ(form.YOff->text(), QString());
    EXPECT_EQ(Xs(*form.Modified()), Xs(*form.Source()));
    // Ok is the default again, not the Cancel that had the focus last time.
    EXPECT_TRUE(form.Button1->isDefault());
    EXPECT_FALSE(form.Button2->isDefault());
    // Return in the line edit activates the default button, Ok; with empty boxes, the rewrite
    // reproduces the original bytes.
    QTest::keyClick(form.XOff, Qt::Key_Return);
  };
  app->ChangeOffset1->trigger();
  EXPECT_TRUE(app->Forms->ChangeOffset->Accepted);
  EXPECT_EQ(ReadAll(other), bytes);
}

TEST(ChangeOffsetDialog, AFileWithoutFramesShowsNothingAndSavesUnchanged) {
  App app;
  const fs::path path = app.dir / "empty.kqs";
  // An 'S' file with no frames at all.
  CompanionFile('S', {}).SaveToFile(path);
  const auto bytes = ReadAll(path);
  app.prompts->openNames = {QPath(path)};
  app.prompts->onDialog = [&](QDialog &d) {
    auto &form = dynamic_cast<TFrmChangeOffset &>(d);
    Type(form.XOff, "3");
    // Ticking with no frames must not fail, and both pictures stay null.
    form.TimerTimer();
    form.TimerTimer();
    EXPECT_TRUE(form.Image1->Picture().isNull());
    EXPECT_TRUE(form.Image2->Picture().isNull());
    form.Button1->click();
  };
  app->ChangeOffset1->trigger();
  EXPECT_TRUE(app->Forms->ChangeOffset->Accepted);
  EXPECT_EQ(ReadAll(path), bytes);
}

TEST(ChangeOffsetDialog, AFailedWriteIsReportedAndTheDialogStaysOpen) {
  App app;
  const fs::path path = WriteOffsetFile(app.dir.path());
  app.prompts->openNames = {QPath(path)};
  bool stayed = false;
  app.prompts->onDialog = [&](QDialog &d) {
    auto &form = dynamic_cast<TFrmChangeOffset &>(d);
    // A folder now stands where the file is to be written.
    fs::remove(path);
    fs::create_directory(path);
    form.Button1->click();
    stayed = form.isVisible();
  };
  app->ChangeOffset1->trigger();
  EXPECT_TRUE(stayed);
  ASSERT_EQ(app.prompts->texts.size(), 1u);
  EXPECT_TRUE(app.prompts->texts[0].contains(QStringLiteral("unit.kqx")))
      << app.prompts->texts[0].toStdString();
  EXPECT_TRUE(fs::is_directory(path));

  // A file that cannot be read is reported and no dialog opens.
  kqtest::WriteAll(app.dir / "broken.kqz", {1, 2, 3});
  app.prompts->openNames = {QPath(app.dir / "broken.kqz")};
  const size_t shown = app.prompts->dialogs.size();
  app->ChangeOffset1->trigger();
  EXPECT_EQ(app.prompts->dialogs.size(), shown);
  EXPECT_EQ(app.prompts->texts.size(), 2u);
}

TEST(ZBufferChangeDialog, ShowsTheFilesRangeAndOkSavesWhatThePreviewShows) {
  App app;
  const fs::path path = WriteDepthFile(app.dir.path());
  app.prompts->openNames = {QPath(path)};
  // Each entry pairs a frame number with a pixel copy of its picture, for comparison with the
  // saved file after the dialog closes.
  std::vector<std::pair<int, Image>> shown; // frame, picture
  app.prompts->onDialog = [&](QDialog &d) {
    auto &form = dynamic_cast<TFrmZBufferChange &>(d);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Mass ZBuffer Change"));
    EXPECT_EQ(form.size(), QSize(522, 273));
    // The boxes start with the file's own range: 0 and 40, from the depths written by
    // WriteDepthFile.
    EXPECT_EQ(form.MinZ->text(), QStringLiteral("0"));
    EXPECT_EQ(form.MaxZ->text(), QStringLiteral("40"));
    EXPECT_EQ(form.MinZ->maxLength(), 3);

    // MaxZ 80 with MinZ 0 doubles every depth; 0 stays 0.
    Type(form.MaxZ, "80");
    const std::vector<uint8_t> &before = form.Source()->GetFrame(0).ZValues;
    const std::vector<uint8_t> &after = form.Modified()->GetFrame(0).ZValues;
    ASSERT_EQ(after.size(), 36u);
    for (size_t i = 0; i < after.size(); ++i)
      EXPECT_EQ(after[i], 2 * before[i]) << i;
    EXPECT_EQ(form.Modified()->GetFrame(1).ZValues[0], 80);
    // MinZ 50 with MaxZ 50 is applied as 49; the text stays.
    Type(form.MinZ, "50");
    Type(form.MaxZ, "50");
    EXPECT_EQ(form.MinZ->text(), QStringLiteral("50"));
    EXPECT_EQ(form.Modified()->GetFrame(0).ZValues[1], 49);
    EXPECT_EQ(form.Modified()->GetFrame(1).ZValues[0], 50);
    // What is applied in place of the typed values is shown beside them.
    EXPECT_EQ(form.AppliedLabel->text(), QStringLiteral("Applied as 49 to 50"));
    // 300 is beyond the 8-bit range and is applied as 255, so the deepest value becomes 255.
    Type(form.MaxZ, "300");
    EXPECT_EQ(form.AppliedLabel->text(), QStringLiteral("Applied as 50 to 255"));
    EXPECT_EQ(form.Modified()->GetFrame(1).ZValues[0], 255);
    // 5 to 205 fits, so nothing is substituted and the label is empty.
    Type(form.MinZ, "5");
    Type(form.MaxZ, "205");
    EXPECT_EQ(form.AppliedLabel->text(), QString());
    // Two ticks each capture the frame drawn and a pixel-by-pixel copy of its picture.
    for (int i = 0; i < 2; ++i) {
      const int frame = form.PreviewFrame();
      form.TimerTimer();
      const QImage picture = form.Image2->Picture();
      ASSERT_FALSE(picture.isNull());
      shown.emplace_back(frame, Image(picture.width(), picture.height()));
      Image &copy = shown.back().second;
      for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
          copy.setPixel(x, y, picture.pixel(x, y));
    }
    EXPECT_NE(shown[0].first, shown[1].first) << "the pictures move on to the next frame";
    form.Button1->click();
  };
  app->MassZBufferChange1->trigger();
  EXPECT_EQ(app.prompts->openFilters, std::vector<QString>{QStringLiteral("*.kqz (*.kqz)")});
  const TKQ_File saved = LoadCompanion(path);
  ASSERT_EQ(shown.size(), 2u);
  // The depth previews drawn from the saved file must equal the captured pictures, so Ok wrote
  // exactly what was shown; the top depth 40 became 205.
  for (const auto &[frame, picture] : shown)
    EXPECT_EQ(
        DepthPreview(saved, frame, PreviewSizeFor(saved.Width, saved.Height, saved.Width, saved.Height, 185)),
        picture)
        << frame;
  EXPECT_EQ(saved.GetFrame(1).ZValues[0], 205);
}

TEST(ZBufferChangeDialog, CancelWritesNothing) {
  App app;
  const fs::path path = WriteDepthFile(app.dir.path());
  const auto bytes = ReadAll(path);
  app.prompts->openNames = {QPath(path)};
  app.prompts->onDialog = [&](QDialog &d) {
    auto &form = dynamic_cast<TFrmZBufferChange &>(d);
    // A maximum of 0 below the minimum drives every depth to 255 in the copy, a visible change
    // that Cancel must then discard.
    Type(form.MaxZ, "0"); // every depth 255
    EXPECT_EQ(form.Modified()->GetFrame(1).ZValues[0], 255);
    form.Button2->click();
  };
  app->MassZBufferChange1->trigger();
  EXPECT_EQ(ReadAll(path), bytes);
  EXPECT_FALSE(app->Forms->ZBufferChange->Accepted);
}

TEST(ZBufferChangeDialog, AFileWithoutDepthsIsRefusedAsKqtoolRefusesIt) {
  App app;
  // A plain (X) file that carries the z-buffer extension.
  const fs::path path = app.dir / "plain.kqz";
  CompanionFile('X', {ChannelFrame(-2, -2, 4, 4, {3})}).SaveToFile(path);
  const auto bytes = ReadAll(path);
  std::string refusal;
  try {
    // The tool function is called directly to get its refusal text, which the dialog must show
    // word for word.
    ChangeZRangeFile(path, 0, 255);
  } catch (const Error &e) {
    refusal = e.what();
  }
  ASSERT_FALSE(refusal.empty());
  app.prompts->openNames = {QPath(path)};
  app->MassZBufferChange1->trigger();
  // The file is refused before any dialog opens, and its bytes stay as they were.
  EXPECT_TRUE(app.prompts->dialogs.empty());
  ASSERT_EQ(app.prompts->texts.size(), 1u);
  EXPECT_EQ(app.prompts->texts[0].toStdString(), refusal);
  EXPECT_EQ(ReadAll(path), bytes);
}
