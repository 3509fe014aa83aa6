/*
 * Exercises the pixel tools on a ShownEditor: line and outline walks, brush stamps, fill regions
 * per edit type, DrawLine and DrawRectangle, shape drags and TFloodRegion's runs. FromPicture
 * builds a one-layer editor from rows of letters. Changed marks with '*' each pixel whose plane
 * value differs. ExpectCanvasShowsStoredPlanes compares the picture of the current edit type with
 * a fresh render. Edits stay pending until CommitUndo makes one history step that Undo reverses,
 * and a drag replaces its preview on each move.
 */
#include "editor/core/ShapeTools.h"
#include "colour/ViewColours.h"
#include "editor/EditorFixture.h"
#include "editor/core/EditUndo.h"
#include "editor/core/FloodRegion.h"
#include "editor/core/Shapes.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

using namespace kq;
using kqtest::ShownEditor;

namespace {

using PixelSet = std::set<std::pair<int, int>>;

// Collects the walk into a set, which drops the order, for checks of which pixels a line covers.
PixelSet LinePixels(int x0, int y0, int x1, int y1) {
  PixelSet s;
  ForEachLinePixel(x0, y0, x1, y1, [&](int x, int y) { s.insert({x, y}); });
  return s;
}

// A one-layer frame drawn from rows of letters: '.' transparent with colour word 0,
// ',' transparent with word 7, 'a' opaque word 0x1111, 'b' opaque word 0x2222, 'h' word
// 0x1111 at half alpha.
std::unique_ptr<ShownEditor> FromPicture(const std::vector<std::string> &rows) {
  // The width is taken from the first row, so every row must have the same length.
  auto editor = std::make_unique<ShownEditor>(static_cast<uint16_t>(rows[0].size()),
                                              static_cast<uint16_t>(rows.size()));
  ShownEditor &e = *editor;
  for (size_t y = 0; y < rows.size(); ++y)
    for (size_t x = 0; x < rows[y].size(); ++x) {
      const size_t i = e.At(static_cast<int>(x), static_cast<int>(y));
      const char c = rows[y][x];
      // 'a' and 'h' share word 0x1111 and differ only in alpha, 255 against 128.
      e.Layer(1).Pixels[i] = c == ',' ? 7 : c == 'b' ? 0x2222 : c == '.' ? 0 : 0x1111;
      e.Layer(1).Alpha[i] = c == '.' || c == ',' ? 0 : c == 'h' ? 128 : 255;
    }
  // The planes were written directly, so the frame is marked dirty and ShowFrame rebuilds its
  // pictures from them.
  e.ed.Frame->Dirty = true;
  e.ShowFrame(0); // the pictures and the snapshot follow the letters
  return editor;
}

// The pixels whose value in the plane now differs from before, as rows of '*' and '.'.
template <class T>
std::vector<std::string> Changed(const ShownEditor &e, const std::vector<T> &before,
                                 const std::vector<T> &after) {
  // Both vectors are indexed through At, so they must be whole planes of the editor's size.
  std::vector<std::string> rows(e.ed.Height(), std::string(e.ed.Width(), '.'));
  for (int y = 0; y < e.ed.Height(); ++y)
    for (int x = 0; x < e.ed.Width(); ++x)
      if (before[e.At(x, y)] != after[e.At(x, y)])
        rows[static_cast<size_t>(y)][static_cast<size_t>(x)] = '*';
  return rows;
}

// The picture the edit type draws on equals a fresh render of the stored planes.
void ExpectCanvasShowsStoredPlanes(ShownEditor &e, const std::string &what) {
  e.ed.Frame->Dirty = true; // a render rebuilds the composite
  const int type = e.ed.EditType;
  // Layer pictures start at index 0 for layer 1, hence CurrentLayer - 1; the side-colour and
  // z-buffer views have their own slots.
  const int index = type == 1   ? TEditorStuff::SideColsPicture
                    : type == 2 ? TEditorStuff::ZBufferPicture
                                : e.ed.Frame->CurrentLayer - 1;
  const Image shown = e.ed.Pictures[static_cast<size_t>(index)].Picture;
  const Image &rendered = e.ed.EditViewToScratch(e.ed.Frame->CurrentLayer);
  ASSERT_EQ(shown.width(), rendered.width());
  for (int y = 0; y < shown.height(); ++y)
    for (int x = 0; x < shown.width(); ++x)
      ASSERT_EQ(shown.pixel(x, y), rendered.pixel(x, y))
          << what << ", edit type " << type << ", pixel " << x << "," << y;
}

} // namespace

