// The selection tool, the overlay and the Edit commands through the window, with the
// clipboard of this process (offscreen).
#include "document/PngIO.h"
#include "editor/core/DrawingTools.h"
#include "gui/GuiTestSupport.h"
#include "mainwindow/CanvasWidget.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <span>

using namespace kq;
using kqtest::LayerFill;
using kqtest::MakeSprite;
using kqtest::Present;
using kqtest::Window;

namespace {

// Frame f, layer 1: colour word per pixel from its position and the frame, alpha 255
// except a transparent column 2 whose colours are still distinct.
std::unique_ptr<TKQF> PatternSprite(uint16_t w, uint16_t h, int frames) {
  // One entry of 1 per frame is passed to MakeSprite, and the lambda's LayerFill{0, 255} is its
  // starting fill; the loop below overwrites every pixel of layer 1, so the tests rely only on the
  // pattern written there.
  auto doc = MakeSprite(w, h, std::vector<int>(static_cast<size_t>(frames), 1), [](int, int) {
    return LayerFill{0, 255};
  });
  for (int f = 0; f < frames; ++f) {
    TKQFLayer &layer = doc->GetFrame(f).Layers[1];
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // Row-major index: pixel (x, y) sits at y * w + x, so (3, 2) on a 64-wide frame is 131.
        const size_t i = static_cast<size_t>(y) * w + static_cast<size_t>(x);
        // Mixing x, y and the frame number gives neighbouring pixels and frames different colours,
        // and the mask keeps the word in 16 bits; for example, (1, 0) on frame 0 is 977.
        layer.Pixels[i] = static_cast<uint16_t>((x * 977 + y * 131 + f * 7919) & 0xFFFF);
        // Frame 0 gets alpha 255 and frame 1 gets 254, so a paste test can tell which frame a
        // pixel came from by its alpha too. Column 2 keeps its colour words at alpha 0, so Copy is
        // checked to carry colours even under full transparency.
        layer.Alpha[i] = x == 2 ? 0 : static_cast<uint8_t>(255 - f);
      }
  }
  return doc;
}

// Without any mime data this returns an empty array, so a missing PNG reaches Decode as zero bytes
// instead of a null dereference.
QByteArray ClipboardPng() {
  const QMimeData *data = QApplication::clipboard()->mimeData();
  return data != nullptr ? data->data(QStringLiteral("image/png")) : QByteArray();
}

// The span views the QByteArray's own bytes, so the array must stay alive for the duration of the
// call; "clipboard" is passed to the loader as the source name.
Image Decode(const QByteArray &png) {
  return LoadPngFromMemory(
      std::span(reinterpret_cast<const uint8_t *>(png.constData()), static_cast<size_t>(png.size())),
      "clipboard");
}

// Works in widget coordinates, so pixel corners are multiplied by the current zoom: at zoom 4,
// pixel (10, 10) becomes (40, 40). It presses at the first corner and moves to the second without
// a release, and the selection already counts at that point.
void SelectWithTool(TFrmMain &form, int x1, int y1, int x2, int y2) {
  form.PencilButtonClick(SelectionTool);
  const int z = form.Ed.Zoom;
  form.LayerMouseDown(Qt::LeftButton, Qt::LeftButton, x1 * z, y1 * z);
  form.LayerMouseMove(Qt::LeftButton, x2 * z, y2 * z);
}

} // namespace

