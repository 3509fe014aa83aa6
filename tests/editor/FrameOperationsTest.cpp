// The frame commands as undo steps, on the editor state without widgets: each command
// undone and redone to the same .kqf bytes, strokes and frame steps in one order, the
// frame limit, and the companion files written after a move.
#include "editor/core/FrameOperations.h"
#include "base/Error.h"
#include "document/ChannelFile.h"
#include "document/CompanionSave.h"
#include "editor/EditorFixture.h"
#include "editor/core/DrawingTools.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace kq;
using kqtest::ShownEditor;

namespace {

// Four frames of 6 x 5: frame f has f + 1 layers (layer 2 of frame 2 hidden), frame 1 a
// side-colour plane, frame 2 a z-buffer plane, frame 3 two extra data points; each
// frame a current layer of its own.
struct FourFrames : ShownEditor {
  // Frame f gets f added layers on top of the base layer, so it ends with f + 1. From layer 2 up,
  // each layer marks pixel l with colour 0x1111 * l + f and alpha 40 * l; for example, frame 3,
  // layer 3 has pixel 3 = 0x3336 with alpha 120. This makes every layer of every frame differ, so
  // a copied frame can be told apart from its neighbours.
  explicit FourFrames(int current)
      : ShownEditor(6, 5, 4, 1, [](int f, int, size_t i) { return static_cast<uint16_t>(f * 4000 + i); }) {
    TKQF &doc = *ed.Document;
    for (int f = 0; f < 4; ++f) {
      TKQFFrame &frame = doc.GetFrame(f);
      doc.AddLayers(frame, static_cast<uint8_t>(f));
      for (int l = 2; l <= frame.LayerCount(); ++l) {
        TKQFLayer &layer = frame.Layers[static_cast<size_t>(l)];
        doc.EnsureLayerPlanes(layer);
        layer.Pixels[static_cast<size_t>(l)] = static_cast<uint16_t>(0x1111 * l + f);
        layer.Alpha[static_cast<size_t>(l)] = static_cast<uint8_t>(40 * l);
      }
      // The current layer is made the top layer, so from frame 1 up it is not 1. The duplicate
      // case then checks that the copy's CurrentLayer really comes from the source frame.
      frame.CurrentLayer = static_cast<uint8_t>(frame.LayerCount());
      frame.Dirty = true;
    }
    // The plane has 30 entries, one per pixel of the 6 x 5 frame.
    doc.GetFrame(1).SideCols.assign(30, 0);
    doc.GetFrame(1).SideCols[7] = 1;
    doc.GetFrame(2).ZBuffer.assign(30, 9);
    doc.GetFrame(2).Layers[2].Visible = false;
    doc.GetFrame(3).SetExtraPoints({{1, -2, 3}, {-4, 5, -6}});
    // The frame is shown only after every frame is built, so ed.Frame and ed.Layer point into the
    // finished document.
    ShowFrame(current);
  }
};

using Saved = kqtest::SavedBytes;

// No undo step is committed here. Callers call CommitUndo when the stroke should become a step.
void Pencil(ShownEditor &e, int x, int y) {
  e.ed.Tool = PencilTool;
  ApplyTool(e.ed, x, y, 1);
}

// LastFrameIndex is the frame that SwitchFrame and ShowPlace last showed.
int Current(const ShownEditor &e) {
  return e.ed.LastFrameIndex;
}

} // namespace

