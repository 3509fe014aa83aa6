/*
 * Tests the editor state, TEditorStuff, without a widget. A test document is built and the
 * editor's Frame pointed at its frame. Layers are refreshed into canvas pictures, and
 * RecordingListener captures what the state reports. Pictures are composed over the background,
 * including a check of the composer's shortcut from the topmost opaque picture against a plain
 * bottom-up blend. The defaults, zero-filled plane creation and the bounds helpers on alpha planes
 * and images are checked too.
 */
#include "editor/core/EdUnit.h"
#include "raster/Blend.h"
#include "raster/Checker.h"

#include <gtest/gtest.h>

#include <vector>

using namespace kq;

namespace {

// Records what the editor state reports to its canvas.
struct RecordingListener : TCanvasListener {
  // Each PictureChanged call, in order, as the picture index and the area reported.
  std::vector<std::pair<int, TRect>> changed;
  std::vector<int> visibility;
  int backgrounds = 0;
  void PictureChanged(int index, const TRect &area) override { changed.emplace_back(index, area); }
  void PictureVisibilityChanged(int index) override { visibility.push_back(index); }
  void BackgroundChanged() override { ++backgrounds; }
};

// A document of one frame with the given number of layers, each filled with one colour
// and alpha; Frame points at its frame.
void MakeDocument(TEditorStuff &ed, uint16_t w, uint16_t h,
                  const std::vector<std::pair<uint16_t, uint8_t>> &fills) {
  ed.Document = std::make_unique<TKQF>(w, h);
  ed.Document->AddFrames(1);
  TKQFFrame &frame = ed.Document->GetFrame(0);
  // The frame already holds layer 1, so one fewer layer is added than there are fills. The fills
  // list must not be empty.
  ed.Document->AddLayers(frame, static_cast<uint8_t>(fills.size() - 1));
  for (size_t i = 0; i < fills.size(); ++i) {
    TKQFLayer &layer = frame.Layers[i + 1];
    ed.Document->EnsureLayerPlanes(layer);
    std::fill(layer.Pixels.begin(), layer.Pixels.end(), fills[i].first);
    std::fill(layer.Alpha.begin(), layer.Alpha.end(), fills[i].second);
  }
  frame.Dirty = true;
  // Frame points into the document, so it stays valid only while Document holds it.
  ed.Frame = &frame;
}

} // namespace

TEST(EditorState, StartsWithThePencilAtZoomTwoAndDrawingLocked) {
  TEditorStuff ed;
  EXPECT_EQ(ed.Zoom, 2);
  EXPECT_EQ(ed.Tool, 0);
  EXPECT_EQ(ed.EditType, 0);
  EXPECT_TRUE(ed.DrawLocked);
  EXPECT_FALSE(ed.Busy);
  EXPECT_FALSE(ed.Modified);
  EXPECT_EQ(ed.Document, nullptr);
  // A pointer comparison: the default zoomed background is the shared Checker1 pattern itself.
  EXPECT_EQ(ed.ZoomedBackground, &Checker1());
  EXPECT_EQ(ed.LevelBackground.width(), 64);
  EXPECT_EQ(ed.LevelBackground.height(), 64);
  // With no document the width is 0.
  EXPECT_EQ(ed.Width(), 0);
  for (const TCanvasPicture &p : ed.Pictures)
    EXPECT_FALSE(p.Visible);
}

TEST(EditorState, EnsurePlanesKeepsExistingContentsAndAddsZeroPlanes) {
  TEditorStuff ed;
  MakeDocument(ed, 3, 2, {{0, 0}});
  // Each missing plane is created zero-filled at width times height, here 6 bytes.
  ed.EnsureSideCols();
  ed.EnsureZBuffer();
  EXPECT_EQ(ed.Frame->SideCols, std::vector<uint8_t>(6, 0));
  EXPECT_EQ(ed.Frame->ZBuffer, std::vector<uint8_t>(6, 0));
  ed.Frame->SideCols[4] = 255;
  ed.Frame->ZBuffer[5] = 77;
  // Calling again on planes that exist must not clear them.
  ed.EnsureSideCols();
  ed.EnsureZBuffer();
  EXPECT_EQ(ed.Frame->SideCols[4], 255);
  EXPECT_EQ(ed.Frame->ZBuffer[5], 77);
}

