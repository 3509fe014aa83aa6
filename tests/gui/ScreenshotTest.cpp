// A demo sprite in the window: eight frames of a small tank with a turning turret on
// three layers, over a level background. The test checks what the canvas shows; with
// KQ_SCREENSHOT_DIR set it also saves pictures of the empty and the filled window
// (run under xvfb-run with QT_QPA_PLATFORM=xcb for the real look).
#include "colour/ViewColours.h"
#include "editor/gui/EdLayers.h"
#include "gui/GuiTestSupport.h"
#include "mainwindow/CanvasWidget.h"
#include "support/TestSupport.h"
#include "widgets/ImageView.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace kq;
using kqtest::Present;
using kqtest::Window;

namespace {

uint32_t Hash(int x, int y, int salt) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
               static_cast<uint32_t>(salt) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return h ^ (h >> 16);
}

// Grass with a few worn patches, repeating seamlessly every 64 pixels.
QImage GrassTile() {
  QImage tile(64, 64, QImage::Format_RGB32);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      const int n = static_cast<int>(Hash(x, y, 1) % 24);
      const double patch = std::sin(x * std::numbers::pi / 32) * std::cos(y * std::numbers::pi / 16);
      if (patch > 0.75)
        tile.setPixel(x, y, qRgb(120 + n, 100 + n, 60 + n / 2));
      else
        tile.setPixel(x, y, qRgb(52 + n, 96 + n + (Hash(x, y, 2) % 3 == 0 ? 18 : 0), 38 + n / 2));
    }
  return tile;
}

void Put(TKQFLayer &layer, int w, int x, int y, int r, int g, int b, uint8_t alpha = 255) {
  if (x < 0 || y < 0 || x >= w || y >= w)
    return;
  const size_t i = static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x);
  layer.Pixels[i] =
      RGBToColor16(static_cast<uint8_t>(std::clamp(r, 0, 255)), static_cast<uint8_t>(std::clamp(g, 0, 255)),
                   static_cast<uint8_t>(std::clamp(b, 0, 255)));
  layer.Alpha[i] = alpha;
}

std::unique_ptr<TKQF> TankSprite() {
  constexpr int S = 128;
  constexpr int C = S / 2;
  auto doc = std::make_unique<TKQF>(S, S);
  doc->AddFrames(8);
  for (int f = 0; f < 8; ++f) {
    TKQFFrame &frame = doc->GetFrame(f);
    doc->AddLayers(frame, 2);
    for (int l = 1; l <= 3; ++l)
      doc->EnsureLayerPlanes(frame.Layers[static_cast<size_t>(l)]);
    frame.SideCols.assign(S * S, 0);
    TKQFLayer &hull = frame.Layers[1];
    TKQFLayer &turret = frame.Layers[2];
    TKQFLayer &glow = frame.Layers[3];
    // Hull with tracks, lit from the top left.
    for (int y = C - 26; y < C + 30; ++y)
      for (int x = C - 24; x < C + 24; ++x) {
        const bool track = x < C - 16 || x >= C + 16;
        const int shade = 30 - (x - C + 24 + y - C + 26) / 5;
        if (track) {
          const bool tread = ((y + f * 2) % 6) < 2;
          Put(hull, S, x, y, 60 + shade / 2 - (tread ? 18 : 0), 58 + shade / 2 - (tread ? 18 : 0),
              52 + shade / 2);
        } else {
          Put(hull, S, x, y, 112 + shade, 118 + shade, 70 + shade);
          if (y >= C + 18 && y < C + 24) // the owner's stripe
            frame.SideCols[static_cast<size_t>(y) * S + static_cast<size_t>(x)] = 255;
        }
      }
    // Turret and barrel, turning with the frames.
    const double angle = f * std::numbers::pi / 4 - std::numbers::pi / 2;
    for (int y = 0; y < S; ++y)
      for (int x = 0; x < S; ++x) {
        const double dx = x - C + 0.5;
        const double dy = y - C - 2 + 0.5;
        const double along = dx * std::cos(angle) + dy * std::sin(angle);
        const double across = -dx * std::sin(angle) + dy * std::cos(angle);
        const double d = std::hypot(dx, dy);
        if (d < 12) {
          const int light = static_cast<int>(40 - (dx + dy) * 2);
          Put(turret, S, x, y, 96 + light, 104 + light, 60 + light);
        } else if (along > 0 && along < 34 && std::abs(across) < 2.2) {
          Put(turret, S, x, y, 70, 74, 48);
        }
        // Headlight glow, half transparent.
        const double gx = x - C;
        const double gy = y - (C - 28);
        const double g = std::hypot(gx * 1.6, gy);
        if (g < 9)
          Put(glow, S, x, y, 255, 236, 140, static_cast<uint8_t>(150 - g * 14));
      }
    frame.Dirty = true;
  }
  doc->FileName = "tank.kqf";
  return doc;
}