TEST(Clipboard, TheSelectionToolWorksAtOnceClampsAndNormalises) {
  Window w;
  Present(*w, PatternSprite(64, 48, 1)); // drawing is still locked: selecting is not
  w->PencilButtonClick(SelectionTool);
  // A press alone at (20, 20) and zoom 4 gives a 1 x 1 rectangle at pixel 5; the overlay stays
  // hidden and Copy, Cut and Delete stay disabled, so a single pixel is not treated as a selection
  // to act on.
  w->LayerMouseDown(Qt::LeftButton, Qt::LeftButton, 4 * 5, 4 * 5);
  EXPECT_EQ(w->Ed.SelectionRect, (TRect{5, 5, 1, 1}));
  EXPECT_FALSE(w->Ed.Pictures[TEditorStuff::SelectionPicture].Visible);
  for (QAction *a : {w->Copy1, w->Cut1, w->Delete1})
    EXPECT_FALSE(a->isEnabled());

  // Dragging from (10, 10) back to (3, 4) must give the same rectangle as a drag from (3, 4) to
  // (10, 10): the corners are sorted into edges.
  SelectWithTool(*w, 10, 10, 3, 4);
  EXPECT_EQ(w->Ed.SelectionRect, TRect::FromEdges(3, 4, 10, 10));
  for (QAction *a : {w->Copy1, w->Cut1, w->Delete1})
    EXPECT_TRUE(a->isEnabled());
  const TCanvasPicture &overlay = w->Ed.Pictures[TEditorStuff::SelectionPicture];
  EXPECT_TRUE(overlay.Visible);
  EXPECT_EQ(overlay.Picture.width(), 128); // twice the frame at zoom 4
  // Dragged beyond the canvas: up to the last column and row.
  w->LayerMouseMove(Qt::RightButton, 4 * 200, -40);
  EXPECT_EQ(w->Ed.SelectionRect, TRect::FromEdges(10, 0, 63, 10));
  // The overlay is rebuilt for the new zoom: 128 wide at zoom 4 and 64 at zoom 1.
  w->SetZoom(1);
  EXPECT_EQ(overlay.Picture.width(), 64);
  // The selection outlives frame, layer and mode changes; Select None ends it.
  w->RGBEditTypeClick(2);
  EXPECT_EQ(w->Ed.SelectionRect, TRect::FromEdges(10, 0, 63, 10));
  // Select None empties the rectangle, hides the overlay and disables Copy in one step.
  w->SelectNone1->trigger();
  EXPECT_TRUE(w->Ed.SelectionRect.Empty());
  EXPECT_FALSE(overlay.Visible);
  EXPECT_FALSE(w->Copy1->isEnabled());
}

TEST(Clipboard, CopyOfSelectAllGivesThePixelsAsPngAndAsQtImage) {
  Window w;
  Present(*w, PatternSprite(64, 48, 1));
  // Select All covers the whole 64 x 48 frame, from 0 to 63 and from 0 to 47.
  w->SelectAll1->trigger();
  EXPECT_EQ(w->Ed.SelectionRect, TRect::FromEdges(0, 0, 63, 47));
  w->Copy1->trigger();
  const Image copied = Decode(ClipboardPng());
  ASSERT_EQ(copied.width(), 64);
  ASSERT_EQ(copied.height(), 48);
  const TKQFLayer &layer = w->Ed.Frame->Layers[1];
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) {
      const size_t i = static_cast<size_t>(y) * 64 + static_cast<size_t>(x);
      const uint16_t c = layer.Pixels[i];
      // Transparent pixels keep the layer's colours.
      ASSERT_EQ(copied.pixel(x, y), MakeARGB(layer.Alpha[i], Red16(c), Green16(c), Blue16(c)))
          << x << "," << y;
    }
  // Besides the PNG bytes, the clipboard also carries Qt's own image data of the same size and
  // pixels.
  const QImage image = qvariant_cast<QImage>(QApplication::clipboard()->mimeData()->imageData());
  EXPECT_EQ(image.size(), QSize(64, 48));
  EXPECT_EQ(image.pixel(5, 7), copied.pixel(5, 7));
}