TEST(EditorState, RefreshLayerRendersAndShowsByVisibility) {
  TEditorStuff ed;
  RecordingListener listener;
  ed.SetListener(&listener);
  MakeDocument(ed, 4, 3, {{0xF800, 255}, {0x07E0, 128}, {0x001F, 0}});
  // Picture index is layer index minus one, so hiding layer 2 hides picture 1.
  ed.Frame->Layers[2].Visible = false;
  ed.Frame->Layers[1].Visible = false; // layer 1 is shown whatever its flag says
  for (int i = 1; i <= 3; ++i)
    ed.RefreshLayer(i);
  EXPECT_TRUE(ed.Pictures[0].Visible);
  EXPECT_FALSE(ed.Pictures[1].Visible);
  EXPECT_TRUE(ed.Pictures[2].Visible);
  // 0xF800 widens to red 248 and 0x07E0 to green 252. The layer's alpha of 128 goes into the
  // picture unchanged.
  EXPECT_EQ(ed.Pictures[0].Picture.pixel(3, 2), MakeARGB(255, 248, 0, 0));
  EXPECT_EQ(ed.Pictures[1].Picture.pixel(0, 0), MakeARGB(128, 0, 252, 0));
  // Content is where the picture has alpha: all of layer 1, nothing of layer 3.
  EXPECT_EQ(ed.Pictures[0].Content, (TRect{0, 0, 4, 3}));
  EXPECT_TRUE(ed.Pictures[2].Content.Empty());
  // Each refresh reports its picture once, over the whole 4 x 3 area.
  ASSERT_EQ(listener.changed.size(), 3u);
  EXPECT_EQ(listener.changed[1], std::make_pair(1, TRect{0, 0, 4, 3}));
  // Pictures 0 and 2 go from hidden to shown and are reported. Picture 1 stays hidden and is not.
  EXPECT_EQ(listener.visibility, (std::vector<int>{0, 2}));
  // The listener is destroyed before ed, so ed must not keep a pointer to it.
  ed.SetListener(nullptr);
}

TEST(EditorState, PixelChangeReportsOnlyThatPixel) {
  TEditorStuff ed;
  MakeDocument(ed, 8, 8, {{0, 0}});
  // The refresh runs before the listener is attached, so only the pixel change is recorded.
  ed.RefreshLayer(1);
  RecordingListener listener;
  ed.SetListener(&listener);
  // The layer was fully transparent, so Content shrinks to this single pixel. The TColor bytes
  // 0x40, 0x80, 0xFF land as red, green and blue of the ARGB pixel.
  ed.SetImagePixel(0, 5, 6, 255, 0x00FF8040); // TColor: red in the low byte
  ASSERT_EQ(listener.changed.size(), 1u);
  EXPECT_EQ(listener.changed[0], std::make_pair(0, TRect{5, 6, 1, 1}));
  EXPECT_EQ(ed.Pictures[0].Picture.pixel(5, 6), MakeARGB(255, 0x40, 0x80, 0xFF));
  EXPECT_EQ(ed.Pictures[0].Content, (TRect{5, 6, 1, 1}));
  // x equal to the width is already outside.
  ed.SetImagePixel(0, 8, 0, 255, 0); // outside: nothing
  ed.SetImagePixel(0, -1, 0, 255, 0);
  EXPECT_EQ(listener.changed.size(), 1u);
  ed.SetListener(nullptr);
}

TEST(EditorState, AlphaBoundsFindsTheOpaquePart) {
  Image image(6, 5, 0);
  EXPECT_TRUE(AlphaBounds(image).Empty());
  // Any nonzero alpha counts, even 1.
  image.setPixel(4, 1, 0x01000000);
  image.setPixel(1, 3, 0xFF000000);
  // Pixels (4,1) and (1,3) together span columns 1 to 4 and rows 1 to 3.
  EXPECT_EQ(AlphaBounds(image), (TRect{1, 1, 4, 3}));
}

TEST(Compose, BlendsVisiblePicturesInStackingOrderOverTheBackground) {
  TEditorStuff ed;
  MakeDocument(ed, 4, 2, {{0, 0}});
  ed.SetBackground(TileToSize(Checker1(), 4, 2));
  const uint32_t red = MakeARGB(255, 255, 0, 0);
  const uint32_t halfBlue = MakeARGB(128, 0, 0, 255);
  Image low(4, 2, 0);
  low.setPixel(0, 0, red);
  low.setPixel(1, 0, red);
  Image high(4, 2, 0);
  high.setPixel(1, 0, halfBlue);
  high.setPixel(2, 0, halfBlue);
  ed.SetPicture(0, low);
  // SideColsPicture stacks above picture 0, so its half blue is blended over the red.
  ed.SetPicture(TEditorStuff::SideColsPicture, high);
  ed.SetPictureVisible(0, true);
  ed.SetPictureVisible(TEditorStuff::SideColsPicture, true);
  // A picture of another resolution (the selection overlay) is left to the widget.
  ed.SetPicture(TEditorStuff::SelectionPicture, Image(8, 4, MakeARGB(255, 1, 1, 1)));
  ed.SetPictureVisible(TEditorStuff::SelectionPicture, true);

  std::vector<uint32_t> out(8, 0);
  // The last argument is the output row stride in pixels, here the full width of 4.
  ComposeCanvas(ed, {0, 0, 4, 2}, out.data(), 4);
  EXPECT_EQ(out[0], red);
  EXPECT_EQ(out[1], BlendOver(red, halfBlue));
  // Pixel (2,0) has only half blue over the dark checker. Row 1, at out[4] and out[5], shows the
  // bare checker.
  EXPECT_EQ(out[2], BlendOver(CheckerDark, halfBlue));
  EXPECT_EQ(out[3], CheckerLight);
  EXPECT_EQ(out[4], CheckerLight);
  EXPECT_EQ(out[5], CheckerDark);

  // Hidden pictures take no part; a partial area lands at its own offset.
  ed.SetPictureVisible(TEditorStuff::SideColsPicture, false);
  std::vector<uint32_t> part(2, 0);
  // The area starts at column 1, so part[0] is pixel (1,0): plain red once the blue is hidden.
  ComposeCanvas(ed, {1, 0, 2, 1}, part.data(), 2);
  EXPECT_EQ(part[0], red);
  EXPECT_EQ(part[1], CheckerDark);
}

