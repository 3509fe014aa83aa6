#include "editor/core/DrawingTools.h"
#include "colour/ViewColours.h"
#include "editor/EditorFixture.h"
#include "editor/core/EditUndo.h"
#include "editor/core/ShapeTools.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <set>

namespace {
std::atomic<long> gAllocations{0};
}

// Every allocation of this test program is counted, so that a test can see a code path
// allocate nothing. The replacement pairs malloc with free on purpose; GCC 12 at -O3
// inlines operator new into its callers and then warns that free does not match it.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void *operator new(std::size_t size) {
  ++gAllocations;
  if (void *p = std::malloc(size != 0 ? size : 1))
    return p;
  throw std::bad_alloc();
}
void operator delete(void *p) noexcept {
  std::free(p);
}
void operator delete(void *p, std::size_t) noexcept {
  std::free(p);
}
// The nothrow forms too (std::stable_sort's buffer uses them): their memory comes back
// through the operator delete above, so it must come from malloc as well, or the
// sanitizer build sees new freed by free.
void *operator new(std::size_t size, const std::nothrow_t &) noexcept {
  ++gAllocations;
  return std::malloc(size != 0 ? size : 1);
}
void operator delete(void *p, const std::nothrow_t &) noexcept {
  std::free(p);
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

using namespace kq;
using kqtest::ShownEditor;

namespace {

constexpr uint16_t kWhite565 = 0xFFFF;

uint32_t Shown(const ShownEditor &e, int picture, int x, int y) {
  return e.ed.Pictures[static_cast<size_t>(picture)].Picture.pixel(x, y);
}

} // namespace

TEST(DrawingTools, PencilUsesTheSlotColourAndShowsWhatTheLayerStores) {
  ShownEditor e(6, 4);
  e.ed.EditColours[0] = {0x123456, 0xFFFFFF};
  TToolEffect effect = ApplyTool(e.ed, 2, 1, 1);
  EXPECT_TRUE(effect.Edited);
  EXPECT_EQ(e.Layer(1).Pixels[e.At(2, 1)], kWhite565);
  EXPECT_EQ(e.Layer(1).Alpha[e.At(2, 1)], 255);
  EXPECT_EQ(Shown(e, 0, 2, 1), MakeARGB(255, 248, 252, 248)); // white as RGB565 holds it
  ApplyTool(e.ed, 3, 1, 0);
  EXPECT_EQ(e.Layer(1).Pixels[e.At(3, 1)], ColorToColor16(0x123456));
  EXPECT_EQ(Shown(e, 0, 3, 1), ColorToARGB(Color16ToColor(ColorToColor16(0x123456)), 255));
  EXPECT_EQ(e.ed.DirtyRect, (TRect{2, 1, 2, 1}));
}

// A pencil pixel, a depth and an erased mark show what a render of the stored planes
// shows: white as RGB565 holds it, the depth's grey through RGB565, a transparent
// pixel transparent in the side-colour view.
TEST(DrawingTools, TheCanvasShowsOnlyStoredColours) {
  ShownEditor e(4, 4);
  e.ed.EditColours[0][1] = 0xFFFFFF;
  ApplyTool(e.ed, 1, 1, 1);
  EXPECT_EQ(Shown(e, 0, 1, 1), MakeARGB(255, 248, 252, 248));
  e.SetEditType(2);
  e.ed.EditColours[2][1] = GreyColor(201);
  ApplyTool(e.ed, 2, 2, 1);
  EXPECT_EQ(e.ed.Frame->ZBuffer[e.At(2, 2)], 201);
  EXPECT_EQ(Shown(e, TEditorStuff::ZBufferPicture, 2, 2), MakeARGB(255, 200, 200, 200));
  e.Layer(1).Alpha[e.At(3, 3)] = 0;
  e.ed.Frame->Dirty = true;
  e.ShowFrame(0);
  e.SetEditType(1);
  e.ed.Tool = EraserTool;
  ApplyTool(e.ed, 3, 3, 1);
  e.ed.RenderSideColsImage();
  const uint32_t rendered = Shown(e, TEditorStuff::SideColsPicture, 3, 3);
  EXPECT_EQ(rendered >> 24, 0u);
  ApplyTool(e.ed, 3, 3, 1);
  EXPECT_EQ(Shown(e, TEditorStuff::SideColsPicture, 3, 3), rendered);
}

TEST(DrawingTools, NothingHappensWhileLockedBusyOrOutsideTheSprite) {
  ShownEditor e(6, 4);
  const std::vector<uint16_t> before = e.Layer(1).Pixels;
  struct Case {
    bool locked, busy;
    int x, y;
  };
  for (const Case c : {Case{true, false, 1, 1}, Case{false, true, 1, 1}, Case{false, false, -1, 0},
                       Case{false, false, 0, -1}, Case{false, false, 6, 0}, Case{false, false, 0, 4}}) {
    e.ed.DrawLocked = c.locked;
    e.ed.Busy = c.busy;
    EXPECT_FALSE(ApplyTool(e.ed, c.x, c.y, 1).Edited);
  }
  EXPECT_EQ(e.Layer(1).Pixels, before);
  EXPECT_TRUE(e.ed.DirtyRect.Empty());
}

TEST(DrawingTools, EraserKeepsTheColourWordAndTheDropperSkipsErasedPixels) {
  ShownEditor e(6, 4);
  e.ed.Tool = EraserTool;
  const uint16_t word = e.Layer(1).Pixels[e.At(1, 2)];
  EXPECT_TRUE(ApplyTool(e.ed, 1, 2, 1).Edited);
  EXPECT_EQ(e.Layer(1).Alpha[e.At(1, 2)], 0);
  EXPECT_EQ(e.Layer(1).Pixels[e.At(1, 2)], word);
  EXPECT_EQ(Shown(e, 0, 1, 2), ColorToARGB(Color16ToColor(word), 0)); // as a render shows it

  e.ed.Tool = DropperTool;
  e.ed.SlotHSL[1] = {0.5f, 0.5f, 0.5f};
  EXPECT_FALSE(ApplyTool(e.ed, 1, 2, 1).Picked);
  EXPECT_EQ(e.ed.SlotHSL[1].Hue, 0.5f);

  e.ed.Tool = PencilTool;
  ApplyTool(e.ed, 1, 2, 1);
  EXPECT_EQ(e.Layer(1).Pixels[e.At(1, 2)], kWhite565);
  EXPECT_EQ(e.Layer(1).Alpha[e.At(1, 2)], 255);
}

TEST(DrawingTools, DropperPicksTheWidenedColourOrTheDepthGreyAndChangesNothing) {
  ShownEditor e(4, 4);
  e.Layer(1).Pixels[e.At(2, 2)] = 0xF81F; // magenta
  e.ed.Tool = DropperTool;
  TToolEffect effect = ApplyTool(e.ed, 2, 2, 0);
  EXPECT_TRUE(effect.Picked);
  EXPECT_FALSE(effect.Edited);
  EXPECT_EQ(effect.Colour, MakeColor(248, 0, 248));
  EXPECT_FLOAT_EQ(e.ed.SlotLightness[0], e.ed.SlotHSL[0].Lightness);
  EXPECT_GT(e.ed.SlotHSL[0].Saturation, 0.9f);
  EXPECT_TRUE(e.ed.DirtyRect.Empty());

  e.SetEditType(2);
  e.ed.Frame->ZBuffer[e.At(1, 1)] = 77;
  effect = ApplyTool(e.ed, 1, 1, 1);
  EXPECT_EQ(effect.Colour, GreyColor(77));
  e.SetEditType(1);
  EXPECT_FALSE(ApplyTool(e.ed, 1, 1, 1).Picked);
}

TEST(DrawingTools, SideColourMarksOnlyOpaquePixelsYetEveryPixelCounts) {
  ShownEditor e(6, 4);
  e.Layer(1).Alpha[e.At(0, 0)] = 0;
  e.SetEditType(1); // the frame gets an all-zero plane
  ASSERT_EQ(e.ed.Frame->SideCols.size(), 24u);
  EXPECT_TRUE(ApplyTool(e.ed, 0, 0, 1).Edited);
  EXPECT_EQ(e.ed.Frame->SideCols[0], 0);
  EXPECT_EQ(e.ed.DirtyRect, (TRect{0, 0, 1, 1}));

  const uint16_t word = e.Layer(1).Pixels[e.At(3, 2)];
  ApplyTool(e.ed, 3, 2, 1);
  EXPECT_EQ(e.ed.Frame->SideCols[e.At(3, 2)], 255);
  EXPECT_EQ(Shown(e, TEditorStuff::SideColsPicture, 3, 2), ColorToARGB(SideViewMarkedColor(word), 255));
  // The eraser clears the mark whatever the alpha; a transparent pixel stays transparent.
  e.ed.Tool = EraserTool;
  ApplyTool(e.ed, 3, 2, 1);
  ApplyTool(e.ed, 0, 0, 1);
  EXPECT_EQ(e.ed.Frame->SideCols[e.At(3, 2)], 0);
  EXPECT_EQ(Shown(e, TEditorStuff::SideColsPicture, 3, 2), ColorToARGB(SideViewUnmarkedColor(word), 255));
  EXPECT_EQ(Shown(e, TEditorStuff::SideColsPicture, 0, 0) >> 24, 0u);
  // The same colours as the whole-frame render gives.
  e.ed.Frame->SideCols[e.At(3, 2)] = 255;
  e.ed.RenderSideColsImage();
  EXPECT_EQ(Shown(e, TEditorStuff::SideColsPicture, 3, 2) & 0xFFFFFF,
            ColorToARGB(SideViewMarkedColor(word), 0));
}

TEST(DrawingTools, ZBufferPencilStoresTheRedOfTheGreyAndTheEraserZero) {
  ShownEditor e(4, 4);
  e.Layer(1).Alpha[e.At(0, 0)] = 0;
  e.SetEditType(2);
  e.ed.EditColours[2][1] = GreyColor(200);
  ApplyTool(e.ed, 1, 1, 1);
  ApplyTool(e.ed, 0, 0, 1);
  EXPECT_EQ(e.ed.Frame->ZBuffer[e.At(1, 1)], 200);
  EXPECT_EQ(e.ed.Frame->ZBuffer[0], 0);
  EXPECT_EQ(Shown(e, TEditorStuff::ZBufferPicture, 1, 1), MakeARGB(255, 200, 200, 200));
  e.ed.Tool = EraserTool;
  ApplyTool(e.ed, 1, 1, 1);
  EXPECT_EQ(e.ed.Frame->ZBuffer[e.At(1, 1)], 0);
  EXPECT_EQ(Shown(e, TEditorStuff::ZBufferPicture, 1, 1), MakeARGB(255, 0, 0, 0));
}

TEST(DrawingTools, AStrokeReachesEveryPixelOfTheLineWithoutGaps) {
  struct Case {
    int x0, y0, x1, y1;
  };
  for (const Case c : {Case{0, 0, 19, 5}, Case{19, 14, 2, 0}, Case{5, 0, 5, 14}, Case{0, 7, 19, 7},
                       Case{3, 3, 3, 3}, Case{0, 14, 14, 0}, Case{-6, 2, 8, 9}}) {
    ShownEditor e(20, 15, 1, 1, [](int, int, size_t) { return uint16_t{0}; });
    e.ed.EditColours[0][1] = 0xFFFFFF;
    ApplyToolAlong(e.ed, c.x0, c.y0, c.x1, c.y1, 1);
    std::set<std::pair<int, int>> painted;
    for (int y = 0; y < 15; ++y)
      for (int x = 0; x < 20; ++x)
        if (e.Layer(1).Pixels[e.At(x, y)] == kWhite565)
          painted.insert({x, y});
    // The start was applied before: not again. The end is always reached.
    EXPECT_FALSE(painted.contains({c.x0, c.y0})) << c.x0 << "," << c.y0;
    if (c.x0 != c.x1 || c.y0 != c.y1) {
      EXPECT_TRUE(painted.contains({c.x1, c.y1}));
    }
    // One pixel per step along the longer axis, each next to the one before.
    const int steps = std::max(std::abs(c.x1 - c.x0), std::abs(c.y1 - c.y0));
    const int outside = c.x0 < 0 ? -c.x0 - 1 : 0; // the part left of the sprite is skipped
    EXPECT_EQ(static_cast<int>(painted.size()), steps - outside);
    std::set<int> columnsOrRows;
    for (auto [x, y] : painted)
      columnsOrRows.insert(std::abs(c.x1 - c.x0) >= std::abs(c.y1 - c.y0) ? x : y);
    EXPECT_EQ(columnsOrRows.size(), painted.size());
  }
}

TEST(DrawingTools, PixelEditsLinesAndRectanglesAllocateNothing) {
  ShownEditor e(64, 64);
  for (int type : {0, 1, 2}) {
    e.SetEditType(type); // a missing side-colour or z-buffer plane is made here
    for (uint8_t tool : {PencilTool, EraserTool, DropperTool}) {
      e.ed.Tool = tool;
      const long before = gAllocations.load();
      ApplyToolAlong(e.ed, 0, 0, 63, 40, 1);
      ApplyTool(e.ed, 5, 5, 0);
      EXPECT_EQ(gAllocations.load(), before) << int{tool} << " in edit type " << type;
    }
    long before = gAllocations.load();
    DrawLine(e.ed, -5, 3, 70, 50, {});
    DrawRectangle(e.ed, 1, 1, 62, 62, {.Erase = true});
    DrawRectangle(e.ed, 1, 1, 62, 62, {.Slot = 0, .Filled = true});
    EXPECT_EQ(gAllocations.load(), before) << "shapes in edit type " << type;
    CommitUndo(e.ed); // the step's record is the one allocation of a use
    e.ed.Tool = LineTool;
    TShapeDrag drag;
    before = gAllocations.load();
    BeginShapeDrag(e.ed, drag, 3, 3, 1);
    DragShapeTo(e.ed, drag, 60, 20, false, false);
    DragShapeTo(e.ed, drag, 20, 60, true, false);
    EXPECT_EQ(gAllocations.load(), before) << "a drag in edit type " << type;
    CommitUndo(e.ed);
  }
}