TEST(Clipboard, DeleteAndCutClearTheLayersAlphaAsAnUndoableStep) {
  Window w;
  Present(*w, PatternSprite(20, 10, 1));
  const TKQFLayer before = w->Ed.Frame->Layers[1];
  // Selects columns 4 to 9 and rows 2 to 6, a rectangle 6 pixels wide and 5 tall.
  SelectWithTool(*w, 4, 2, 9, 6);
  w->Delete1->trigger();
  const TKQFLayer &layer = w->Ed.Frame->Layers[1];
  // Delete clears only the alpha plane: the colour words stay, the corners (4, 2) and (9, 6)
  // become transparent, and (10, 6) just outside keeps 255.
  EXPECT_EQ(layer.Pixels, before.Pixels);
  EXPECT_EQ(layer.Alpha[2 * 20 + 4], 0);
  EXPECT_EQ(layer.Alpha[6 * 20 + 9], 0);
  EXPECT_EQ(layer.Alpha[6 * 20 + 10], 255);
  EXPECT_TRUE(w->Ed.Modified);
  w->Undo1->trigger();
  EXPECT_EQ(layer.Alpha, before.Alpha);

  // Cut is Copy and Delete; closing afterwards asks to save.
  w->Ed.Modified = false;
  w->Cut1->trigger();
  // The step name carries the size of the cut, 6 by 5, taken from the selection above.
  EXPECT_EQ(w->Ed.History.Step(0).Name(), "Cut 6\xC3\x97"
                                          "5");
  EXPECT_EQ(Decode(ClipboardPng()).width(), 6);
  EXPECT_EQ(layer.Alpha[3 * 20 + 5], 0);
  bool canClose = true;
  // With unsaved changes, FormCloseQuery sets canClose to false and asks, and the test window
  // records the question's text.
  w->FormCloseQuery(canClose);
  EXPECT_FALSE(canClose);
  ASSERT_FALSE(w.prompts->texts.empty());
  EXPECT_TRUE(w.prompts->texts.back().startsWith(QStringLiteral("Do you want to save")));
}

TEST(Clipboard, PasteOnAnotherFrameReproducesTheCopiedPixelsAsOneStep) {
  Window w;
  Present(*w, PatternSprite(30, 20, 2));
  // Calls the draw-lock timer's handler directly instead of waiting for the timer.
  w->DrawLockTimerTimer();
  // Selects a rectangle 12 pixels wide (columns 1 to 12) and 7 tall (rows 3 to 9) on frame 0.
  SelectWithTool(*w, 1, 3, 12, 9);
  w->Copy1->trigger();
  // Both layers are copied by value, so they keep the state before the paste while `layer` below
  // follows the live frame.
  const TKQFLayer frame1 = w->Ed.Frame->Layers[1];
  w->NextFrameButtonClick();
  const TKQFLayer frame2 = w->Ed.Frame->Layers[1];
  ASSERT_TRUE(w->Paste1->isEnabled());
  w->Paste1->trigger();
  const TKQFLayer &layer = w->Ed.Frame->Layers[1];
  // Inside the rectangle, every pixel must come from frame 0, with alpha 255. Everywhere else,
  // frame 1 must be unchanged, with alpha 254, so a paste one pixel off would fail here.
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 30; ++x) {
      const size_t i = static_cast<size_t>(y) * 30 + static_cast<size_t>(x);
      const bool inside = x >= 1 && x <= 12 && y >= 3 && y <= 9;
      const TKQFLayer &expected = inside ? frame1 : frame2;
      ASSERT_EQ(layer.Pixels[i], expected.Pixels[i]) << x << "," << y;
      ASSERT_EQ(layer.Alpha[i], expected.Alpha[i]) << x << "," << y;
    }
  EXPECT_EQ(w->Ed.SelectionRect, TRect::FromEdges(1, 3, 12, 9));
  EXPECT_TRUE(w->Ed.Modified);
  // Paste is committed as a single history step at once, so one Undo removes it and leaves Undo
  // disabled.
  ASSERT_EQ(w->Ed.History.Count(), 1u); // committed at once
  EXPECT_EQ(w->Ed.History.Step(0).Name(), "Paste 12\xC3\x97"
                                          "7");
  w->Undo1->trigger();
  EXPECT_EQ(layer.Pixels, frame2.Pixels);
  EXPECT_EQ(layer.Alpha, frame2.Alpha);
  EXPECT_FALSE(w->Undo1->isEnabled());

  // At the frame's edge only what fits is written.
  SelectWithTool(*w, 25, 15, 29, 19);
  w->Paste1->trigger();
  EXPECT_EQ(w->Ed.SelectionRect, TRect::FromEdges(25, 15, 29, 19));
  EXPECT_EQ(layer.Pixels[19 * 30 + 29], frame1.Pixels[(3 + 4) * 30 + 1 + 4]);
}