// Each entry in order gives the old index of the frame that now sits at that position. For
// example, "new" at frame 1 gives {0, 1, -1, 2, 3}: the empty frame goes in at index 2, and old
// frames 2 and 3 move up to 3 and 4.
TEST(FrameOperations, EachCommandIsOneStepUndoneAndRedoneToTheSameFileBytes) {
  struct Case {
    const char *name;
    int current;
    std::function<TStepPlace(TEditorStuff &, int)> run;
    int shown;
    std::vector<int> order;  // the frames afterwards, by their index before (-1: new)
    bool keepsFrame = false; // the current frame stays current (moving)
  };
  const Case cases[] = {
      {"new", 1, AddNewFrame, 2, {0, 1, -1, 2, 3}},
      {"new after the last", 3, AddNewFrame, 4, {0, 1, 2, 3, -1}},
      {"duplicate", 2, DuplicateFrame, 3, {0, 1, 2, 2, 3}},
      {"delete", 1, DeleteFrame, 1, {0, 2, 3}},
      {"delete the last", 3, DeleteFrame, 2, {0, 1, 2}},
      {"move back", 2, [](TEditorStuff &ed, int c) { return MoveFrame(ed, c, -1); }, 1, {0, 2, 1, 3}, true},
      {"move forward", 0, [](TEditorStuff &ed, int c) { return MoveFrame(ed, c, 1); }, 1, {1, 0, 2, 3}, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    FourFrames e(c.current);
    Saved save;
    const std::vector<uint8_t> before = save(*e.ed.Document);
    // The addresses tell a frame kept in place from a copy. In "duplicate", {0, 1, 2, 2, 3}, both
    // index 2 and index 3 map to old frame 2, but only the copy at index 3 has a new address.
    std::vector<const TKQFFrame *> was;
    for (const auto &f : e.ed.Document->Frames)
      was.push_back(f.get());
    // The current frame is copied by value before the command runs, because the command may delete
    // or move it.
    const TKQFFrame original = e.ed.Document->GetFrame(c.current);

    // The command returns the place to show, but it does not show it. Show(place) does that, as
    // the window would.
    const TStepPlace place = c.run(e.ed, c.current);
    EXPECT_EQ(place.Frame, c.shown);
    e.Show(place);
    EXPECT_EQ(Current(e), c.shown);
    ASSERT_EQ(e.ed.Document->FrameCount(), static_cast<int>(c.order.size()));
    for (size_t i = 0; i < c.order.size(); ++i) {
      const TKQFFrame &frame = e.ed.Document->GetFrame(static_cast<int>(i));
      if (c.order[i] < 0) {
        // An empty frame: one layer of alpha 0, no planes, no points.
        EXPECT_EQ(frame.LayerCount(), 1);
        // All 30 alpha values are 0, one per pixel of the 6 x 5 frame.
        EXPECT_EQ(frame.Layers[1].Alpha, std::vector<uint8_t>(30, 0));
        EXPECT_TRUE(frame.SideCols.empty() && frame.ZBuffer.empty() && frame.ExtraData.empty());
      } else if (&frame != was[static_cast<size_t>(c.order[i])]) {
        // The copy: every layer, visibility, plane, point and the current layer.
        EXPECT_EQ(i, static_cast<size_t>(c.current + 1));
        EXPECT_EQ(frame.LayerCount(), original.LayerCount());
        for (size_t l = 0; l < frame.Layers.size(); ++l) {
          EXPECT_EQ(frame.Layers[l].Pixels, original.Layers[l].Pixels);
          EXPECT_EQ(frame.Layers[l].Alpha, original.Layers[l].Alpha);
          EXPECT_EQ(frame.Layers[l].Visible, original.Layers[l].Visible);
        }
        EXPECT_EQ(frame.ZBuffer, original.ZBuffer);
        EXPECT_EQ(frame.SideCols, original.SideCols);
        EXPECT_EQ(frame.ExtraData, original.ExtraData);
        EXPECT_EQ(frame.CurrentLayer, original.CurrentLayer);
      }
    }
    // A move must relink the same frame object, not copy it. Otherwise ed.Frame would point at a
    // frame that is no longer in the document.
    if (c.keepsFrame) {
      EXPECT_EQ(e.ed.Frame, was[static_cast<size_t>(c.current)]);
    }
    const std::vector<uint8_t> after = save(*e.ed.Document);
    EXPECT_NE(after, before);

    // Exactly one step was made: a single Undo restores the starting bytes and leaves nothing more
    // to undo, and a single Redo leaves nothing more to redo.
    ASSERT_TRUE(CanUndo(e.ed));
    ASSERT_TRUE(e.Undo());
    EXPECT_EQ(Current(e), c.current);
    EXPECT_EQ(save(*e.ed.Document), before);
    EXPECT_FALSE(CanUndo(e.ed));
    ASSERT_TRUE(e.Redo());
    EXPECT_EQ(Current(e), c.shown);
    EXPECT_EQ(save(*e.ed.Document), after);
    EXPECT_FALSE(CanRedo(e.ed));
  }
}

// Steps: a stroke on frame 0, then a new frame inserted at index 1 and shown, then a stroke on
// that new frame. Undo takes them back in reverse, whichever frame each one touched.
TEST(FrameOperations, StrokesAndFrameCommandsAreUndoneInTheOrderTheyWereMade) {
  FourFrames e(0);
  e.SelectLayer(1);
  const std::vector<uint16_t> first = e.Layer(1).Pixels;
  // A stroke on the frame left stays in the history.
  Pencil(e, 0, 0);
  CommitUndo(e.ed);
  e.Show(AddNewFrame(e.ed, 0));
  EXPECT_EQ(e.ed.History.Count(), 2u);
  // These are the pixels of the new frame's only layer, captured before the second stroke.
  const std::vector<uint16_t> empty = e.Layer(1).Pixels;
  Pencil(e, 2, 3);
  CommitUndo(e.ed);
  const std::vector<uint16_t> drawn = e.Layer(1).Pixels;

  ASSERT_TRUE(e.Undo()); // the stroke
  EXPECT_EQ(e.ed.Document->FrameCount(), 5);
  EXPECT_EQ(e.Layer(1).Pixels, empty);
  ASSERT_TRUE(e.Undo()); // then the frame
  EXPECT_EQ(e.ed.Document->FrameCount(), 4);
  EXPECT_EQ(Current(e), 0);
  ASSERT_TRUE(e.Undo()); // then the stroke made before it
  EXPECT_EQ(e.Layer(1).Pixels, first);
  EXPECT_FALSE(e.Undo());
  for (int i = 0; i < 3; ++i)
    ASSERT_TRUE(e.Redo());
  EXPECT_EQ(e.ed.Document->FrameCount(), 5);
  EXPECT_EQ(Current(e), 1);
  EXPECT_EQ(e.Layer(1).Pixels, drawn);
  EXPECT_FALSE(e.Redo());
  // Step 1 is the frame insertion. Its name counts frames from 1, so the frame at index 1 is
  // "Frame 2".
  EXPECT_EQ(e.ed.History.Step(1).Name(), "New Frame 2");
}

TEST(FrameOperations, InsertingPastTheFrameLimitIsRefusedAndChangesNothing) {
  ShownEditor e(1, 1);
  // The fixture's one frame plus MaxFrames - 1 more brings the document exactly to the limit.
  e.ed.Document->AddFrames(TKQF::MaxFrames - 1);
  EXPECT_FALSE(CanAddFrame(e.ed));
  // Both insert commands must throw an Error naming the limit. They must leave no step behind and
  // keep the shown frame's pointer unchanged.
  for (auto run : {AddNewFrame, DuplicateFrame}) {
    try {
      run(e.ed, 0);
      ADD_FAILURE() << "no refusal";
    } catch (const Error &error) {
      EXPECT_NE(std::string(error.what()).find("65535 frames"), std::string::npos) << error.what();
    }
    EXPECT_EQ(e.ed.Document->FrameCount(), TKQF::MaxFrames);
    EXPECT_EQ(e.ed.History.Count(), 0u);
    EXPECT_EQ(e.ed.Frame, &e.ed.Document->GetFrame(0));
  }
  // Deleting one makes room again; the frame put back by Undo fits as well.
  e.Show(DeleteFrame(e.ed, 5));
  EXPECT_TRUE(CanAddFrame(e.ed));
  ASSERT_TRUE(e.Undo());
  EXPECT_EQ(e.ed.Document->FrameCount(), TKQF::MaxFrames);
}

// The frame at each end cannot move past that end. After frame 1 is deleted, the only frame left
// refuses deletion. The refused calls throw without adding steps, so only the deletion is in the
// history.
TEST(FrameOperations, TheEndsAndTheOnlyFrameRefuseWhatTheyCannotDo) {
  ShownEditor e(4, 4, 2, 1, [](int, int, size_t) { return uint16_t{0}; });
  EXPECT_FALSE(CanMoveFrame(e.ed, 0, -1));
  EXPECT_TRUE(CanMoveFrame(e.ed, 0, 1));
  EXPECT_FALSE(CanMoveFrame(e.ed, 1, 1));
  EXPECT_THROW(MoveFrame(e.ed, 1, 1), Error);
  e.Show(DeleteFrame(e.ed, 1));
  EXPECT_FALSE(CanDeleteFrame(e.ed));
  EXPECT_THROW(DeleteFrame(e.ed, 0), Error);
  EXPECT_EQ(e.ed.Document->FrameCount(), 1);
  EXPECT_EQ(e.ed.History.Count(), 1u);
}

// Each companion file is saved before and after moving frame 3 back one place. Undo then restores
// the order, so every file name starts from the same document.
TEST(FrameOperations, TheCompanionFilesFollowTheNewFrameOrder) {
  FourFrames e(3);
  kqtest::TempDir dir;
  for (const char *name : {"sprite.kqz", "sprite.kqx", "sprite.kqs"}) {
    SCOPED_TRACE(name);
    const auto before = dir / ("before-" + std::string(name));
    const auto after = dir / ("after-" + std::string(name));
    SaveCompanionFile(*e.ed.Document, before, true, false, false);
    e.Show(MoveFrame(e.ed, 3, -1));
    SaveCompanionFile(*e.ed.Document, after, true, false, false);
    ASSERT_TRUE(e.Undo());
    TKQ_File a('Z');
    TKQ_File b('Z');
    a.LoadFromFile(before);
    b.LoadFromFile(after);
    ASSERT_EQ(a.FrameCount(), 4);
    ASSERT_EQ(b.FrameCount(), 4);
    // Each pair maps an index in the file saved before the move to an index in the file saved
    // after it. Old frames 2 and 3 swap places, and frames 0 and 1 stay put.
    for (const auto &[from, to] : {std::pair{0, 0}, {1, 1}, {3, 2}, {2, 3}})
      EXPECT_EQ(a.FrameRecord(from, a.GetFrame(from)), b.FrameRecord(to, b.GetFrame(to)))
          << from << " -> " << to;
  }
}