TEST(Shapes, LinesOfEveryOctantAreGaplessWithBothEnds) {
  struct Case {
    int x0, y0, x1, y1;
  };
  // The first eight cases run at slope 3/7 or 7/3 into each octant. They are followed by a single
  // point, a diagonal and a horizontal line starting at negative x.
  for (const Case c : {Case{0, 0, 7, 3}, Case{0, 0, 3, 7}, Case{0, 0, -3, 7}, Case{0, 0, -7, 3},
                       Case{0, 0, -7, -3}, Case{0, 0, -3, -7}, Case{0, 0, 3, -7}, Case{0, 0, 7, -3},
                       Case{2, 2, 2, 2}, Case{0, 0, 5, 5}, Case{-2, 4, 9, 4}}) {
    std::vector<std::pair<int, int>> order;
    ForEachLinePixel(c.x0, c.y0, c.x1, c.y1, [&](int x, int y) { order.emplace_back(x, y); });
    // A gapless line takes one pixel per step along its longer axis: (0, 0) to (7, 3) gives 8
    // pixels.
    const auto steps = static_cast<size_t>(std::max(std::abs(c.x1 - c.x0), std::abs(c.y1 - c.y0)));
    ASSERT_EQ(order.size(), steps + 1) << c.x1 << "," << c.y1;
    EXPECT_EQ(order.front(), std::pair(c.x0, c.y0));
    EXPECT_EQ(order.back(), std::pair(c.x1, c.y1));
    for (size_t k = 1; k < order.size(); ++k) {
      EXPECT_LE(std::abs(order[k].first - order[k - 1].first), 1);
      EXPECT_LE(std::abs(order[k].second - order[k - 1].second), 1);
    }
  }
  // At x = 1 and x = 3 the exact y is 0.5 and 1.5, and the walk takes y 1 and 2.
  EXPECT_EQ(LinePixels(0, 0, 4, 2), (PixelSet{{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}));
  EXPECT_EQ(LinePixels(0, 0, 6, 0).size(), 7u);
}

TEST(Shapes, OutlineHoldsEachBorderPixelOnceAndBrushesWiden) {
  struct Case {
    TRect r;
    size_t count;
  };
  // A 5 x 4 rectangle has 2 x 5 + 2 x 4 - 4 = 14 border pixels. Rectangles one pixel thin must not
  // be visited twice from opposite edges, which the equal counts of visits and distinct pixels
  // check.
  for (const Case c : {Case{{2, 3, 5, 4}, 14}, Case{{0, 0, 1, 1}, 1}, Case{{0, 0, 1, 6}, 6},
                       Case{{0, 0, 6, 1}, 6}, Case{{0, 0, 2, 2}, 4}}) {
    std::vector<std::pair<int, int>> visited;
    ForEachOutlinePixel(c.r, [&](int x, int y) { visited.emplace_back(x, y); });
    const PixelSet unique(visited.begin(), visited.end());
    EXPECT_EQ(visited.size(), c.count);
    EXPECT_EQ(unique.size(), c.count);
    for (auto [x, y] : unique)
      EXPECT_TRUE(x == c.r.Left() || x == c.r.Right() || y == c.r.Top() || y == c.r.Bottom());
  }
  PixelSet stamped;
  // A size-3 brush stamps the 3 x 3 square centred on the point, from (4, 4) to (6, 6).
  TBrush{3}.Stamp(5, 5, [&](int x, int y) { stamped.insert({x, y}); });
  EXPECT_EQ(stamped.size(), 9u);
  EXPECT_TRUE(stamped.contains({4, 4}) && stamped.contains({6, 6}));
  // Reach grows a rectangle by the brush's extent on each side: one pixel for size 3, nothing for
  // the default brush.
  EXPECT_EQ(TBrush{3}.Reach({5, 5, 1, 1}), (TRect{4, 4, 3, 3}));
  EXPECT_EQ(TBrush{}.Reach({5, 5, 2, 2}), (TRect{5, 5, 2, 2}));
}

TEST(FillTool, RegionsByEditType) {
  struct Case {
    const char *what;
    int editType;
    std::vector<std::string> picture;
    int x, y;
    std::vector<std::string> filled;
    TRect selection;
  };
  // In edit types 1 and 2 the region from the 'a' at (2, 1) runs into the 'b' pixels below, so
  // colour words do not split it there; transparent pixels bound it.
  const std::vector<std::string> mixed = {"..,.aa", ",.a.a.", "aaa.a.", "..b.ab", ".,b.a."};
  const Case cases[] = {
      {"transparent pixels of any word are one value",
       0,
       mixed,
       0,
       0,
       {"****..", "**.*..", "...*..", "...*..", "...*.."},
       {}},
      {"opaque region of one word and alpha", 0, {"aab", "aha", "aaa"}, 0, 0, {"**.", "*.*", "***"}, {}},
      {"diagonal neighbours are not connected", 0, {"a.a", ".a.", "a.a"}, 1, 1, {"...", ".*.", "..."}, {}},
      {"clipped to the selection",
       0,
       {"aaaa", "aaaa", "aaaa"},
       1,
       1,
       {"....", ".**.", ".**."},
       TRect{1, 1, 2, 5}},
      {"side colours: opaque pixels only",
       1,
       mixed,
       2,
       1,
       {"......", "..*...", "***...", "..*...", "..*..."},
       {}},
      {"z-buffer: opaque pixels of the same depth",
       2,
       mixed,
       0,
       2,
       {"......", "..*...", "***...", "..*...", "..*..."},
       {}},
      {"side colours on a transparent pixel change nothing",
       1,
       mixed,
       0,
       0,
       {"......", "......", "......", "......", "......"},
       {}},
  };
  for (const Case &c : cases) {
    const auto editor = FromPicture(c.picture);
    ShownEditor &e = *editor;
    e.SetEditType(c.editType);
    e.ed.EditColours[0][1] = 0xFFFFFF;
    e.ed.EditColours[2][1] = GreyColor(90);
    // An empty rectangle means no selection. The clipping case's rectangle reaches below the 3-row
    // frame, so only columns 1 and 2 of rows 1 and 2 fill.
    e.ed.SelectionRect = c.selection;
    e.ed.Tool = FillTool;
    const TKQFLayer layer = e.Layer(1);
    const std::vector<uint8_t> side = e.ed.Frame->SideCols;
    const std::vector<uint8_t> depth = e.ed.Frame->ZBuffer;
    const TToolEffect effect = FillAt(e.ed, c.x, c.y, 1);
    std::vector<std::string> changed;
    // In edit type 0 a pixel counts as filled if its alpha or its colour word changed, since an
    // opaque pixel keeps alpha 255 and changes only its word.
    if (c.editType == 0) {
      changed = Changed(e, layer.Alpha, e.Layer(1).Alpha);
      const std::vector<std::string> words = Changed(e, layer.Pixels, e.Layer(1).Pixels);
      for (size_t y = 0; y < changed.size(); ++y)
        for (size_t x = 0; x < changed[y].size(); ++x)
          if (words[y][x] == '*')
            changed[y][x] = '*';
    } else {
      changed =
          c.editType == 1 ? Changed(e, side, e.ed.Frame->SideCols) : Changed(e, depth, e.ed.Frame->ZBuffer);
    }
    EXPECT_EQ(changed, c.filled) << c.what;
    // Edited must be true exactly when the expected picture marks some pixel.
    const bool any =
        c.filled != std::vector<std::string>(c.filled.size(), std::string(c.filled[0].size(), '.'));
    EXPECT_EQ(effect.Edited, any) << c.what;
    ExpectCanvasShowsStoredPlanes(e, c.what);
  }
}

TEST(FillTool, FillsWithTheSlotColourAsOneUndoStep) {
  const auto editor = FromPicture({"aaab", "abab", "aaab"});
  ShownEditor &e = *editor;
  e.ed.EditColours[0] = {0x00FF00, 0xFFFFFF};
  const std::vector<uint16_t> before = e.Layer(1).Pixels;
  ASSERT_TRUE(FillAt(e.ed, 0, 0, 0).Edited); // the right button: slot 0
  EXPECT_EQ(e.Layer(1).Pixels[e.At(2, 2)], ColorToColor16(0x00FF00));
  EXPECT_EQ(e.Layer(1).Pixels[e.At(1, 1)], 0x2222);
  // The 'a' region covers columns 0 to 2 around the 'b' at (1, 1), so the dirty area is 3 x 3 and
  // column 3 is untouched.
  EXPECT_EQ(e.ed.DirtyRect, (TRect{0, 0, 3, 3}));
  CommitUndo(e.ed, TPixelAction::Fill);
  ASSERT_EQ(e.ed.History.Count(), 1u);
  EXPECT_EQ(e.LastPixelStep().Area(), (TRect{0, 0, 3, 3}));
  EXPECT_EQ(e.LastPixelStep().Name(), "Fill on frame 1, layer 0");
  ASSERT_TRUE(e.Undo());
  EXPECT_EQ(e.Layer(1).Pixels, before);
  ExpectCanvasShowsStoredPlanes(e, "after undo");
}

TEST(ShapeTools, LinesAndRectanglesDrawThroughThePixelRules) {
  ShownEditor e(12, 9);
  e.ed.EditColours[0][1] = 0xFFFFFF;
  // A line is the same Bresenham line a stroke takes.
  ASSERT_TRUE(DrawLine(e.ed, 1, 1, 9, 5, {}).Edited);
  for (auto [x, y] : LinePixels(1, 1, 9, 5))
    EXPECT_EQ(e.Layer(1).Pixels[e.At(x, y)], 0xFFFF);
  // Erasing: the eraser's rule, the words stay.
  const uint16_t word = e.Layer(1).Pixels[e.At(3, 7)];
  DrawLine(e.ed, 0, 7, 11, 7, {.Erase = true});
  EXPECT_EQ(e.Layer(1).Alpha[e.At(3, 7)], 0);
  EXPECT_EQ(e.Layer(1).Pixels[e.At(3, 7)], word);
  // The dirty area joins both lines: x from 0 to 11 and y from 1 to 7, so 12 x 7.
  EXPECT_EQ(e.ed.DirtyRect, (TRect{0, 1, 12, 7}));

  // Outline against filled, and clipped to the frame.
  ShownEditor r(12, 9);
  r.ed.EditColours[0][1] = 0xFFFFFF;
  // Corners (8, 6) and (2, 2) give a 7 x 5 rectangle. Its outline is two rows of 7 and two side
  // columns of 3 inner pixels, 20 in all.
  DrawRectangle(r.ed, 8, 6, 2, 2, {});
  int painted = 0;
  for (size_t i = 0; i < r.Layer(1).Pixels.size(); ++i)
    painted += r.Layer(1).Pixels[i] == 0xFFFF;
  EXPECT_EQ(painted, 7 * 2 + 3 * 2);
  EXPECT_NE(r.Layer(1).Pixels[r.At(5, 4)], 0xFFFF);
  DrawRectangle(r.ed, 8, 6, 2, 2, {.Filled = true});
  EXPECT_EQ(r.Layer(1).Pixels[r.At(5, 4)], 0xFFFF);
  // A rectangle wholly outside the 12 x 9 frame edits nothing, while one reaching (0, 0) from
  // outside is clipped to that single pixel.
  EXPECT_FALSE(DrawRectangle(r.ed, 20, 20, 30, 30, {}).Edited);
  EXPECT_TRUE(DrawRectangle(r.ed, -3, -3, 0, 0, {.Erase = true}).Edited);
  EXPECT_EQ(r.Layer(1).Alpha[0], 0);

  // Side colours and depth only where the current layer is opaque.
  ShownEditor s(6, 6);
  s.Layer(1).Alpha[s.At(2, 2)] = 0;
  s.SetEditType(2);
  s.ed.EditColours[2][1] = GreyColor(120);
  DrawRectangle(s.ed, 0, 0, 5, 5, {.Filled = true});
  // (2, 2) is transparent in the layer, so the filled rectangle leaves its depth at 0; everywhere
  // else the slot's grey 120 is stored.
  EXPECT_EQ(s.ed.Frame->ZBuffer[s.At(2, 2)], 0);
  EXPECT_EQ(s.ed.Frame->ZBuffer[s.At(3, 3)], 120);
  ExpectCanvasShowsStoredPlanes(s, "z-buffer rectangle");

  // Nothing while the document is locked.
  s.ed.DrawLocked = true;
  EXPECT_FALSE(DrawLine(s.ed, 0, 0, 5, 5, {}).Edited);
  EXPECT_FALSE(FillAt(s.ed, 0, 0, 1).Edited);
}

TEST(ShapeTools, ADragShowsTheShapeAndLeavesOneUndoStepOfItAlone) {
  ShownEditor e(16, 10);
  e.ed.EditColours[0][1] = 0xFFFFFF;
  const TKQFLayer original = e.Layer(1);
  e.ed.Tool = LineTool;
  TShapeDrag drag;
  ASSERT_TRUE(BeginShapeDrag(e.ed, drag, 2, 2, 1));
  // These earlier drag points, one of them beyond the frame, are previews that each later move
  // takes back.
  for (auto [x, y] : {std::pair{12, 8}, std::pair{15, 0}, std::pair{3, 9}, std::pair{20, 20}})
    DragShapeTo(e.ed, drag, x, y, false, false);
  ASSERT_TRUE(DragShapeTo(e.ed, drag, 10, 4, false, false).Edited);
  // Only the last line is left in the plane.
  const PixelSet line = LinePixels(2, 2, 10, 4);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 16; ++x) {
      const size_t i = e.At(x, y);
      if (line.contains({x, y}))
        EXPECT_EQ(e.Layer(1).Pixels[i], 0xFFFF);
      else
        EXPECT_EQ(e.Layer(1).Pixels[i], original.Pixels[i]) << x << "," << y;
    }
  ExpectCanvasShowsStoredPlanes(e, "line drag");
  // The dirty area is the final line's bounds, (2, 2) to (10, 4), not the union of the previews.
  EXPECT_EQ(e.ed.DirtyRect, (TRect{2, 2, 9, 3}));
  CommitUndo(e.ed);
  ASSERT_EQ(e.ed.History.Count(), 1u);
  EXPECT_EQ(e.LastPixelStep().Name(), "Line on frame 1, layer 0");
  ASSERT_TRUE(e.Undo());
  EXPECT_EQ(e.Layer(1).Pixels, original.Pixels);

  // A rectangle drag erasing with Ctrl, filled with Shift; a commit from elsewhere ends it.
  e.ed.Tool = RectangleTool;
  ASSERT_TRUE(BeginShapeDrag(e.ed, drag, 1, 1, 0));
  // The two flags are erase and filled: with both set, the square from (1, 1) to (4, 4) loses its
  // alpha inside as well.
  DragShapeTo(e.ed, drag, 4, 4, true, true);
  EXPECT_EQ(e.Layer(1).Alpha[e.At(2, 2)], 0);
  // Clearing the second flag redraws the same drag as an outline. The inside pixel (2, 2) is
  // opaque again, and only border pixels such as (4, 2) stay erased.
  DragShapeTo(e.ed, drag, 4, 4, true, false);
  EXPECT_EQ(e.Layer(1).Alpha[e.At(2, 2)], 255);
  EXPECT_EQ(e.Layer(1).Alpha[e.At(4, 2)], 0);
  CommitUndo(e.ed); // a frame switch or Undo commits the pending change
  // After the commit the drag is inactive, so the move to (9, 9) edits nothing and the erased
  // border stays.
  EXPECT_FALSE(DragShapeTo(e.ed, drag, 9, 9, true, false).Edited);
  EXPECT_FALSE(drag.Active);
  EXPECT_EQ(e.Layer(1).Alpha[e.At(4, 2)], 0);
  EXPECT_EQ(e.Layer(1).Alpha[e.At(9, 9)], 255);
}