TEST(Clipboard, PasteIsOfferedWithAPictureOnTheClipboardAndSaysWhyItPastesNothingOutsideRgb) {
  Window w;
  // Plain text is not a picture, so Paste stays off with no sprite and with one.
  QApplication::clipboard()->setText(QStringLiteral("no picture"));
  EXPECT_FALSE(w->Paste1->isEnabled());
  Present(*w, PatternSprite(16, 16, 1));
  EXPECT_FALSE(w->Paste1->isEnabled());
  // A 3 x 2 image with a single colour of alpha 40, placed through QClipboard::setImage as another
  // program would.
  QImage image(3, 2, QImage::Format_ARGB32);
  image.fill(qRgba(10, 20, 30, 40));
  QApplication::clipboard()->setImage(image);
  EXPECT_TRUE(w->Paste1->isEnabled());
  // Side Colours and ZBuffer: the key reaches Paste, which says why nothing is pasted.
  for (const int type : {1, 2}) {
    w->RGBEditTypeClick(type);
    EXPECT_TRUE(w->Paste1->isEnabled());
    // The message is cleared first, so the check below sees only the one left by this Paste.
    w->statusBar()->clearMessage();
    w->Paste1->trigger();
    EXPECT_TRUE(w->statusBar()->currentMessage().startsWith(QStringLiteral("Nothing was pasted")))
        << w->statusBar()->currentMessage().toStdString();
    EXPECT_FALSE(w->Ed.Modified);
  }
  w->RGBEditTypeClick(0);
  EXPECT_TRUE(w->Paste1->isEnabled());
  // A picture from another program: Qt's image data, at (0, 0) without a selection.
  w->Paste1->trigger();
  EXPECT_EQ(w->Ed.Frame->Layers[1].Pixels[1], RGBToColor16(10, 20, 30));
  EXPECT_EQ(w->Ed.Frame->Layers[1].Alpha[16 + 2], 40);
  EXPECT_EQ(w->Ed.Frame->Layers[1].Alpha[2 * 16], 255);
  EXPECT_TRUE(w.prompts->texts.empty());
  EXPECT_EQ(w->Paste1->shortcut(), QKeySequence(QStringLiteral("Ctrl+V")));
}

TEST(Clipboard, APictureThatCannotBePastedIsRefusedWithAMessage) {
  Window w;
  Present(*w, PatternSprite(16, 16, 1));
  const TKQFLayer before = w->Ed.Frame->Layers[1];
  auto unreadable = std::make_unique<QMimeData>();
  // The data starts like a PNG but is cut short, so it is offered for Paste and must fail when
  // decoded.
  unreadable->setData(QStringLiteral("image/png"), QByteArray("\x89PNG\r\n\x1a\n broken", 16));
  // release() hands the QMimeData to the clipboard, which takes ownership of it.
  QApplication::clipboard()->setMimeData(unreadable.release());
  // 70000 columns is more than the 65535-pixel width limit given in the expected message.
  QImage wide(70000, 1, QImage::Format_ARGB32);
  wide.fill(0);
  // Attempt 0 pastes the broken PNG and attempt 1 the wide image. Each must add exactly one prompt
  // and leave the layer and the Modified flag untouched.
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (attempt == 1)
      QApplication::clipboard()->setImage(wide);
    ASSERT_TRUE(w->Paste1->isEnabled());
    w->Paste1->trigger();
    ASSERT_EQ(w.prompts->texts.size(), static_cast<size_t>(attempt + 1));
    EXPECT_FALSE(w.prompts->texts.back().isEmpty());
    EXPECT_EQ(w->Ed.Frame->Layers[1].Pixels, before.Pixels);
    EXPECT_EQ(w->Ed.Frame->Layers[1].Alpha, before.Alpha);
    EXPECT_FALSE(w->Ed.Modified);
  }
  EXPECT_EQ(w.prompts->texts[0],
            QStringLiteral("The clipboard picture cannot be read: it is not a complete PNG image."));
  EXPECT_EQ(w.prompts->texts[1], QStringLiteral("The clipboard picture of 70000 x 1 pixels is too large to "
                                                "paste: a picture may be at most 65535 pixels wide."));
  // A PNG header announcing 20000 x 20000: refused for its pixel count before decoding.
  QByteArray huge("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x4e\x20\0\0\x4e\x20\x08\x06\0\0\0", 29);
  // The explicit length 29 keeps the zero bytes inside the header; the limit check is 20000 x
  // 20000 = 400000000 against at most 268435456 pixels.
  auto announced = std::make_unique<QMimeData>();
  announced->setData(QStringLiteral("image/png"), huge);
  QApplication::clipboard()->setMimeData(announced.release());
  w->Paste1->trigger();
  EXPECT_EQ(w.prompts->texts.back(),
            QStringLiteral("The clipboard picture of 20000 x 20000 pixels is too large to paste: it has "
                           "400000000 pixels, and a picture may have at most 268435456."));
}

