// The save options dialog: the preview holds exactly what the file will, the palette
// grid, the check boxes' enabling rule and the 192-pixel stretch rule.
#include "dialogs/FormSaveOptions.h"
#include "document/CompanionPalette.h"
#include "document/CompanionSave.h"
#include "document/KQF.h"
#include "gui/GuiTestSupport.h"
#include "support/TestSupport.h"
#include "widgets/ImageView.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

using namespace kq;

namespace {

// Frames with many colours (more than the free entries), side colours and depth.
std::unique_ptr<TKQF> Colourful(uint16_t w, uint16_t h, int frames) {
  auto doc = std::make_unique<TKQF>(w, h);
  doc->AddFrames(frames);
  for (int n = 0; n < frames; ++n) {
    TKQFFrame &f = doc->GetFrame(n);
    // EnsureLayerPlanes runs on layer 1 before the loop below writes its Pixels and Alpha for
    // every index up to PlaneSize().
    doc->EnsureLayerPlanes(f.Layers[1]);
    f.SideCols.assign(doc->PlaneSize(), 0);
    // Each frame gets its own depth: frame 0 is filled with 20 and frame 2 with 22.
    f.ZBuffer.assign(doc->PlaneSize(), static_cast<uint8_t>(20 + n));
    for (size_t i = 0; i < doc->PlaneSize(); ++i) {
      // The index is multiplied in size_t and shifted, then cut to 16 bits. For i = 1 and n = 0
      // that gives 2654435761 >> 7 = 20737779, which is 28403 mod 65536. The XOR with n * 77 makes
      // each frame's colours differ.
      f.Layers[1].Pixels[i] = static_cast<uint16_t>(i * 2654435761u >> 7) ^ static_cast<uint16_t>(n * 77);
      // The transparent holes shift by one index per frame: frame 0 has them at 0, 9, 18 and frame
      // 1 at 8, 17, 26.
      f.Layers[1].Alpha[i] = (i + static_cast<size_t>(n)) % 9 == 0 ? 0 : 255;
      f.SideCols[i] = i % 11 == 0 ? 1 : 0;
    }
    f.Dirty = true;
  }
  return doc;
}

void Check(TFrmSaveOptions &d, bool side, bool unit, bool fall) {
  d.HasSideCols->setChecked(side);
  d.IsUnitCheck->setChecked(unit);
  d.UnitFallCheck->setChecked(fall);
}

} // namespace

TEST(SaveOptions, PreviewHoldsTheFilesFramesAndPaletteForEverySwitch) {
  auto doc = Colourful(40, 30, 3);
  TFrmSaveOptions d;
  // The switch sets are side colours only, all three, and Is Unit without side colours.
  const bool switches[][3] = {{true, false, false}, {true, true, true}, {false, true, false}};
  for (const auto &s : switches) {
    Check(d, s[0], s[1], s[2]);
    d.Prepare("out.kqz", *doc);
    // The expected file is built separately with the same switches, so the dialog's preview is
    // compared against it.
    const TCompanionFile file = BuildCompanionFile(*doc, 'Z', s[0], s[1], s[2]);
    EXPECT_EQ(d.Palette(), file.Palette);
    for (int n = 0; n < doc->FrameCount(); ++n) {
      // Prepare shows frame 0, and each timer tick moves the preview on by one frame.
      if (n > 0)
        d.TimerTimer();
      ASSERT_EQ(d.PreviewFrame(), n);
      const TChannelFrame &shown = d.PreviewFile().GetFrame(n);
      const TChannelFrame &saved = file.File.GetFrame(n);
      EXPECT_EQ(shown.Pixels, saved.Pixels);
      EXPECT_EQ(shown.X, saved.X);
      EXPECT_EQ(shown.FrameWidth, saved.FrameWidth);
      // The picture is those indices in the palette's colours, transparent at 0.
      const QImage &picture = d.PreviewImage->Picture();
      const auto colours = file.File.ExpandColors24(n, file.Palette);
      const auto alpha = file.File.ExpandAlpha(n);
      // A step of 37 samples 33 of the 1200 pixels. For example, i = 74 is pixel (34, 1).
      for (int i = 0; i < 40 * 30; i += 37) {
        const QRgb p = picture.pixel(i % 40, i / 40);
        const auto k = static_cast<size_t>(i);
        EXPECT_EQ(qAlpha(p), alpha[k]);
        // RGB is compared only on opaque pixels, because a transparent pixel's colour is not
        // checked.
        if (alpha[k] != 0) {
          EXPECT_EQ(p, qRgb(colours[k].Red, colours[k].Green, colours[k].Blue));
        }
      }
    }
    // Release ends each round before the next Prepare reuses the same dialog.
    d.Release();
  }
}