TEST(Compose, SmallerBackgroundRepeatsAndAreasOutsideTheSpriteAreLeftAlone) {
  TEditorStuff ed;
  MakeDocument(ed, 5, 1, {{0, 0}});
  ed.SetBackground(TileToSize(Checker1(), 2, 2));
  std::vector<uint32_t> out(7, 7);
  // Columns -1 and 5 lie outside the 5-wide sprite and keep their 7. The 2 x 2 background repeats
  // across columns 0 to 4.
  ComposeCanvas(ed, {-1, 0, 7, 1}, out.data(), 7);
  EXPECT_EQ(out,
            (std::vector<uint32_t>{7, CheckerDark, CheckerLight, CheckerDark, CheckerLight, CheckerDark, 7}));
}

TEST(EditorState, PlaneBoundsAgreesWithTheImageBounds) {
  // Widths around the eight-byte steps, single pixels at the edges and in the middle.
  for (int w : {1, 7, 8, 9, 16, 23}) {
    // A pixel at the origin, at the last column of row 2 and in the middle of row 1.
    for (auto [x, y] : {std::pair{0, 0}, std::pair{w - 1, 2}, std::pair{w / 2, 1}}) {
      std::vector<uint8_t> alpha(static_cast<size_t>(w) * 3, 0);
      Image image(w, 3, 0);
      EXPECT_TRUE(PlaneBounds(alpha.data(), w, 3).Empty());
      alpha[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] = 1;
      image.setPixel(x, y, 0x01000000);
      EXPECT_EQ(PlaneBounds(alpha.data(), w, 3), (TRect{x, y, 1, 1})) << w << " " << x << "," << y;
      EXPECT_EQ(AlphaBounds(image), (TRect{x, y, 1, 1}));
      // A second nonzero byte at the origin widens the bounds to run from (0,0) to the pixel.
      alpha[0] = 5;
      EXPECT_EQ(PlaneBounds(alpha.data(), w, 3), (TRect{0, 0, x + 1, y + 1}));
    }
  }
}

TEST(Compose, StartingAtTheTopmostOpaquePictureGivesTheSameResult) {
  // Random stacks of opaque, half and clear pixels against a plain bottom-up blend.
  TEditorStuff ed;
  MakeDocument(ed, 9, 5, {{0, 0}});
  ed.SetBackground(TileToSize(Checker1(), 10, 6));
  // A fixed linear congruential seed makes the random stacks the same on every run.
  uint32_t seed = 1;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
  };
  // Alpha 0 appears twice, so clear pixels come up a third of the time.
  const uint8_t alphas[] = {0, 0, 1, 128, 254, 255};
  for (int i : {0, 1, 2, 5, 9, 200, 255, 256, 257}) {
    Image picture(9, 5, 0);
    for (size_t p = 0; p < picture.pixelCount(); ++p)
      picture.data()[p] = (static_cast<uint32_t>(alphas[next() % 6]) << 24) | (next() & 0xFFFFFF);
    ed.SetPicture(i, picture);
    // Picture 5 is filled but hidden, so it must take no part.
    ed.SetPictureVisible(i, i != 5);
  }
  std::vector<uint32_t> out(45);
  ComposeCanvas(ed, {0, 0, 9, 5}, out.data(), 9);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 9; ++x) {
      // The reference blends every visible picture in index order, starting from the background.
      uint32_t expected = ed.Background.pixel(x, y);
      for (const TCanvasPicture &p : ed.Pictures)
        if (p.Visible)
          expected = BlendOver(expected, p.Picture.pixel(x, y));
      ASSERT_EQ(out[static_cast<size_t>(y * 9 + x)], expected) << x << "," << y;
    }
}