TEST(Clipboard, AClickSetsWherePasteGoesAndTheUsualKeysDeleteOrDropTheSelection) {
  Window w;
  Present(*w, PatternSprite(30, 20, 1));
  w->DrawLockTimerTimer();
  // The window must be shown and active, or the QTest key events below would not reach its
  // shortcuts.
  w->show();
  w->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w.form.get()));
  const TKQFLayer &layer = w->Ed.Frame->Layers[1];
  const TKQFLayer source = layer;
  const auto at = [](int x, int y) { return static_cast<size_t>(y) * 30 + static_cast<size_t>(x); };
  // Copies a 3 x 2 block (columns 3 to 5, rows 3 and 4) for the pastes below.
  SelectWithTool(*w, 3, 3, 5, 4);
  w->Copy1->trigger();

  // A single click selects nothing to copy, but Paste goes to that pixel.
  SelectWithTool(*w, 20, 10, 20, 10);
  EXPECT_FALSE(w->Copy1->isEnabled());
  w->Paste1->trigger();
  EXPECT_EQ(w->Ed.SelectionRect, TRect::FromEdges(20, 10, 22, 11));
  for (int dy = 0; dy < 2; ++dy)
    for (int dx = 0; dx < 3; ++dx)
      EXPECT_EQ(layer.Pixels[at(20 + dx, 10 + dy)], source.Pixels[at(3 + dx, 3 + dy)]) << dx << "," << dy;
  EXPECT_TRUE(w->statusBar()->currentMessage().isEmpty());
  // Near the edge: what was cut off is said.
  SelectWithTool(*w, 28, 19, 28, 19);
  w->Paste1->trigger();
  EXPECT_EQ(w->statusBar()->currentMessage(),
            QStringLiteral("Pasted 2 x 1 of the 3 x 2 picture: the rest lies outside the frame."));

  // Delete and Backspace delete the selection (Ctrl+Del still does); Escape drops it.
  const std::pair<QKeySequence, int> keys[] = {{QKeySequence(Qt::Key_Delete), 5},
                                               {QKeySequence(Qt::Key_Backspace), 10},
                                               {QKeySequence(Qt::CTRL | Qt::Key_Delete), 15}};
  for (const auto &[key, x] : keys) {
    // The selection covers x to x + 2; (x + 1, 6) lies inside it and must turn transparent, and (x
    // + 3, 6) lies just outside and must keep 255.
    SelectWithTool(*w, x, 5, x + 2, 8);
    ASSERT_EQ(layer.Alpha[at(x + 1, 6)], 255);
    QTest::keySequence(w.form.get(), key);
    EXPECT_EQ(layer.Alpha[at(x + 1, 6)], 0) << key.toString().toStdString();
    EXPECT_EQ(layer.Alpha[at(x + 3, 6)], 255) << key.toString().toStdString();
  }
  // Deleting keeps the selection; only Escape drops it and disables Copy.
  EXPECT_TRUE(w->Ed.HasSelection());
  QTest::keyClick(w.form.get(), Qt::Key_Escape);
  EXPECT_TRUE(w->Ed.SelectionRect.Empty());
  EXPECT_FALSE(w->Copy1->isEnabled());
}
