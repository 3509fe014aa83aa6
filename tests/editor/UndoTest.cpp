// Changes of pixels as steps of the history: what a step holds, how Undo shows where it
// lies, and the stroke object that makes one step of one use of a tool.
#include "editor/EditorFixture.h"
#include "editor/core/DrawingTools.h"
#include "editor/core/EditUndo.h"
#include "editor/core/ShownPixels.h"
#include "editor/core/Stroke.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace kq;
using kqtest::ShownEditor;

namespace {

// Sets the pencil tool and applies it once per listed pixel with the given slot. Nothing is
// committed here, so all the pixels gather in one pending change. That change becomes a step only
// at CommitUndo or at a layer or edit-type switch.
void Pencil(ShownEditor &e, std::initializer_list<std::pair<int, int>> pixels, int slot = 1) {
  e.ed.Tool = PencilTool;
  for (auto [x, y] : pixels)
    ApplyTool(e.ed, x, y, slot);
}

// Reads a history step as a pixel step. A dynamic_cast on a reference throws std::bad_cast when
// the step is of another kind, so the test fails instead of reading the wrong type.
const TPlaneStep &PixelStep(const ShownEditor &e, size_t index) {
  return dynamic_cast<const TPlaneStep &>(e.ed.History.Step(index));
}

// The edited picture shows what the planes hold (a fresh render gives the same).
void ExpectPictureShowsPlanes(ShownEditor &e) {
  // The shown image is copied before the re-render overwrites the same picture slot. The
  // comparison is then between what was shown and a fresh render.
  const int index = EditedPicture(e.ed);
  const Image shown = e.ed.Pictures[static_cast<size_t>(index)].Picture;
  // Edit type 0 renders the current layer's colours; the other types render the plane that
  // CurrentPlaneKey picks.
  if (e.ed.EditType == 0)
    e.ed.RenderCurrentLayerImage();
  else
    e.ed.RenderPlane(CurrentPlaneKey(e.ed));
  EXPECT_TRUE(shown == e.ed.Pictures[static_cast<size_t>(index)].Picture);
}

} // namespace

TEST(EditUndo, AStrokeBecomesOneStepOfItsRectangleFromBeforeTheStroke) {
  ShownEditor e(12, 10, 2);
  e.SelectLayer(2);
  std::vector<uint8_t> expected;
  // The expected bytes follow the step's layout, going row by row over x 5..7 and y 5..6. Each of
  // the six colour words goes in as its low byte, then its high byte. The six alpha bytes follow
  // after all the words, which makes 18 bytes.
  for (int y = 5; y <= 6; ++y)
    for (int x = 5; x <= 7; ++x) {
      const uint16_t w = e.Layer(2).Pixels[e.At(x, y)];
      expected.push_back(static_cast<uint8_t>(w & 0xFF));
      expected.push_back(static_cast<uint8_t>(w >> 8));
    }
  for (int y = 5; y <= 6; ++y) // some alpha that is not 255, to see it comes from before
    for (int x = 5; x <= 7; ++x) {
      e.Layer(2).Alpha[e.At(x, y)] = static_cast<uint8_t>(x * 10 + y);
      expected.push_back(static_cast<uint8_t>(x * 10 + y));
    }
  // This commit adds no step, because the history holds only one step after the stroke. It does
  // make the alpha changes part of the state the stroke is recorded against.
  CommitUndo(e.ed); // taken as the state before the stroke

  Pencil(e, {{5, 5}, {6, 5}, {7, 6}});
  // The dirty rectangle bounds the drawn pixels with inclusive edges, x 5..7 and y 5..6. As x, y,
  // width, height that is {5, 5, 3, 2}, the area checked below.
  EXPECT_EQ(e.ed.DirtyRect, TRect::FromEdges(5, 5, 7, 6));
  CommitUndo(e.ed);
  ASSERT_EQ(e.ed.History.Count(), 1u);
  const TPlaneStep &step = PixelStep(e, 0);
  EXPECT_EQ(step.Area(), (TRect{5, 5, 3, 2}));
  EXPECT_EQ(step.Key(), 2);
  EXPECT_EQ(step.FrameIndex(), 0);
  EXPECT_EQ(step.Pixels(), expected);
  EXPECT_EQ(step.Name(), "Pencil on frame 1, layer 1");
  // A commit turns the dirty rectangle into the step and empties it.
  EXPECT_TRUE(e.ed.DirtyRect.Empty());
}

