// Pictures of the open, save options, New, tool and about dialogs on sprites drawn here. The test
// checks what the dialogs show; with KQ_SCREENSHOT_DIR set it also saves them (run
// under xvfb-run with QT_QPA_PLATFORM=xcb for the real look).
#include "colour/Palette16.h"
#include "dialogs/FormAbout.h"
#include "dialogs/FormNew.h"
#include "dialogs/FormOpen.h"
#include "dialogs/FormSaveOptions.h"
#include "document/KQF.h"
#include "document/SaveByExtension.h"
#include "support/TestSupport.h"
#include "tools/gui/FormChangeOffset.h"
#include "tools/gui/FormZBufferChange.h"
#include "widgets/ImageView.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSettings>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

using namespace kq;
namespace fs = std::filesystem;

namespace {

// A shaded ball with a side-coloured band that turns from frame to frame.
std::unique_ptr<TKQF> Ball(uint16_t size, int frames, double hue) {
  // The ball is centred at c, with a radius of 0.42 of the side: for size 96, c is 47.5 and r is
  // 40.32.
  auto doc = std::make_unique<TKQF>(size, size);
  doc->AddFrames(frames);
  const double c = (size - 1) / 2.0;
  const double r = size * 0.42;
  for (int n = 0; n < frames; ++n) {
    TKQFFrame &f = doc->GetFrame(n);
    // Layer 1's planes must exist before the loop writes into them by index.
    doc->EnsureLayerPlanes(f.Layers[1]);
    f.SideCols.assign(doc->PlaneSize(), 0);
    // The band's direction turns by n / frames of a full circle, so frame 2 of 8 is a quarter
    // turn.
    const double turn = 2 * std::numbers::pi * n / frames;
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        const double dx = (x - c) / r;
        const double dy = (y - c) / r;
        const double d2 = dx * dx + dy * dy;
        // Pixels outside the unit disc are skipped and keep their starting values.
        if (d2 > 1)
          continue;
        // dx + dy is negative toward the top left, so the light falls from there; the result is
        // clamped to 0 to 1.
        const double light = std::clamp(0.35 + 0.65 * (1 - d2) * (0.8 - 0.3 * (dx + dy)), 0.0, 1.0);
        const auto i = static_cast<size_t>(y * size + x);
        // The sine of the position along the turning direction forms stripes; where |band| < 0.25,
        // the pixel is marked with side colour 1 and turned grey.
        const double band = std::sin(dx * 5 * std::cos(turn) + dy * 5 * std::sin(turn));
        // The phases 0, 2.1 and 4.2 shift the three channels apart, so each hue gives a different
        // colour mix.
        auto channel = [&](double phase) {
          return static_cast<uint8_t>(
              std::clamp(255 * light * (0.55 + 0.45 * std::sin(hue + phase)), 0.0, 255.0));
        };
        f.Layers[1].Pixels[i] = RGBToColor16(channel(0), channel(2.1), channel(4.2));
        f.Layers[1].Alpha[i] = 255;
        if (std::abs(band) < 0.25) {
          f.SideCols[i] = 1;
          const auto g = static_cast<uint8_t>(255 * light);
          f.Layers[1].Pixels[i] = RGBToColor16(g, g, g);
        }
      }
    f.Dirty = true;
  }
  return doc;
}

void Save(QWidget &w, const char *name) {
  // Without KQ_SCREENSHOT_DIR, no picture is written; the checks still run.
  const QString dir = qEnvironmentVariable("KQ_SCREENSHOT_DIR");
  if (dir.isEmpty())
    return;
  QDir().mkpath(dir);
  w.grab().save(QDir(dir).filePath(QString::fromLatin1(name)));
}

void Settle() {
  // Five event rounds let pending layout and paint events run before sizes and pictures are
  // checked.
  for (int i = 0; i < 5; ++i)
    QApplication::processEvents();
}

} // namespace

TEST(DialogScreenshots, OpenDialogOnAFolderOfSprites) {
  kqtest::TempDir dir;
  fs::create_directories(dir / "Infantry");
  fs::create_directories(dir / "Vehicles");
  // Six sprites in three companion and KQF extensions, including an upper-case .KQF, plus a
  // damaged .kqf, so the list shows mixed names and a file that cannot be read.
  const char *names[] = {"ball_red.kqf", "ball_green.kqz", "ball_blue.KQF",
                         "orb.kqx",      "big_orb.kqf",    "tiny.kqf"};
  const uint16_t sizes[] = {48, 48, 64, 40, 120, 16};
  for (int i = 0; i < 6; ++i) {
    auto doc = Ball(sizes[i], 8, i * 1.1);
    SaveDocumentByExtension(*doc, dir / names[i]);
  }
  kqtest::WriteAll(dir / "damaged.kqf", {1, 2, 3});
  // The ini file points the dialog's remembered folder at the temporary directory.
  QSettings(QString::fromStdString((dir / "o.ini").string()), QSettings::IniFormat)
      .setValue("Main/Directory", QString::fromStdString(dir.path().string()));
  TFrmOpen d(nullptr, dir / "o.ini");
  // Read errors for the damaged file are dropped instead of being shown as prompts.
  d.ReportError = [](const QString &) {};
  d.open();
  d.FileList->setCurrentItem(d.FileList->findItems("ball_blue.KQF", Qt::MatchExactly).front());
  d.PreviewTimerTimer();
  d.PreviewTimerTimer();
  Settle();
  // Eight frames of the 64-pixel ball are stacked vertically: 64 wide and 8 x 64 tall.
  EXPECT_EQ(d.PreviewAllImg->Picture().size(), QSize(64, 8 * 64));
  Save(d, "open-dialog.png");
  // Seven sprite files exist (six good and one damaged), so at least seven thumbnail reads are
  // expected.
  EXPECT_GE(d.ThumbnailReads(), 7);
  d.reject();
}

