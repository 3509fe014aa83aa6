/*
 * Canvas painting tests drive a real main window through the shared test support: Present loads a
 * built sprite, then each test reads back the editor's picture state, the widgets' visibility, and
 * grabbed images of the canvas or the preview. Repaint tests show the window first and reset the
 * canvas's recorded painted region before each change. That way the region read afterwards holds
 * only what one event repainted. Expected colours follow from 16-bit layer words: PlainSprite
 * white shows as 248,252,248, and 0xF800 shows as 248,0,0.
 */
#include "editor/gui/EdLayers.h"
#include "gui/GuiTestSupport.h"
#include "mainwindow/CanvasWidget.h"
#include "raster/Blend.h"
#include "raster/Checker.h"
#include "widgets/ImageView.h"

#include <QApplication>
#include <QFrame>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace kq;
using kqtest::LayerFill;
using kqtest::MakeSprite;
using kqtest::PlainSprite;
using kqtest::Present;
using kqtest::Window;

namespace {

// A shown window: paint events reach the canvas only when it is on screen.
void ShowWindow(Window &w) {
  w->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w.form.get()));
}

QRgb Rgb(uint32_t argb) {
  return static_cast<QRgb>(argb);
}

// Layer 1 transparent, so the canvas shows its background.
std::unique_ptr<TKQF> EmptySprite(uint16_t w, uint16_t h) {
  return MakeSprite(w, h, {1}, [](int, int) { return LayerFill{0, 0}; });
}

} // namespace

TEST(Canvas, APixelChangeRepaintsOnlyItsSquare) {
  Window w;
  ShowWindow(w);
  Present(*w, EmptySprite(16, 12));
  // Lets the first full paint happen before the reset, so the region measured next holds only what
  // the pixel change caused.
  QApplication::processEvents();
  w->EditingPanel->ResetPaintedRegion();
  w->Ed.SetImagePixel(0, 3, 5, 255, 0x0000FF); // red
  QApplication::processEvents();
  // At the default zoom of 4, sprite pixel (3,5) covers screen x 12..15 and y 20..23, which is
  // exactly the 4x4 square at 12,20; x 16 already belongs to pixel (4,5).
  EXPECT_EQ(w->EditingPanel->PaintedRegion(), QRegion(12, 20, 4, 4));
  const QImage shot = w->EditingPanel->grab().toImage();
  for (auto [x, y] : {std::pair{12, 20}, std::pair{15, 23}})
    EXPECT_EQ(shot.pixel(x, y), qRgb(255, 0, 0));
  EXPECT_NE(shot.pixel(16, 20), qRgb(255, 0, 0));

  // The same at zoom 8; a change on a hidden picture paints nothing.
  w->SetZoom(8);
  QApplication::processEvents();
  w->EditingPanel->ResetPaintedRegion();
  w->Ed.SetImagePixel(0, 15, 11, 255, 0x00FF00);
  QApplication::processEvents();
  // At zoom 8, pixel (15,11), the sprite's bottom-right corner, starts at 15*8=120 and 11*8=88.
  EXPECT_EQ(w->EditingPanel->PaintedRegion(), QRegion(120, 88, 8, 8));
  w->EditingPanel->ResetPaintedRegion();
  w->Ed.SetImagePixel(TEditorStuff::ZBufferPicture, 1, 1, 255, 0x00FF00);
  QApplication::processEvents();
  EXPECT_TRUE(w->EditingPanel->PaintedRegion().isEmpty());
}

