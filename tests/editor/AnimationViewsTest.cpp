// The two views of the animation that draw frames other than the current one: the onion
// skin under the canvas, and the pictures of the playing preview.
#include "colour/ViewColours.h"
#include "editor/EditorFixture.h"
#include "editor/core/OnionSkin.h"
#include "editor/core/PlaybackFrames.h"
#include "raster/Blend.h"
#include "raster/Checker.h"

#include <gtest/gtest.h>

#include <vector>

using namespace kq;
using kqtest::ShownEditor;

namespace {

constexpr uint16_t kWhite = 0xFFFF;

uint32_t Composed(const TEditorStuff &ed, int x, int y) {
  uint32_t out = 0;
  ComposeCanvas(ed, {x, y, 1, 1}, &out, 1);
  return out;
}

} // namespace

TEST(OnionSkin, NeighboursWrapRoundOnlyWithMoreThanTwoFrames) {
  struct Case {
    int count, current, previous, next;
  };
  for (const Case &c : {Case{1, 0, -1, -1}, Case{2, 0, -1, 1}, Case{2, 1, 0, -1}, Case{3, 0, 2, 1},
                        Case{3, 2, 1, 0}, Case{5, 2, 1, 3}}) {
    const TOnionNeighbours n = OnionNeighbours(c.count, c.current);
    EXPECT_EQ(n.Previous, c.previous) << c.count << " " << c.current;
    EXPECT_EQ(n.Next, c.next) << c.count << " " << c.current;
  }
  // The previous frame halfway to red, the next halfway to blue, at 30 % of the alpha.
  EXPECT_EQ(OnionPixel(kWhite, 255, OnionPreviousTint), MakeARGB(77, 252, 126, 124));
  EXPECT_EQ(OnionPixel(0, 100, OnionNextTint), MakeARGB(30, 0, 0, 128));
}

TEST(OnionSkin, NeighboursShowUnderTheCurrentLayersAndFollowTheBackground) {
  // Three frames of 4 x 1: frames 0 and 2 opaque white and black, frame 1 opaque only at
  // column 3.
  ShownEditor e(4, 1, 3, 1, [](int f, int, size_t) { return f == 0 ? kWhite : uint16_t{0}; });
  e.ed.Document->GetFrame(1).Layers[1].Alpha = {0, 0, 0, 255};
  e.ed.Document->GetFrame(1).Dirty = true;
  e.ed.Document->GetFrame(2).Layers[1].Alpha = {255, 255, 0, 0};
  e.ed.Document->GetFrame(2).Dirty = true;
  e.ShowFrame(1);
  e.ed.SetBackground(TileToSize(Checker1(), 4, 2));
  const uint32_t bg = Composed(e.ed, 0, 0);
  const std::vector<uint8_t> layer = e.Layer(1).Alpha;

  e.ed.ShowOnionSkin(1);
  ASSERT_TRUE(e.ed.Onion.Shown());
  const uint32_t both =
      BlendOver(BlendOver(bg, OnionPixel(kWhite, 255, OnionPreviousTint)), OnionPixel(0, 255, OnionNextTint));
  EXPECT_EQ(Composed(e.ed, 0, 0), both);
  EXPECT_EQ(Composed(e.ed, 2, 0),
            BlendOver(TileToSize(Checker1(), 4, 2).pixel(2, 0), OnionPixel(kWhite, 255, OnionPreviousTint)));
  // The current frame's opaque pixel covers it.
  EXPECT_EQ(Composed(e.ed, 3, 0), MakeARGB(255, 0, 0, 0));
  // Another background (zoom, level picture): the neighbours stay over it.
  e.ed.SetBackground(TileToSize(Checker8(), 4, 2));
  EXPECT_EQ(Composed(e.ed, 0, 0),
            BlendOver(BlendOver(Checker8().pixel(0, 0), OnionPixel(kWhite, 255, OnionPreviousTint)),
                      OnionPixel(0, 255, OnionNextTint)));
  e.ed.HideOnionSkin();
  EXPECT_EQ(Composed(e.ed, 0, 0), Checker8().pixel(0, 0));
  // A view only: the document is as it was.
  EXPECT_EQ(e.Layer(1).Alpha, layer);
}

TEST(PlaybackFrames, EachFrameIsRenderedOnceUntilItChanges) {
  ShownEditor e(8, 6, 3, 2, [](int f, int l, size_t) { return static_cast<uint16_t>(f * 100 + l); });
  TPlaybackFrames frames;
  frames.Reset(3, 0, 128);
  int f = 0;
  for (int tick = 0; tick < 9; ++tick, f = NextPlaybackFrame(f, 3))
    frames.Picture(*e.ed.Document, f);
  EXPECT_EQ(frames.Renders(), 3);
  // A small sprite is shown at its own size: the composite of frame 1 (layer 2 on top).
  const Image &picture = frames.Picture(*e.ed.Document, 1);
  ASSERT_EQ(picture.width(), 8);
  EXPECT_EQ(picture.pixel(0, 0), MakeARGB(255, Red16(102), Green16(102), Blue16(102)));
  e.ed.Document->GetFrame(1).Layers[2].Pixels[0] = 7;
  e.ed.Document->GetFrame(1).Dirty = true;
  frames.Invalidate(1);
  EXPECT_EQ(frames.Picture(*e.ed.Document, 1).pixel(0, 0), MakeARGB(255, Red16(7), Green16(7), Blue16(7)));
  EXPECT_EQ(frames.Renders(), 4);
  EXPECT_EQ(NextPlaybackFrame(2, 3), 0);
}

TEST(PlaybackFrames, LargeSpritesAreScaledToTheBoxInTheEditTypesView) {
  ShownEditor e(300, 100, 2, 1, [](int, int, size_t) { return uint16_t{0}; });
  e.ed.Document->GetFrame(0).ZBuffer.assign(300 * 100, 200);
  TPlaybackFrames frames;
  frames.Reset(2, 2, 128);
  const Image &depth = frames.Picture(*e.ed.Document, 0);
  EXPECT_EQ(depth.width(), 128);
  EXPECT_EQ(depth.height(), 43);
  EXPECT_EQ(depth.pixel(64, 20) & 0xFFFFFF, ColorToARGB(ZBufferViewColor(200), 0));
  EXPECT_LE(frames.Bytes(), size_t{128} * 43 * 4);
}