// Whatever the tools do, the canvas never shows a colour the document does not store.
TEST(ShapeTools, TheCanvasShowsExactlyWhatTheStoredPlanesRender) {
  // Every tool in every edit type, on the second of three layers (the third hidden,
  // layers partly transparent), against a fresh render.
  for (int type : {0, 1, 2}) {
    ShownEditor e(24, 16, 1, 3,
                  [](int, int l, size_t i) { return static_cast<uint16_t>(l * 7919 + i * 31); });
    // A fixed seed per edit type keeps each run repeatable.
    std::mt19937 rng(static_cast<unsigned>(11 + type));
    for (int l = 1; l <= 3; ++l)
      for (uint8_t &a : e.Layer(l).Alpha)
        a = rng() % 3 == 0 ? 0 : static_cast<uint8_t>(rng() % 2 ? 255 : 90);
    e.Layer(3).Visible = false;
    e.Layer(2).Visible = true;
    e.ed.Frame->Dirty = true;
    e.SelectLayer(2);
    e.ShowFrame(0);
    e.SetEditType(type);
    e.ed.EditColours = {{{0x00FFFF, 0xFFFFFF}, {0x008000, 0x008000}, {GreyColor(201), GreyColor(57)}}};
    for (int step = 0; step < 60; ++step) {
      // Start points range from -2 to 25 and from -2 to 17, so strokes may begin outside the 24 x
      // 16 frame; end points always lie inside.
      const int x0 = static_cast<int>(rng() % 28) - 2;
      const int y0 = static_cast<int>(rng() % 20) - 2;
      const int x1 = static_cast<int>(rng() % 24);
      const int y1 = static_cast<int>(rng() % 16);
      const int slot = static_cast<int>(rng() % 2);
      // Steps cycle through six actions, and every sixth one undoes whatever pending change the
      // tools built up.
      switch (step % 6) {
      case 0:
        e.ed.Tool = PencilTool;
        ApplyToolAlong(e.ed, x0, y0, x1, y1, slot);
        break;
      case 1:
        e.ed.Tool = EraserTool;
        ApplyToolAlong(e.ed, x0, y0, x1, y1, slot);
        break;
      case 2:
        FillAt(e.ed, x1, y1, slot);
        break;
      case 3:
        DrawLine(e.ed, x0, y0, x1, y1, {.Slot = slot, .Erase = rng() % 2 == 0});
        break;
      case 4:
        DrawRectangle(e.ed, x0, y0, x1, y1,
                      {.Slot = slot, .Erase = rng() % 3 == 0, .Filled = rng() % 2 == 0});
        break;
      default:
        e.Undo(); // the pending change first
        break;
      }
    }
    ExpectCanvasShowsStoredPlanes(e, "mixed tools");
  }
}