TEST(Canvas, CheckerSquaresAreEightScreenPixelsAtZoomOneAndOneSpritePixelAbove) {
  Window w;
  Present(*w, EmptySprite(20, 12));
  w->SetZoom(1);
  QImage shot = w->EditingPanel->grab().toImage();
  ASSERT_EQ(shot.size(), QSize(20, 12));
  // At zoom 1 the checker counts screen pixels: x=9, y=2 gives squares 1 and 0, unequal parities,
  // so CheckerLight.
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 20; ++x)
      ASSERT_EQ(shot.pixel(x, y), Rgb(((x / 8) % 2 == (y / 8) % 2) ? CheckerDark : CheckerLight))
          << x << "," << y;
  w->SetZoom(4);
  shot = w->EditingPanel->grab().toImage();
  ASSERT_EQ(shot.size(), QSize(80, 48));
  // At zoom 4 each square is one sprite pixel: x=5, y=2 gives 5/4=1 and 2/4=0, again CheckerLight.
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 80; ++x)
      ASSERT_EQ(shot.pixel(x, y), Rgb(((x / 4) % 2 == (y / 4) % 2) ? CheckerDark : CheckerLight))
          << x << "," << y;
}

TEST(Canvas, LayersAreBlendedInStackingOrder) {
  // Layer 1 opaque red, layer 2 half-transparent blue, layer 3 transparent.
  auto doc = MakeSprite(4, 4, {3}, [](int, int l) {
    return l == 1 ? LayerFill{0xF800, 255} : l == 2 ? LayerFill{0x001F, 128} : LayerFill{0x07E0, 0};
  });
  Window w;
  Present(*w, std::move(doc));
  // 0xF800 and 0x001F are full red and full blue in 5-6-5 and widen to 248; layer 3 has alpha 0,
  // so the expected value is the blend of layers 1 and 2 alone.
  const uint32_t red = MakeARGB(255, 248, 0, 0);
  const uint32_t blended = BlendOver(red, MakeARGB(128, 0, 0, 248));
  QImage shot = w->EditingPanel->grab().toImage();
  EXPECT_EQ(shot.pixel(0, 0), Rgb(blended));
  // (15,15) is the last screen pixel at zoom 4, that is sprite pixel (3,3), so the blend must
  // cover the whole sprite.
  EXPECT_EQ(shot.pixel(15, 15), Rgb(blended));
  // Hiding layer 2 shows layer 1 alone.
  QTest::mouseClick(w->LayerList->Row(1).Button, Qt::LeftButton);
  shot = w->EditingPanel->grab().toImage();
  EXPECT_EQ(shot.pixel(5, 5), Rgb(red));
}