TEST(SaveOptions, FramesAreConvertedWhenFirstShownAndGridRunsDownColumns) {
  auto doc = Colourful(16, 16, 3);
  TFrmSaveOptions d;
  Check(d, true, false, false);
  d.Prepare("a.kqx", *doc);
  EXPECT_EQ(d.Label1->text(), QStringLiteral("a.kqx"));
  EXPECT_TRUE(d.Timer->isActive());
  // Prepare converts only the frame on show, and later frames are converted as the timer reaches
  // them.
  EXPECT_TRUE(d.FrameConverted(0));
  EXPECT_FALSE(d.FrameConverted(1));
  d.TimerTimer();
  EXPECT_TRUE(d.FrameConverted(1));
  EXPECT_FALSE(d.FrameConverted(2));
  // Entry n at column n / 16, row n % 16, cells 12 x 12.
  const QImage &grid = d.PaletteImg->Picture();
  for (int n : {0, 1, 13, 16, 200, 255}) {
    const TRGBTriple c = d.Palette()[static_cast<size_t>(n)];
    // Sampling 5 pixels into each 12-pixel cell avoids its edges. For entry 200 that is column 12,
    // row 8, so pixel (149, 101).
    EXPECT_EQ(grid.pixel((n / 16) * 12 + 5, (n % 16) * 12 + 5), qRgb(c.Red, c.Green, c.Blue)) << n;
  }
  // A rebuild forgets the converted frames.
  d.IsUnitCheck->click();
  EXPECT_FALSE(d.FrameConverted(0));
  EXPECT_TRUE(d.FrameConverted(1)); // the frame on show is converted again at once
  d.Release();
}

TEST(SaveOptions, UnitSwitchesEnableAndCountOnlyWithTheirParents) {
  auto doc = Colourful(16, 16, 1);
  TFrmSaveOptions d;
  Check(d, false, false, false);
  d.Prepare("a.kqz", *doc);
  // open() shows the dialog before the enabled states are read.
  d.open();
  EXPECT_FALSE(d.UnitFallCheck->isEnabled());
  const TTriplePalette plain = d.Palette();
  // Is Unit without side colours changes nothing.
  d.IsUnitCheck->click();
  EXPECT_TRUE(d.UnitFallCheck->isEnabled());
  EXPECT_EQ(d.Palette(), plain);

  d.HasSideCols->click();
  d.UnitFallCheck->click();
  EXPECT_EQ(d.Palette(), BuildCompanionFile(*doc, 'Z', true, true, true).Palette);
  // Unchecking Is Unit disables Unit Fall without clearing it and drops both ranges.
  d.IsUnitCheck->click();
  EXPECT_FALSE(d.UnitFallCheck->isEnabled());
  EXPECT_TRUE(d.UnitFallCheck->isChecked());
  EXPECT_EQ(d.Palette(), BuildCompanionFile(*doc, 'Z', true, false, false).Palette);
  d.IsUnitCheck->click();
  EXPECT_EQ(d.Palette(), BuildCompanionFile(*doc, 'Z', true, true, true).Palette);
  // Button1 closes without accepting and stops the preview timer.
  d.Button1->click();
  EXPECT_FALSE(d.Accepted);
  EXPECT_FALSE(d.Timer->isActive());
  // The states last for the next use; showing clears Accepted.
  d.Prepare("b.kqz", *doc);
  d.open();
  EXPECT_TRUE(d.UnitFallCheck->isEnabled());
  d.Button2->click();
  EXPECT_TRUE(d.Accepted);
  d.Release();
}

TEST(SaveOptions, StretchesOnlyPast192PixelsAndOneFrameStaysOnFrame0) {
  struct Case {
    uint16_t w, h;
    bool stretched;
  };
  for (const Case c :
       {Case{192, 192, false}, Case{193, 10, true}, Case{10, 193, true}, Case{50, 20, false}}) {
    auto doc = kqtest::PlainSprite(c.w, c.h, 1);
    TFrmSaveOptions d;
    d.Prepare("a.kqz", *doc);
    EXPECT_EQ(d.PreviewImage->Stretch(), c.stretched) << c.w << "x" << c.h;
    const QRect r = d.PreviewImage->PictureRect();
    if (!c.stretched) {
      EXPECT_EQ(r.size(), QSize(c.w, c.h));
      // An unstretched picture is centred in 192 x 192. For 50 x 20 the top-left is (71, 86).
      EXPECT_EQ(r.topLeft(), QPoint((192 - c.w) / 2, (192 - c.h) / 2));
    } else {
      // When stretched, only one side needs to reach 192, which keeps the aspect free.
      EXPECT_TRUE(r.width() == 192 || r.height() == 192);
    }
    // With a single frame, a timer tick leaves the preview on frame 0.
    d.TimerTimer();
    EXPECT_EQ(d.PreviewFrame(), 0);
    d.Release();
  }
}