TEST(DialogScreenshots, SaveOptionsWithASprite) {
  auto doc = Ball(96, 8, 0.6);
  TFrmSaveOptions d;
  d.Prepare("ball.kqz", *doc);
  d.open();
  d.TimerTimer();
  Settle();
  EXPECT_FALSE(d.PreviewImage->Picture().isNull());
  Save(d, "save-options.png");
  d.reject();
  d.Release();
}

namespace {

// A dialog of fixed size must still show every control whole: inside the dialog, apart
// from the others and at least as tall as it needs to be. Returns how many it shows.
size_t ExpectEveryControlWhole(const QDialog &d) {
  std::vector<QWidget *> shown;
  // Only direct children that are visible are checked, so hidden controls and the parts inside
  // composite widgets are skipped.
  for (QWidget *w : d.findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
    if (w->isVisible())
      shown.push_back(w);
  auto name = [](const QWidget *w) {
    std::string text = w->metaObject()->className();
    if (const auto *label = qobject_cast<const QLabel *>(w))
      text.append(" ").append(label->text().toStdString());
    return text;
  };
  // Each control must fit in the dialog, be at least as tall as its minimum size hint and overlap
  // no other control; each pair is checked once.
  for (size_t i = 0; i < shown.size(); ++i) {
    EXPECT_TRUE(d.rect().contains(shown[i]->geometry())) << name(shown[i]);
    EXPECT_GE(shown[i]->height(), shown[i]->minimumSizeHint().height()) << name(shown[i]);
    for (size_t j = i + 1; j < shown.size(); ++j)
      EXPECT_FALSE(shown[i]->geometry().intersects(shown[j]->geometry()))
          << name(shown[i]) << " overlaps " << name(shown[j]);
  }
  return shown.size();
}

} // namespace

TEST(DialogScreenshots, NewDialogShowsEveryControlWhole) {
  TFrmNew d;
  d.open();
  Settle();
  EXPECT_EQ(ExpectEveryControlWhole(d), 9u); // three labels and fields, the line, two buttons
  Save(d, "new-dialog.png");
  d.reject();
}

namespace {

// The ball with depths: high in the middle, falling off to its rim.
std::unique_ptr<TKQF> DeepBall(uint16_t size, int frames) {
  auto doc = Ball(size, frames, 2.2);
  const double c = (size - 1) / 2.0;
  for (int n = 0; n < frames; ++n) {
    TKQFFrame &f = doc->GetFrame(n);
    // The depth plane starts at 0 everywhere, so pixels outside the ball keep 0.
    f.ZBuffer.assign(doc->PlaneSize(), 0);
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        const auto i = static_cast<size_t>(y * size + x);
        const double d = std::hypot(x - c, y - c) / (size * 0.42);
        // Only opaque pixels get a depth: 30 plus up to 90 toward the centre, with a ripple of
        // ±10, clamped to at least 1 so a ball pixel never gets 0. At the centre this is 120 ± 10.
        if (f.Layers[1].Alpha[i] != 0)
          f.ZBuffer[i] = static_cast<uint8_t>(
              std::clamp(30 + 90 * (1 - d * d) + 10 * std::sin(n + x * 0.2), 1.0, 255.0));
      }
  }
  return doc;
}

} // namespace

TEST(DialogScreenshots, ChangeOffsetOnACompanionFile) {
  kqtest::TempDir dir;
  SaveDocumentByExtension(*Ball(96, 8, 0.6), dir / "ball.kqz");
  TFrmChangeOffset d;
  d.OpenOffsetFile(dir / "ball.kqz");
  // Amounts of 20 and -12 are set directly, so the moved copy's picture comes out wider than the
  // source's.
  d.XOff->setText(QStringLiteral("20"));
  d.YOff->setText(QStringLiteral("-12"));
  d.open();
  d.TimerTimer();
  d.TimerTimer();
  Settle();
  EXPECT_FALSE(d.Image1->Picture().isNull());
  EXPECT_GT(d.Image2->Picture().width(), d.Image1->Picture().width());
  Save(d, "change-offset.png");
  d.reject();
}

TEST(DialogScreenshots, ZBufferChangeOnACompanionFile) {
  kqtest::TempDir dir;
  SaveDocumentByExtension(*DeepBall(96, 8), dir / "ball.kqz");
  TFrmZBufferChange d;
  d.OpenZFile(dir / "ball.kqz");
  // 100 to 255 compresses the depths into the upper range for the picture.
  d.MinZ->setText(QStringLiteral("100"));
  d.MaxZ->setText(QStringLiteral("255"));
  d.open();
  d.TimerTimer();
  d.TimerTimer();
  Settle();
  EXPECT_FALSE(d.Image2->Picture().isNull());
  Save(d, "zbuffer-change.png");
  d.reject();
}

TEST(DialogScreenshots, AboutBoxShowsEveryControlWhole) {
  TFrmAbout d;
  d.open();
  Settle();
  // The about box is only required to show at least two controls, each of them whole.
  EXPECT_GE(ExpectEveryControlWhole(d), 2u);
  Save(d, "about.png");
  d.reject();
}