TEST(Canvas, SideColourAndZBufferViewsReplaceTheLayers) {
  auto doc = MakeSprite(4, 3, {2, 1}, [](int, int l) {
    return LayerFill{static_cast<uint16_t>(l == 1 ? 0xFFFF : 0), 255};
  });
  TKQFFrame &frame = doc->GetFrame(0);
  // Both planes hold width*height = 12 bytes indexed x + y*4: index 5 is pixel (1,1) and index 10
  // is pixel (2,2).
  frame.SideCols.assign(12, 0);
  frame.SideCols[1 + 1 * 4] = 255;
  frame.ZBuffer.assign(12, 0);
  frame.ZBuffer[2 + 2 * 4] = 200;
  Window w;
  Present(*w, std::move(doc));

  QTest::mouseClick(w->EditTypeSideCols, Qt::LeftButton);
  EXPECT_EQ(w->Ed.EditType, 1);
  EXPECT_TRUE(w->SideColsButton->isChecked());
  EXPECT_FALSE(w->ZBufferButton->isChecked());
  for (int i = 0; i < 2; ++i)
    EXPECT_FALSE(w->Ed.Pictures[static_cast<size_t>(i)].Visible);
  EXPECT_TRUE(w->Ed.Pictures[TEditorStuff::SideColsPicture].Visible);
  EXPECT_FALSE(w->Ed.Pictures[TEditorStuff::ZBufferPicture].Visible);
  EXPECT_TRUE(w->ColorPanel->isHidden());
  EXPECT_TRUE(w->LayerPanel->isHidden());
  EXPECT_TRUE(w->ColorPanelZBuff->isHidden());
  EXPECT_FALSE(w->DropperButton->isEnabled());
  EXPECT_EQ(w->SwatchColour(1), 0x008000u);
  // The composite is layer 2, which is black: marked pixels green 100, others grey 0.
  const uint32_t marked = MakeARGB(255, 0, 100, 0);
  QImage shot = w->EditingPanel->grab().toImage();
  // Screen (4,4) is the top-left of sprite pixel (1,1) at zoom 4, while the preview is read at 1:1
  // and takes (1,1) directly.
  EXPECT_EQ(shot.pixel(1 * 4, 1 * 4), Rgb(marked));
  EXPECT_EQ(shot.pixel(0, 0), Rgb(MakeARGB(255, 0, 0, 0)));
  EXPECT_EQ(w->PreviewImage->Picture().pixel(1, 1), Rgb(marked));

  QTest::mouseClick(w->EditTypeZBuffer, Qt::LeftButton);
  EXPECT_EQ(w->Ed.EditType, 2);
  EXPECT_TRUE(w->ZBufferButton->isChecked());
  EXPECT_FALSE(w->SideColsButton->isChecked());
  EXPECT_TRUE(w->Ed.Pictures[TEditorStuff::ZBufferPicture].Visible);
  EXPECT_FALSE(w->Ed.Pictures[TEditorStuff::SideColsPicture].Visible);
  EXPECT_FALSE(w->ColorPanelZBuff->isHidden());
  EXPECT_TRUE(w->DropperButton->isEnabled());
  shot = w->EditingPanel->grab().toImage();
  // (11,11) is the last screen pixel of sprite pixel (2,2); its depth value 200 shows as an equal
  // grey on the canvas and in the preview.
  EXPECT_EQ(shot.pixel(2 * 4 + 3, 2 * 4 + 3), qRgb(200, 200, 200));
  EXPECT_EQ(w->PreviewImage->Picture().pixel(2, 2), qRgb(200, 200, 200));
  EXPECT_EQ(w->PreviewImage->Picture().pixel(0, 0), qRgb(0, 0, 0));

  // A frame switch shows the layer pictures again, under the view.
  w->NextFrameButtonClick();
  EXPECT_TRUE(w->Ed.Pictures[0].Visible);
  EXPECT_TRUE(w->Ed.Pictures[TEditorStuff::ZBufferPicture].Visible);

  QTest::mouseClick(w->RGBEditType, Qt::LeftButton);
  // Returning to RGB editing brings back both panels, and swatch 1 goes from the side-colour
  // 0x008000 back to white.
  EXPECT_TRUE(w->Ed.Pictures[0].Visible);
  EXPECT_FALSE(w->Ed.Pictures[TEditorStuff::ZBufferPicture].Visible);
  EXPECT_FALSE(w->ColorPanel->isHidden());
  EXPECT_FALSE(w->LayerPanel->isHidden());
  EXPECT_EQ(w->SwatchColour(1), 0xFFFFFFu);
  EXPECT_EQ(w->SwatchColour(0), 0u);
}

TEST(Canvas, SelectionOverlayIsDrawnOnTopAtEitherResolution) {
  Window w;
  Present(*w, PlainSprite(4, 4, 1)); // opaque white
  for (int scale : {1, 2}) {
    // Scale 1 pairs a 4x4 overlay with zoom 1, and scale 2 pairs an 8x8 overlay with zoom 4, so
    // each overlay pixel spans z/scale screen pixels.
    w->SetZoom(scale == 1 ? 1 : 4);
    Image overlay(4 * scale, 4 * scale, 0);
    overlay.setPixel(scale, 0, MakeARGB(255, 255, 255, 0));
    w->Ed.SetPicture(TEditorStuff::SelectionPicture, overlay);
    w->Ed.SetPictureVisible(TEditorStuff::SelectionPicture, true);
    const QImage shot = w->EditingPanel->grab().toImage();
    const int z = w->Ed.Zoom;
    const int side = z / scale; // screen pixels per overlay pixel
    // For scale 1, overlay pixel (1,0) is screen x 1 and x 2 is the white sprite. For scale 2,
    // side is 2, overlay pixel (2,0) covers x 4..5, and x 6 is white.
    EXPECT_EQ(shot.pixel(scale * side, 0), qRgb(255, 255, 0)) << "scale " << scale;
    EXPECT_EQ(shot.pixel(scale * side + side - 1, 0), qRgb(255, 255, 0)) << "scale " << scale;
    EXPECT_EQ(shot.pixel((scale + 1) * side, 0), qRgb(248, 252, 248)) << "scale " << scale;
    // Hidden again before the next pass, so the first overlay does not remain in the second grab.
    w->Ed.SetPictureVisible(TEditorStuff::SelectionPicture, false);
  }
}

