// The frame commands as undo steps, on the editor state without widgets: each command
// undone and redone to the same .kqf bytes, the order in which Undo meets strokes and
// frame steps, the memory bound over both kinds, the frame limit, and the companion files
// written after a move.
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
      frame.CurrentLayer = static_cast<uint8_t>(frame.LayerCount());
      frame.Dirty = true;
    }
    doc.GetFrame(1).SideCols.assign(30, 0);
    doc.GetFrame(1).SideCols[7] = 1;
    doc.GetFrame(2).ZBuffer.assign(30, 9);
    doc.GetFrame(2).Layers[2].Visible = false;
    doc.GetFrame(3).SetExtraPoints({{1, -2, 3}, {-4, 5, -6}});
    ShowFrame(current);
  }
};

struct Saved {
  kqtest::TempDir dir;
  int count = 0;
  // The document's .kqf bytes now.
  std::vector<uint8_t> operator()(TKQF &doc) {
    const auto file = dir / ("s" + std::to_string(count++) + ".kqf");
    doc.SaveToFile(file);
    return kqtest::ReadAll(file);
  }
};

void Pencil(ShownEditor &e, int x, int y) {
  e.ed.Tool = PencilTool;
  ApplyTool(e.ed, x, y, 1);
}

// The window's Undo and Redo: the current plane's newest record, else a frame step
// (then the frame it names is shown).
bool Undo(ShownEditor &e) {
  if (UndoCurrentPlane(e.ed))
    return true;
  const int shown = UndoFrameStep(e.ed);
  if (shown < 0)
    return false;
  e.ShowFrame(shown);
  return true;
}

bool Redo(ShownEditor &e) {
  if (RedoCurrentPlane(e.ed))
    return true;
  const int shown = RedoFrameStep(e.ed);
  if (shown < 0)
    return false;
  e.ShowFrame(shown);
  return true;
}

int Current(const ShownEditor &e) {
  return e.ed.LastFrameIndex;
}

} // namespace