TEST(EditUndo, WholePlaneStepsOfEveryPlaneKeepTheirSizeThroughManyUndos) {
  for (int type : {0, 1, 2}) {
    ShownEditor e(5, 4);
    e.SetEditType(type);
    const std::vector<uint16_t> pixels = e.Layer(1).Pixels;
    const std::vector<uint8_t> alpha = e.Layer(1).Alpha;
    const std::vector<uint8_t> side = e.ed.Frame->SideCols;
    const std::vector<uint8_t> depth = e.ed.Frame->ZBuffer;
    e.ed.EditColours[2][1] = 0x646464;
    // One Pencil call per pixel, with no commit in between, gathers the whole 5 by 4 plane into a
    // single pending change.
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 5; ++x)
        Pencil(e, {{x, y}});
    CommitUndo(e.ed);
    const std::vector<uint16_t> drawnPixels = e.Layer(1).Pixels;
    const std::vector<uint8_t> drawnSide = e.ed.Frame->SideCols;
    const std::vector<uint8_t> drawnDepth = e.ed.Frame->ZBuffer;
    // Five undo and redo rounds check that applying the step does not shrink or resize what it
    // stores.
    for (int i = 0; i < 5; ++i) {
      ASSERT_TRUE(e.Undo()) << type;
      ASSERT_TRUE(e.Redo());
      ASSERT_EQ(PixelStep(e, 0).Area(), (TRect{0, 0, 5, 4}));
      // The plane has 20 pixels. An RGB layer (type 0) stores three bytes per pixel, two colour
      // bytes plus alpha as in the first test; the other planes store one byte each.
      ASSERT_EQ(PixelStep(e, 0).Pixels().size(), 20u * (type == 0 ? 3 : 1));
    }
    EXPECT_EQ(e.Layer(1).Pixels, drawnPixels);
    EXPECT_EQ(e.ed.Frame->SideCols, drawnSide);
    EXPECT_EQ(e.ed.Frame->ZBuffer, drawnDepth);
    // After the last Redo the planes hold the drawn state, so one more Undo must bring back the
    // starting values.
    ASSERT_TRUE(e.Undo());
    EXPECT_EQ(e.Layer(1).Pixels, pixels) << type;
    EXPECT_EQ(e.Layer(1).Alpha, alpha);
    EXPECT_EQ(e.ed.Frame->SideCols, side);
    EXPECT_EQ(e.ed.Frame->ZBuffer, depth);
    ExpectPictureShowsPlanes(e);
    // The snapshot still equals the plane: a small stroke now records the right pixels.
    Pencil(e, {{2, 2}});
    CommitUndo(e.ed);
    ASSERT_TRUE(e.Undo());
    EXPECT_EQ(e.Layer(1).Pixels, pixels);
    EXPECT_EQ(e.ed.Frame->SideCols, side);
    EXPECT_EQ(e.ed.Frame->ZBuffer, depth);
  }
}

TEST(EditUndo, UndoShowsTheLayerAndEditTypeOfTheNewestStepWhereverTheUserIs) {
  ShownEditor e(6, 6, 2);
  const std::vector<uint16_t> layer2 = e.Layer(2).Pixels;
  e.SelectLayer(2);
  Pencil(e, {{3, 3}});
  e.SelectLayer(1); // the row click commits the stroke on layer 2
  ASSERT_EQ(e.ed.History.Count(), 1u);
  // Leaving the z-buffer edit type for RGB commits the depth stroke, which is why the history then
  // holds two steps.
  e.SetEditType(2);
  Pencil(e, {{1, 1}});
  e.SetEditType(0);
  ASSERT_EQ(e.ed.History.Count(), 2u);
  EXPECT_EQ(PixelStep(e, 1).Name(), "Pencil on frame 1, z-buffer");

  ASSERT_TRUE(e.Undo()); // the depth: the z-buffer edit type comes back
  EXPECT_EQ(e.ed.EditType, 2);
  // The undone depth pixel returns to its value from before the stroke.
  EXPECT_EQ(e.ed.Frame->ZBuffer[e.At(1, 1)], 0);
  ExpectPictureShowsPlanes(e);
  ASSERT_TRUE(e.Undo()); // the stroke: layer 2 in RGB
  EXPECT_EQ(e.ed.EditType, 0);
  EXPECT_EQ(e.ed.Frame->CurrentLayer, 2);
  EXPECT_EQ(e.ed.Layer, &e.Layer(2));
  EXPECT_EQ(e.Layer(2).Pixels, layer2);
  // After the undo the snapshot matches the planes again, so the next stroke records correct
  // "before" pixels.
  EXPECT_TRUE(SnapshotIsCurrent(e.ed));
  ExpectPictureShowsPlanes(e);
  EXPECT_FALSE(CanUndo(e.ed));
  EXPECT_TRUE(CanRedo(e.ed));
}