TEST(Canvas, PreviewShowsSmallSpritesUnscaledAndFitsLargeOnes) {
  struct Case {
    uint16_t w, h;
    bool stretch;
    QRect rect;
  };
  // The rects match a 128x128 preview: 64x64 is centred at 32, and 128x20 is centred vertically at
  // (128-20)/2 = 54 yet still counts as stretched, while 127x127 does not.
  for (const Case &c :
       {Case{64, 64, false, QRect(32, 32, 64, 64)}, Case{200, 100, true, QRect(0, 32, 128, 64)},
        Case{100, 200, true, QRect(32, 0, 64, 128)}, Case{128, 20, true, QRect(0, 54, 128, 20)},
        Case{127, 127, false, QRect(0, 0, 127, 127)}}) {
    Window w;
    Present(*w, PlainSprite(c.w, c.h, 1));
    EXPECT_EQ(w->PreviewImage->Stretch(), c.stretch) << c.w << "x" << c.h;
    EXPECT_EQ(w->PreviewImage->PictureRect(), c.rect) << c.w << "x" << c.h;
  }
}

TEST(Canvas, OnlyTheVisiblePartOfALargeCanvasIsPainted) {
  Window w;
  ShowWindow(w);
  Present(*w, PlainSprite(512, 512, 1));
  for (int zoom : {8, 32}) {
    w->SetZoom(zoom);
    QApplication::processEvents();
    // Scrolled into the middle of the sprite.
    QScrollBar *h = w->ScrollBox->horizontalScrollBar();
    QScrollBar *v = w->ScrollBox->verticalScrollBar();
    // Half the maximum scrolls to the middle of a panel 512*8 = 4096 or 512*32 = 16384 pixels
    // wide, so the viewport shows only a small part of it.
    h->setValue(h->maximum() / 2);
    v->setValue(v->maximum() / 2);
    QApplication::processEvents();
    w->EditingPanel->ResetPaintedRegion();
    // Requests a repaint of the whole panel, so the check below measures how far the paint itself
    // restricts itself to the viewport.
    w->EditingPanel->update();
    QApplication::processEvents();
    // Mapping the viewport's origin into panel coordinates gives the visible rectangle in the same
    // coordinates as PaintedRegion.
    const QRect visible(w->EditingPanel->mapFrom(w->ScrollBox->viewport(), QPoint(0, 0)),
                        w->ScrollBox->viewport()->size());
    ASSERT_FALSE(w->EditingPanel->PaintedRegion().isEmpty());
    EXPECT_TRUE(visible.contains(w->EditingPanel->PaintedRegion().boundingRect()))
        << "zoom " << zoom << ": " << w->EditingPanel->PaintedRegion().boundingRect().width();
    // What is painted there is the sprite, each pixel a zoom x zoom square.
    const QImage shot = w->ScrollBox->viewport()->grab().toImage();
    EXPECT_EQ(shot.pixel(shot.width() / 2, shot.height() / 2), qRgb(248, 252, 248)) << "zoom " << zoom;
  }
}