void Save(QWidget &widget, const QString &name) {
  const QString dir = qEnvironmentVariable("KQ_SCREENSHOT_DIR");
  if (!dir.isEmpty())
    widget.grab().save(QDir(dir).filePath(name));
}

} // namespace

TEST(Screenshot, TankOnGrassAtZoomFour) {
  kqtest::TempDir backgrounds;
  ASSERT_TRUE(GrassTile().save(QString::fromStdString((backgrounds / "Grass.png").string())));

  Window w;
  w->ScanBackgrounds({backgrounds.path()});
  w->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w.form.get()));
  QTest::qWait(50);
  Save(*w.form, QStringLiteral("empty-window.png"));

  Present(*w, TankSprite());
  QTest::mouseClick(w->FakeLevelBackgroundButton, Qt::LeftButton);
  w->NextFrameButtonClick();
  w->NextFrameButtonClick();
  w->LayerList->SelectLayer(1);
  w->StatusPanels[0]->setText(QStringLiteral("64,66"));
  QTest::qWait(50);
  EXPECT_EQ(w->FrameLabel->text(), QStringLiteral("3/8"));
  EXPECT_EQ(w->Ed.Zoom, 4);
  // The level background shows where the sprite is transparent.
  const QImage canvas = w->EditingPanel->grab().toImage();
  EXPECT_EQ(canvas.pixel(0, 0), GrassTile().pixel(0, 0));
  EXPECT_EQ(canvas.pixel(4 * 64 + 1, 4 * 3), GrassTile().pixel(0, 3));
  Save(*w.form, QStringLiteral("tank-zoom4.png"));
}

// Drawing on the tank: a star painted with the pencil in a colour picked from the field
// and the lightness bar, the second slot picked with the right button.
TEST(Screenshot, PencilStarOnTheTankWithTheColourPanel) {
  Window w;
  w->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w.form.get()));
  Present(*w, TankSprite());
  w->DrawLockTimerTimer();
  QTest::mouseClick(w->PaletteImg, Qt::LeftButton, {}, QPoint(2, 6));    // red
  QTest::mouseClick(w->Col1Lum, Qt::LeftButton, {}, QPoint(8, 70));      // a little darker
  QTest::mouseClick(w->PaletteImg, Qt::RightButton, {}, QPoint(22, 10)); // yellow
  QTest::mouseClick(w->Col2Lum, Qt::LeftButton, {}, QPoint(8, 40));
  const int z = w->Ed.Zoom;
  // Five points of a star on the hull, joined every second one.
  const std::pair<int, int> star[] = {{64, 74}, {70, 92}, {55, 81}, {73, 81}, {58, 92}};
  w->LayerList->SelectLayer(2); // the top layer
  for (Qt::MouseButton button : {Qt::RightButton, Qt::LeftButton}) {
    const int shift = button == Qt::RightButton ? 1 : 0; // a yellow shadow under the red star
    w->LayerMouseDown(button, button, (star[0].first + shift) * z, (star[0].second + shift) * z);
    for (int i = 1; i <= 5; ++i)
      w->LayerMouseMove(button, (star[i % 5].first + shift) * z, (star[i % 5].second + shift) * z);
    w->LayerMouseUp(button, Qt::NoButton, (star[0].first + shift) * z, (star[0].second + shift) * z);
  }
  w->PreviewTimerTimer();
  w->StatusPanels[0]->setText(QStringLiteral("58,92"));
  QTest::qWait(50);
  const QImage canvas = w->EditingPanel->grab().toImage();
  const TColor red = w->SwatchColour(1);
  EXPECT_EQ(canvas.pixel(70 * z + 1, 92 * z + 1), qRgb(RedOfColor(red), GreenOfColor(red), BlueOfColor(red)));
  EXPECT_TRUE(w->Undo1->isEnabled());
  Save(*w.form, QStringLiteral("editing.png"));
}