TEST(Stroke, OnePressToTheLastReleaseIsOneStep) {
  struct Case {
    const char *what;
    uint8_t tool;
    std::function<void(TEditorStuff &, TStroke &)> use;
    std::vector<TRect> steps; // the areas of the steps made, oldest first
  };
  const Case cases[] = {
      {"two strokes in quick succession",
       PencilTool,
       [](TEditorStuff &ed, TStroke &s) {
         // Two press and release pairs make two steps. The first pair covers x 1..3 on row 1,
         // which gives {1, 1, 3, 1}.
         s.Press(ed, 1, 1, 1, {});
         s.Move(ed, 3, 1, 1, {});
         s.Release(ed, 3, 1, true, {});
         s.Press(ed, 1, 4, 1, {});
         s.Release(ed, 1, 4, true, {});
       },
       {{1, 1, 3, 1}, {1, 4, 1, 1}}},
      {"a click, then a Shift+click line on from it",
       PencilTool,
       [](TEditorStuff &ed, TStroke &s) {
         s.Press(ed, 1, 1, 1, {});
         s.Release(ed, 1, 1, true, {});
         // Shift+click draws a line on from the last clicked point (1,1) to (6,1). The expected
         // area {2, 1, 5, 1} covers x 2..6 and leaves out the pixel already drawn by the click.
         s.Press(ed, 6, 1, 1, {.Shift = true});
         s.Release(ed, 6, 1, true, {.Shift = true});
       },
       {{1, 1, 1, 1}, {2, 1, 5, 1}}},
      {"a second button pressed during the stroke",
       EraserTool,
       [](TEditorStuff &ed, TStroke &s) {
         s.Press(ed, 0, 0, 1, {});
         s.Move(ed, 2, 0, 1, {});
         // A second press, with slot 0, while slot 1 is held does not start a new step. The one
         // step bounds x 0..2 and y 0..3, which is {0, 0, 3, 4}.
         s.Press(ed, 2, 2, 0, {});
         s.Move(ed, 2, 3, 0, {});
         s.Release(ed, 2, 3, true, {});
       },
       {{0, 0, 3, 4}}},
      {"a command in the middle of the stroke",
       PencilTool,
       [](TEditorStuff &ed, TStroke &s) {
         s.Press(ed, 0, 0, 1, {});
         s.Move(ed, 0, 2, 1, {});
         s.Finish(ed); // Save, a frame switch: nothing may fall inside the step
         // After Finish, the move still draws on from (0,2) but opens a second step. That step
         // covers y 3..4 only, while (0,2) stays in the first step, {0, 0, 1, 3}.
         s.Move(ed, 0, 4, 1, {});
         s.Release(ed, 0, 4, true, {});
       },
       {{0, 0, 1, 3}, {0, 3, 1, 2}}},
      {"a line ends where and as the release says",
       LineTool,
       [](TEditorStuff &ed, TStroke &s) {
         s.Press(ed, 1, 1, 1, {});
         s.Move(ed, 6, 4, 1, {});
         // The line ends at the release point (6,1), not at the last move (6,4). This gives the
         // single row {1, 1, 6, 1}.
         s.Release(ed, 6, 1, true, {.Ctrl = true});
       },
       {{1, 1, 6, 1}}},
      {"a fill",
       FillTool,
       [](TEditorStuff &ed, TStroke &s) {
         s.Press(ed, 2, 2, 1, {});
         s.Release(ed, 2, 2, true, {});
       },
       {{0, 0, 8, 6}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // Every word of the plane is 5, so the fill at (2,2) spreads over the whole 8 by 6 plane.
    ShownEditor e(8, 6, 1, 1, [](int, int, size_t) { return uint16_t{5}; });
    e.ed.Tool = c.tool;
    TStroke stroke;
    c.use(e.ed, stroke);
    // Each stroke in the cases ends with a release or Finish, so nothing may be left pending.
    EXPECT_FALSE(UndoPending(e.ed));
    ASSERT_EQ(e.ed.History.Count(), c.steps.size());
    for (size_t i = 0; i < c.steps.size(); ++i) {
      EXPECT_EQ(PixelStep(e, i).Area(), c.steps[i]) << i;
      EXPECT_EQ(PixelStep(e, i).Action(), ToolAction(c.tool));
    }
  }
}

TEST(Stroke, UndoDuringAStrokeTakesItBackAtOnceAndDrawingOnStartsAnewStep) {
  ShownEditor e(8, 6);
  const std::vector<uint16_t> before = e.Layer(1).Pixels;
  e.ed.EditColours[0][1] = 0xFFFFFF;
  e.ed.Tool = PencilTool;
  TStroke stroke;
  stroke.Press(e.ed, 1, 1, 1, {});
  stroke.Move(e.ed, 4, 1, 1, {});
  // The stroke is still held, yet its pending pixels already count as undoable.
  EXPECT_TRUE(CanUndo(e.ed));
  EXPECT_FALSE(CanRedo(e.ed));
  ASSERT_TRUE(e.Undo());
  EXPECT_EQ(e.Layer(1).Pixels, before);
  stroke.Move(e.ed, 4, 3, 1, {}); // the button is still down
  stroke.Release(e.ed, 4, 3, true, {});
  ASSERT_EQ(e.ed.History.Count(), 1u); // the undone part can no longer be redone
  // Drawing on from (4,1) to (4,3) after the undo records a fresh step of y 2..3 only, {4, 2, 1,
  // 2}. The start point (4,1) is not part of it.
  EXPECT_EQ(PixelStep(e, 0).Area(), (TRect{4, 2, 1, 2}));
}