TEST(FrameOperations, EachCommandIsOneStepUndoneAndRedoneToTheSameFileBytes) {
  struct Case {
    const char *name;
    int current;
    std::function<int(TEditorStuff &, int)> run;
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
    std::vector<const TKQFFrame *> was;
    for (const auto &f : e.ed.Document->Frames)
      was.push_back(f.get());
    const TKQFFrame original = e.ed.Document->GetFrame(c.current);

    const int shown = c.run(e.ed, c.current);
    EXPECT_EQ(shown, c.shown);
    e.ShowFrame(shown);
    ASSERT_EQ(e.ed.Document->FrameCount(), static_cast<int>(c.order.size()));
    for (size_t i = 0; i < c.order.size(); ++i) {
      const TKQFFrame &frame = e.ed.Document->GetFrame(static_cast<int>(i));
      if (c.order[i] < 0) {
        // An empty frame: one layer of alpha 0, no planes, no points.
        EXPECT_EQ(frame.LayerCount(), 1);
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
    if (c.keepsFrame) {
      EXPECT_EQ(e.ed.Frame, was[static_cast<size_t>(c.current)]);
    }
    const std::vector<uint8_t> after = save(*e.ed.Document);
    EXPECT_NE(after, before);

    ASSERT_TRUE(CanUndo(e.ed));
    ASSERT_TRUE(Undo(e));
    EXPECT_EQ(Current(e), c.current);
    EXPECT_EQ(save(*e.ed.Document), before);
    EXPECT_FALSE(CanUndo(e.ed));
    ASSERT_TRUE(Redo(e));
    EXPECT_EQ(Current(e), c.shown);
    EXPECT_EQ(save(*e.ed.Document), after);
    EXPECT_FALSE(CanRedo(e.ed));
  }
}

TEST(FrameOperations, UndoTakesTheStrokeOnTheNewFrameBeforeTheFrameItself) {
  FourFrames e(0);
  e.SelectLayer(1);
  // An earlier stroke on the frame left goes with its frame switch.
  Pencil(e, 0, 0);
  CommitUndo(e.ed);
  e.ShowFrame(AddNewFrame(e.ed, 0));
  EXPECT_TRUE(e.ed.Undo.UndoList.empty());
  const std::vector<uint16_t> empty = e.Layer(1).Pixels;
  Pencil(e, 2, 3);
  CommitUndo(e.ed);

  ASSERT_TRUE(Undo(e)); // the stroke
  EXPECT_EQ(e.ed.Document->FrameCount(), 5);
  EXPECT_EQ(e.Layer(1).Pixels, empty);
  ASSERT_TRUE(Undo(e)); // then the frame
  EXPECT_EQ(e.ed.Document->FrameCount(), 4);
  EXPECT_EQ(Current(e), 0);
  EXPECT_FALSE(Undo(e)); // the stroke before the frame command was not kept
  // Redo brings the frame back; the stroke's redo record went with the frame switch.
  ASSERT_TRUE(Redo(e));
  EXPECT_EQ(e.ed.Document->FrameCount(), 5);
  EXPECT_EQ(Current(e), 1);
  EXPECT_EQ(e.Layer(1).Pixels, empty);
  EXPECT_FALSE(Redo(e));
}

TEST(FrameOperations, AFrameStepWaitsForTheDrawingRecordsAfterItAndDrawingEndsItsRedo) {
  FourFrames e(1);
  e.ShowFrame(MoveFrame(e.ed, 1, 1));
  // Strokes on two planes of the moved frame: Undo on the plane without one of its own
  // does not jump over the other plane's newer stroke.
  e.SelectLayer(1);
  Pencil(e, 1, 1);
  CommitUndo(e.ed);
  e.SelectLayer(2);
  EXPECT_FALSE(CanUndo(e.ed));
  e.SelectLayer(1);
  ASSERT_TRUE(Undo(e));
  e.SelectLayer(2);
  EXPECT_TRUE(CanUndo(e.ed)); // nothing newer is left: the move
  ASSERT_TRUE(Undo(e));
  EXPECT_EQ(Current(e), 1);
  EXPECT_TRUE(CanRedoFrameStep(e.ed));

  // A stroke after the undo is the newest change: the move cannot be redone over it.
  Pencil(e, 2, 2);
  CommitUndo(e.ed);
  EXPECT_FALSE(CanRedoFrameStep(e.ed));
  EXPECT_TRUE(e.ed.Undo.FrameRedoList.empty());
  // And a new frame command drops what was left to redo.
  ASSERT_TRUE(UndoCurrentPlane(e.ed));
  e.ShowFrame(DeleteFrame(e.ed, 1));
  EXPECT_TRUE(e.ed.Undo.RedoList.empty());
  EXPECT_FALSE(CanRedo(e.ed));
}

TEST(FrameOperations, TheMemoryBoundDropsTheOldestFrameStepsAndSaysSo) {
  ShownEditor e(64, 64, 6, 1, [](int f, int, size_t) { return static_cast<uint16_t>(f); });
  TUndoSystem &undo = e.ed.Undo;
  const size_t frameBytes = sizeof(TKQFFrame) + FrameBytes(e.ed.Document->GetFrame(0));
  // Room for two deleted frames.
  undo.ByteLimit = 2 * (sizeof(TFrameStep) + frameBytes) + sizeof(TFrameStep) / 2;
  e.ShowFrame(DeleteFrame(e.ed, 0)); // frame 0
  e.ShowFrame(DeleteFrame(e.ed, 0)); // frame 1
  EXPECT_EQ(undo.TakeLimitNews().DroppedOldest, false);
  e.ShowFrame(DeleteFrame(e.ed, 0)); // frame 2: frame 0's step goes
  EXPECT_EQ(undo.FrameUndoList.size(), 2u);
  EXPECT_LE(undo.Bytes(), undo.ByteLimit);
  TUndoLimitNews news = undo.TakeLimitNews();
  EXPECT_TRUE(news.DroppedOldest);
  EXPECT_FALSE(news.TooLarge);
  e.ShowFrame(DeleteFrame(e.ed, 0)); // said once per history
  EXPECT_FALSE(undo.TakeLimitNews().DroppedOldest);

  ASSERT_TRUE(Undo(e));
  ASSERT_TRUE(Undo(e));
  EXPECT_FALSE(Undo(e));
  ASSERT_EQ(e.ed.Document->FrameCount(), 4);
  EXPECT_EQ(e.ed.Document->GetFrame(0).Layers[1].Pixels[0], 2);
  EXPECT_EQ(e.ed.Document->GetFrame(1).Layers[1].Pixels[0], 3);

  // A frame larger than the bound on its own is deleted without a step, and the steps
  // before it go: they could not be undone in order.
  undo.ByteLimit = frameBytes / 2;
  e.ShowFrame(DeleteFrame(e.ed, 0));
  news = undo.TakeLimitNews();
  EXPECT_TRUE(news.TooLarge);
  EXPECT_TRUE(undo.FrameUndoList.empty() && undo.FrameRedoList.empty());
  EXPECT_EQ(undo.Bytes(), 0u);
  EXPECT_FALSE(CanUndo(e.ed));
}

TEST(FrameOperations, InsertingPastTheFrameLimitIsRefusedAndChangesNothing) {
  ShownEditor e(1, 1);
  e.ed.Document->AddFrames(TKQF::MaxFrames - 1);
  EXPECT_FALSE(CanAddFrame(e.ed));
  for (auto run : {AddNewFrame, DuplicateFrame}) {
    try {
      run(e.ed, 0);
      ADD_FAILURE() << "no refusal";
    } catch (const Error &error) {
      EXPECT_NE(std::string(error.what()).find("65535 frames"), std::string::npos) << error.what();
    }
    EXPECT_EQ(e.ed.Document->FrameCount(), TKQF::MaxFrames);
    EXPECT_TRUE(e.ed.Undo.FrameUndoList.empty());
    EXPECT_EQ(e.ed.Frame, &e.ed.Document->GetFrame(0));
  }
  // Deleting one makes room again; the frame put back by Undo fits as well.
  e.ShowFrame(DeleteFrame(e.ed, 5));
  EXPECT_TRUE(CanAddFrame(e.ed));
  ASSERT_TRUE(Undo(e));
  EXPECT_EQ(e.ed.Document->FrameCount(), TKQF::MaxFrames);
}

TEST(FrameOperations, TheEndsAndTheOnlyFrameRefuseWhatTheyCannotDo) {
  ShownEditor e(4, 4, 2, 1, [](int, int, size_t) { return uint16_t{0}; });
  EXPECT_FALSE(CanMoveFrame(e.ed, 0, -1));
  EXPECT_TRUE(CanMoveFrame(e.ed, 0, 1));
  EXPECT_FALSE(CanMoveFrame(e.ed, 1, 1));
  EXPECT_THROW(MoveFrame(e.ed, 1, 1), Error);
  e.ShowFrame(DeleteFrame(e.ed, 1));
  EXPECT_FALSE(CanDeleteFrame(e.ed));
  EXPECT_THROW(DeleteFrame(e.ed, 0), Error);
  EXPECT_EQ(e.ed.Document->FrameCount(), 1);
  EXPECT_EQ(e.ed.Undo.FrameUndoList.size(), 1u);
}

TEST(FrameOperations, TheCompanionFilesFollowTheNewFrameOrder) {
  FourFrames e(3);
  kqtest::TempDir dir;
  for (const char *name : {"sprite.kqz", "sprite.kqx", "sprite.kqs"}) {
    SCOPED_TRACE(name);
    const auto before = dir / ("before-" + std::string(name));
    const auto after = dir / ("after-" + std::string(name));
    SaveCompanionFile(*e.ed.Document, before, true, false, false);
    e.ShowFrame(MoveFrame(e.ed, 3, -1));
    SaveCompanionFile(*e.ed.Document, after, true, false, false);
    ASSERT_TRUE(Undo(e));
    TKQ_File a('Z');
    TKQ_File b('Z');
    a.LoadFromFile(before);
    b.LoadFromFile(after);
    ASSERT_EQ(a.FrameCount(), 4);
    ASSERT_EQ(b.FrameCount(), 4);
    for (const auto &[from, to] : {std::pair{0, 0}, {1, 1}, {3, 2}, {2, 3}})
      EXPECT_EQ(a.FrameRecord(from, a.GetFrame(from)), b.FrameRecord(to, b.GetFrame(to)))
          << from << " -> " << to;
  }
}