TEST(FloodRegion, RunsCoverTheRegionOnceAndABigRegionIsFewRuns) {
  TFloodRegion region;
  // A comb: the teeth hang from the top row and are reached only through it.
  const std::vector<std::string> comb = {"#######", "#.#.#.#", "#.#.#.#"};
  // The row length 7 indexes the predicate. From the left tooth at (0, 2), the region climbs to
  // the top row and down the other three teeth: 7 top pixels plus 4 in each of rows 1 and 2.
  region.Find(7, {0, 0, 7, 3}, 0, 2, [&](size_t i) { return comb[i / 7][i % 7] == '#'; });
  EXPECT_EQ(region.PixelCount(), 7 + 4 + 4);
  EXPECT_EQ(region.Bounds(), (TRect{0, 0, 7, 3}));
  PixelSet seen;
  // Each pixel may appear in only one run, so every insert must be new.
  for (const auto &run : region.Runs())
    for (int x = run.X; x < run.X + run.Count; ++x)
      EXPECT_TRUE(seen.insert({x, run.Y}).second);
  // An all-true 1024 x 1024 area is one run per row.
  region.Find(1024, {0, 0, 1024, 1024}, 500, 500, [](size_t) { return true; });
  EXPECT_EQ(region.Runs().size(), 1024u);
  // A start at (12, 3) lies outside the 10 x 10 bounds and yields no runs.
  region.Find(10, {0, 0, 10, 10}, 12, 3, [](size_t) { return true; });
  EXPECT_TRUE(region.Runs().empty());
}