// The selection tool's overlay round the turret at zoom 4: a dashed frame along the
// outer half of the border pixels over a faint wash.
TEST(Screenshot, SelectionOverlayAtZoomFour) {
  Window w;
  w->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w.form.get()));
  Present(*w, TankSprite());
  QTest::mouseClick(w->SelectionButton, Qt::LeftButton);
  const int z = w->Ed.Zoom;
  w->LayerMouseDown(Qt::LeftButton, Qt::LeftButton, 50 * z, 52 * z);
  w->LayerMouseMove(Qt::LeftButton, 78 * z + 2, 81 * z + 2);
  QTest::qWait(50);
  EXPECT_EQ(w->Ed.SelectionRect, TRect::FromEdges(50, 52, 78, 81));
  EXPECT_TRUE(w->Copy1->isEnabled());
  // The top-left corner pixel of the frame is black, the next one along yellow.
  const QImage canvas = w->EditingPanel->grab().toImage();
  const QRgb under = canvas.pixel(50 * z, 52 * z + 3); // below the frame's row: no outline
  EXPECT_NE(canvas.pixel(50 * z + 2, 52 * z), canvas.pixel(50 * z + 4, 52 * z));
  EXPECT_NE(under, canvas.pixel(50 * z + 2, 52 * z));
  Save(*w.form, QStringLiteral("selection.png"));
}

// The History panel beside the canvas: strokes on three frames, a deleted frame and an
// added layer, the last two undone and greyed.
TEST(Screenshot, HistoryPanelAfterWorkOnThreeFrames) {
  Window w;
  w->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w.form.get()));
  Present(*w, TankSprite());
  w->DrawLockTimerTimer();
  w->History1->trigger();
  const int z = w->Ed.Zoom;
  auto stroke = [&](std::initializer_list<std::pair<int, int>> points) {
    const auto first = *points.begin();
    w->LayerMouseDown(Qt::LeftButton, Qt::LeftButton, first.first * z, first.second * z);
    for (auto [x, y] : points)
      w->LayerMouseMove(Qt::LeftButton, x * z, y * z);
    w->LayerMouseUp(Qt::LeftButton, Qt::NoButton, first.first * z, first.second * z);
  };
  w->LayerList->SelectLayer(1); // the turret
  stroke({{44, 40}, {52, 34}, {60, 40}});
  w->NextFrameButtonClick();
  QTest::mouseClick(w->RectangleButton, Qt::LeftButton);
  stroke({{40, 92}, {56, 100}});
  w->NextFrameButtonClick();
  QTest::mouseClick(w->EraserButton, Qt::LeftButton);
  stroke({{58, 60}, {70, 70}});
  w->FrameBar->setValue(4);
  w->DeleteFrame1->trigger();
  w->AddLayerButtonClick();
  w->Undo1Click();
  w->Undo1Click();
  QTest::mouseClick(w->PencilButton, Qt::LeftButton);
  ASSERT_EQ(w->Ed.History.Count(), 5u);
  EXPECT_EQ(w->Ed.History.Done(), 3u);
  EXPECT_EQ(w->FrameLabel->text(), QStringLiteral("5/8"));
  QTest::qWait(50);
  Save(*w.form, QStringLiteral("history.png"));
}
