// The layer panel's stack commands on the editor state: each one named step that leaves
// the frame as a frame built directly with that stack, and undoes and redoes to the same
// .kqf bytes.
#include "base/Error.h"
#include "editor/EditorFixture.h"
#include "editor/core/LayerStackCommands.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace kq;
using kqtest::ShownEditor;

namespace {

// Two frames of 4 x 3 with three layers each; layer l of frame f has colour 100 l + 10 f + i
// at pixel i, opaque at even pixels of layer 1 and at pixel l of the layers above.
struct Stack : ShownEditor {
  Stack()
      : ShownEditor(4, 3, 2, 3,
                    [](int f, int l, size_t i) { return static_cast<uint16_t>(100 * l + 10 * f + i); }) {
    for (auto &frame : ed.Document->Frames)
      for (size_t l = 1; l <= 3; ++l)
        for (size_t i = 0; i < 12; ++i)
          frame->Layers[l].Alpha[i] = l == 1 ? (i % 2 == 0 ? 255 : 0) : (i == l ? 77 : 0);
    ShowFrame(1);
  }
};

} // namespace

TEST(LayerStack, EachCommandGivesTheStackBuiltDirectlyAndUndoesToTheSameBytes) {
  struct Case {
    const char *name;
    int current;
    std::function<TStepPlace(TEditorStuff &)> run;
    const char *stepName;
    std::vector<int> order; // frame 1's layers afterwards by their index before (0: empty)
    int currentAfter;
    std::function<void(TKQFFrame &)> expect = {}; // further changes of the expected frame
  };
  const std::vector<Case> cases = {
      {"up",
       2,
       [](TEditorStuff &ed) { return MoveLayer(ed, 1); },
       "Move Layer 1 Up on frame 2",
       {1, 3, 2},
       3},
      {"down",
       3,
       [](TEditorStuff &ed) { return MoveLayer(ed, -1); },
       "Move Layer 2 Down on frame 2",
       {1, 3, 2},
       2},
      {"duplicate", 2, DuplicateLayer, "Duplicate Layer 1 on frame 2", {1, 2, 2, 3}, 3},
      {"merge down",
       3,
       MergeDown,
       "Merge Down Layer 2 on frame 2",
       {1, 2},
       2,
       [](TKQFFrame &f) {
         f.Layers[2].Pixels[3] = 300 + 10 + 3;
         f.Layers[2].Alpha[3] = 255;
       }},
      {"merge into the bottom layer",
       2,
       MergeDown,
       "Merge Down Layer 1 on frame 2",
       {1, 3},
       1,
       [](TKQFFrame &f) {
         f.Layers[1].Pixels[2] = 200 + 10 + 2; // painted over an opaque pixel too
         f.Layers[1].Alpha[2] = 255;
       }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    kqtest::SavedBytes saved;
    Stack e;
    e.SelectLayer(c.current);
    const auto before = saved(*e.ed.Document);

    Stack x;
    TKQFFrame &want = *x.ed.Document->Frames[1];
    const std::vector<TKQFLayer> old = want.Layers;
    want.Layers.resize(1);
    for (int from : c.order)
      want.Layers.push_back(old[static_cast<size_t>(from)]);
    if (c.expect)
      c.expect(want);
    want.CurrentLayer = static_cast<uint8_t>(c.currentAfter);
    want.Dirty = true;
    const auto after = saved(*x.ed.Document);

    e.Show(c.run(e.ed));
    EXPECT_EQ(e.ed.History.Step(0).Name(), c.stepName);
    EXPECT_EQ(e.ed.Frame->CurrentLayer, c.currentAfter);
    EXPECT_EQ(saved(*e.ed.Document), after);
    ASSERT_TRUE(e.Undo());
    EXPECT_EQ(e.ed.Frame->CurrentLayer, c.current);
    EXPECT_EQ(saved(*e.ed.Document), before);
    ASSERT_TRUE(e.Redo());
    EXPECT_EQ(saved(*e.ed.Document), after);
  }
}

TEST(LayerStack, AddLayerToAllFramesAndTheRefusals) {
  kqtest::SavedBytes saved;
  Stack e;
  TKQF &doc = *e.ed.Document;
  doc.AddLayers(doc.GetFrame(0), 2); // frame 1 has five layers, frame 2 three
  const auto before = saved(doc);
  e.Show(AddLayerToAllFrames(e.ed));
  EXPECT_EQ(e.ed.History.Step(0).Name(), "Add Layer to All Frames");
  EXPECT_EQ(doc.GetFrame(0).LayerCount(), 6);
  EXPECT_EQ(doc.GetFrame(1).LayerCount(), 4);
  EXPECT_EQ(e.ed.Frame->CurrentLayer, 4);
  EXPECT_TRUE(doc.GetFrame(0).Layers[6].Visible);
  EXPECT_EQ(doc.GetFrame(0).Layers[6].Alpha, std::vector<uint8_t>(12, 0));
  ASSERT_TRUE(e.Undo());
  EXPECT_EQ(saved(doc), before);

  e.SelectLayer(1);
  EXPECT_FALSE(CanMoveLayer(e.ed, -1));
  EXPECT_THROW(MoveLayer(e.ed, -1), Error);
  EXPECT_THROW(MergeDown(e.ed), Error);
  e.SelectLayer(3);
  EXPECT_THROW(MoveLayer(e.ed, 1), Error);
  e.ed.Frame->Layers[3].Visible = false;
  EXPECT_FALSE(CanMergeDown(e.ed));
  EXPECT_THROW(MergeDown(e.ed), Error);
  doc.AddLayers(doc.GetFrame(0), static_cast<uint8_t>(TKQF::MaxLayers - doc.GetFrame(0).LayerCount()));
  EXPECT_THROW(AddLayerToAllFrames(e.ed), Error);
  EXPECT_EQ(e.ed.History.Count(), 1U);
}
