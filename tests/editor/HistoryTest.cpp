// The document's one history: the ordered list with its position, the memory bound,
// the saved state; then the editor's commands interleaved on a small sprite, undone and
// redone step by step against the .kqf bytes each step left.
#include "editor/core/History.h"
#include "base/Error.h"
#include "editor/EditorFixture.h"
#include "editor/core/DrawingTools.h"
#include "editor/core/ExtraDataCommands.h"
#include "editor/core/FrameOperations.h"
#include "editor/core/FrameStep.h"
#include "editor/core/LayerOperations.h"
#include "editor/core/Selection.h"
#include "editor/core/Stroke.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace kq;
using kqtest::ShownEditor;

namespace {

// A step that writes what runs into a log and holds a given number of bytes, more
// while it is undone when it grows.
class TFakeStep final : public TUndoStep {
public:
  TFakeStep(int tag, size_t bytes, std::vector<int> *log, size_t grows = 0)
      : tag_(tag), bytes_(bytes), grows_(grows), log_(log) {}
  TStepPlace Undo(TKQF &) override {
    if (log_ != nullptr)
      log_->push_back(-tag_);
    undone_ = true;
    return {tag_, 0, TStepReach::Points, {}};
  }
  TStepPlace Redo(TKQF &) override {
    if (log_ != nullptr)
      log_->push_back(tag_);
    undone_ = false;
    return {tag_, 0, TStepReach::Points, {}};
  }
  size_t Bytes() const override { return bytes_ + (undone_ ? grows_ : 0); }
  std::string Name() const override { return "step " + std::to_string(tag_); }

private:
  int tag_;
  size_t bytes_;
  size_t grows_;
  bool undone_ = false;
  std::vector<int> *log_;
};

std::vector<std::string> Names(const THistory &history) {
  std::vector<std::string> names;
  for (size_t i = 0; i < history.Count(); ++i)
    names.push_back(history.Step(i).Name());
  return names;
}

void Add(THistory &history, int tag, size_t bytes = 100, std::vector<int> *log = nullptr, size_t grows = 0) {
  history.Add(std::make_unique<TFakeStep>(tag, bytes, log, grows));
}

} // namespace

TEST(History, OneOrderedListUndoneNewestFirstAndANewStepEndsTheRedoBranch) {
  THistory history;
  TKQF doc;
  std::vector<int> log;
  for (int tag = 1; tag <= 4; ++tag)
    Add(history, tag, 100, &log);
  EXPECT_EQ(history.Done(), 4u);
  EXPECT_EQ(history.Undo(doc).Frame, 4);
  EXPECT_EQ(history.Undo(doc).Frame, 3);
  EXPECT_EQ(history.Redo(doc).Frame, 3);
  EXPECT_EQ(log, (std::vector<int>{-4, -3, 3}));
  EXPECT_TRUE(history.CanRedo());
  Add(history, 5);
  EXPECT_FALSE(history.CanRedo());
  EXPECT_EQ(Names(history), (std::vector<std::string>{"step 1", "step 2", "step 3", "step 5"}));
  EXPECT_EQ(history.Bytes(), 400u);
  while (history.CanUndo())
    history.Undo(doc);
  EXPECT_EQ(history.Done(), 0u);
  EXPECT_EQ(history.Count(), 4u);
}

TEST(History, PastTheBoundTheOldestStepsGoFirstThenTheFurthestToRedo) {
  THistory history;
  TKQF doc;
  history.ByteLimit = 400;
  for (int tag = 1; tag <= 4; ++tag)
    Add(history, tag);
  Add(history, 5);
  EXPECT_EQ(Names(history), (std::vector<std::string>{"step 2", "step 3", "step 4", "step 5"}));
  // Undone, step 5 grows (as a frame taken out again does): the oldest in effect go.
  history.Undo(doc);
  history.Undo(doc);
  Add(history, 6, 100, nullptr, 150);
  history.Undo(doc); // 2, 3, 6 (undone, 250): over by 150
  EXPECT_EQ(Names(history), (std::vector<std::string>{"step 3", "step 6"}));
  EXPECT_EQ(history.Done(), 1u);
  // With nothing left in effect, the steps to redo go from the far end, never the one
  // just undone.
  history.Undo(doc);
  history.ByteLimit = 250;
  Add(history, 7);
  EXPECT_EQ(Names(history), (std::vector<std::string>{"step 7"}));
  EXPECT_LE(history.Bytes(), history.ByteLimit);
  EXPECT_EQ(MaxUndoBytes, size_t{256} << 20);
}

TEST(History, TheBoundSaysOnceThatOldStepsWentAndWhenAStepIsTooLarge) {
  THistory history;
  history.ByteLimit = 300;
  for (int tag = 1; tag <= 3; ++tag)
    Add(history, tag);
  EXPECT_FALSE(history.TakeLimitNews().DroppedOldest);
  Add(history, 4);
  TUndoLimitNews news = history.TakeLimitNews();
  EXPECT_TRUE(news.DroppedOldest);
  EXPECT_FALSE(news.TooLarge);
  EXPECT_FALSE(history.TakeLimitNews().DroppedOldest); // taken
  Add(history, 5);
  EXPECT_FALSE(history.TakeLimitNews().DroppedOldest); // said once for this history

  // Too large on its own: it is not kept, nor is anything before it.
  Add(history, 6, 301);
  news = history.TakeLimitNews();
  EXPECT_TRUE(news.TooLarge);
  EXPECT_EQ(history.Count(), 0u);
  EXPECT_EQ(history.Bytes(), 0u);
  EXPECT_FALSE(history.AtSaved()); // the change is in the document, in no step

  // A new history may say it again.
  for (int tag = 1; tag <= 4; ++tag)
    Add(history, tag);
  EXPECT_TRUE(history.TakeLimitNews().DroppedOldest);
}

TEST(History, TheSavedStateFollowsUndoRedoAndIsLostWhenItCannotBeReached) {
  TKQF doc;
  THistory history;
  EXPECT_TRUE(history.AtSaved());
  Add(history, 1);
  Add(history, 2);
  EXPECT_FALSE(history.AtSaved());
  history.MarkSaved(); // saved after step 2
  EXPECT_TRUE(history.AtSaved());
  history.Undo(doc);
  EXPECT_FALSE(history.AtSaved());
  history.Redo(doc);
  EXPECT_TRUE(history.AtSaved());
  Add(history, 3);
  history.Undo(doc);
  EXPECT_TRUE(history.AtSaved());
  // A new change after undoing past the saved state: that state is gone for good.
  history.Undo(doc);
  Add(history, 4);
  history.Undo(doc);
  history.Redo(doc);
  EXPECT_FALSE(history.AtSaved());
  history.Undo(doc);
  EXPECT_FALSE(history.AtSaved());

  // Dropping the steps before the saved state loses it too.
  THistory bounded;
  bounded.ByteLimit = 200;
  bounded.MarkSaved();
  Add(bounded, 1);
  Add(bounded, 2);
  bounded.Undo(doc);
  bounded.Undo(doc);
  EXPECT_TRUE(bounded.AtSaved());
  bounded.Redo(doc);
  bounded.Redo(doc);
  Add(bounded, 3); // step 1 goes: the state before it cannot be reached
  bounded.Undo(doc);
  bounded.Undo(doc);
  EXPECT_FALSE(bounded.CanUndo());
  EXPECT_FALSE(bounded.AtSaved());

  // Clearing keeps what the document is: saved exactly when it was so.
  bounded.Clear();
  EXPECT_FALSE(bounded.AtSaved());
  bounded.MarkSaved();
  bounded.Clear();
  EXPECT_TRUE(bounded.AtSaved());
}

namespace {

// Four frames of 8 x 6 with two layers each, every frame with both planes (so that no
// edit type adds one), the current layer 1.
struct Sprite : ShownEditor {
  Sprite()
      : ShownEditor(8, 6, 4, 2,
                    [](int f, int l, size_t i) { return static_cast<uint16_t>(f * 1000 + l * 100 + i); }) {
    for (const auto &frame : ed.Document->Frames) {
      frame->SideCols.assign(48, 0);
      frame->ZBuffer.assign(48, 7);
      frame->CurrentLayer = 1;
    }
    ShowFrame(0);
  }

  // The sprite's .kqf bytes. Which layer is current is where the user looks, not the
  // work, and it is no step of the history: it is left out.
  std::vector<uint8_t> Bytes() {
    std::vector<uint8_t> current;
    for (const auto &frame : ed.Document->Frames) {
      current.push_back(frame->CurrentLayer);
      frame->CurrentLayer = 1;
    }
    const auto file = dir / ("s" + std::to_string(saves++) + ".kqf");
    ed.Document->SaveToFile(file);
    for (size_t f = 0; f < current.size(); ++f)
      ed.Document->Frames[f]->CurrentLayer = current[f];
    return kqtest::ReadAll(file);
  }

  // A pencil stroke as the canvas makes it: press, moves, release.
  void Stroke(int x0, int y0, int x1, int y1, uint8_t tool = PencilTool) {
    ed.Tool = tool;
    TStroke stroke;
    stroke.Press(ed, x0, y0, 1, {});
    stroke.Move(ed, x1, y1, 1, {});
    stroke.Release(ed, x1, y1, true, {});
  }

  int Shown() const { return ed.LastFrameIndex; }

  kqtest::TempDir dir;
  int saves = 0;
};

} // namespace

TEST(History, InterleavedCommandsUndoAndRedoToTheBytesOfEveryStep) {
  struct Action {
    std::function<void(Sprite &)> before; // switches, which are no steps
    std::function<void(Sprite &)> change;
    const char *name;
  };
  const Image picture(3, 2, MakeARGB(200, 10, 20, 30));
  const Action actions[] = {
      {{}, [](Sprite &s) { s.Stroke(1, 1, 5, 2); }, "Pencil on frame 1, layer 0"},
      {[](Sprite &s) { s.ShowFrame(2); }, [](Sprite &s) { s.Stroke(0, 5, 7, 0); },
       "Pencil on frame 3, layer 0"},
      {[](Sprite &s) { s.ShowFrame(1); }, [](Sprite &s) { s.Show(DeleteFrame(s.ed, 1)); }, "Delete Frame 2"},
      {[](Sprite &s) { s.SelectLayer(2); }, [](Sprite &s) { s.Stroke(2, 2, 2, 4, EraserTool); },
       "Eraser on frame 2, layer 1"},
      {[](Sprite &s) { s.SelectLayer(1); },
       [&](Sprite &s) {
         SetSelectionRect(s.ed, 6, 4, 7, 5);
         PasteIntoLayer(s.ed, picture);
         CommitUndo(s.ed, TPixelAction::Paste);
       },
       "Paste 2\xC3\x97"
       "2"},
      {{}, [](Sprite &s) { s.Show(AddLayer(s.ed)); }, "Add Layer 2 on frame 2"},
      {{}, [](Sprite &s) { s.Show(SetLayerVisible(s.ed, 2, false)); }, "Hide Layer 1 on frame 2"},
      {[](Sprite &s) { s.ShowFrame(0); },
       [](Sprite &s) {
         AddExtraDataPoint(s.ed, {1, 2, 3});
       },
       "Add Extra Data Point on frame 1"},
      {[](Sprite &s) { s.SetEditType(1); }, [](Sprite &s) { s.Stroke(0, 0, 7, 5); },
       "Pencil on frame 1, side colours"},
      {[](Sprite &s) { s.SetEditType(0); }, [](Sprite &s) { s.Show(MoveFrame(s.ed, 0, 1)); },
       "Move Frame 1 Forward"},
      {[](Sprite &s) {
         s.ShowFrame(2);
         s.SelectLayer(2);
       },
       [](Sprite &s) { s.Show(DeleteLayer(s.ed)); }, "Delete Layer 1 on frame 3"},
  };
  Sprite s;
  std::vector<std::vector<uint8_t>> states = {s.Bytes()};
  std::vector<int> shownBefore;
  std::vector<int> shownAfter;
  for (const Action &a : actions) {
    if (a.before)
      a.before(s);
    shownBefore.push_back(s.Shown());
    a.change(s);
    shownAfter.push_back(s.Shown());
    ASSERT_EQ(s.ed.History.Count(), states.size()) << a.name;
    EXPECT_EQ(s.ed.History.Step(states.size() - 1).Name(), a.name);
    states.push_back(s.Bytes());
    EXPECT_NE(states.back(), states[states.size() - 2]) << a.name;
  }
  const size_t n = states.size() - 1;
  // Look elsewhere, as the user does: nothing of it is a step.
  s.ShowFrame(1);
  s.SetEditType(2);
  EXPECT_EQ(s.ed.History.Count(), n);

  for (size_t k = n; k > 0; --k) {
    SCOPED_TRACE(actions[k - 1].name);
    ASSERT_TRUE(s.Undo());
    EXPECT_EQ(s.Bytes(), states[k - 1]);
    // The editor shows where the change was.
    EXPECT_EQ(s.Shown(), shownBefore[k - 1]);
  }
  EXPECT_FALSE(s.Undo());
  EXPECT_EQ(s.ed.EditType, 0); // the first step's layer is shown
  for (size_t k = 1; k <= n; ++k) {
    SCOPED_TRACE(actions[k - 1].name);
    ASSERT_TRUE(s.Redo());
    EXPECT_EQ(s.Bytes(), states[k]);
    EXPECT_EQ(s.Shown(), shownAfter[k - 1]);
  }
  EXPECT_FALSE(s.Redo());

  // A new change in the middle ends the redo branch; the rest still runs both ways.
  for (int i = 0; i < 4; ++i)
    ASSERT_TRUE(s.Undo());
  s.ed.History.MarkSaved(); // saved here
  const std::vector<uint8_t> saved = s.Bytes();
  ASSERT_TRUE(s.Undo());
  EXPECT_FALSE(s.ed.History.AtSaved());
  ASSERT_TRUE(s.Redo());
  EXPECT_TRUE(s.ed.History.AtSaved()); // back at the saved state: no "*"
  s.Stroke(3, 0, 3, 5);
  EXPECT_FALSE(s.ed.History.AtSaved());
  EXPECT_FALSE(s.ed.History.CanRedo());
  EXPECT_EQ(s.ed.History.Count(), n - 4 + 1);
  const std::vector<uint8_t> changed = s.Bytes();
  ASSERT_TRUE(s.Undo());
  EXPECT_EQ(s.Bytes(), saved);
  EXPECT_TRUE(s.ed.History.AtSaved());
  ASSERT_TRUE(s.Redo());
  EXPECT_EQ(s.Bytes(), changed);
  while (s.Undo()) {
  }
  EXPECT_EQ(s.ed.History.Done(), 0u);
  EXPECT_EQ(s.Bytes(), states[0]);
}

TEST(History, OneBoundHoldsForStrokesAndDeletedFramesTogether) {
  ShownEditor e(64, 64, 6, 1, [](int f, int, size_t) { return static_cast<uint16_t>(f); });
  THistory &history = e.ed.History;
  const size_t frameBytes = sizeof(TKQFFrame) + FrameBytes(e.ed.Document->GetFrame(0));
  // Room for two deleted frames and a little more.
  history.ByteLimit = 2 * frameBytes + 2048;
  e.Show(DeleteFrame(e.ed, 0));
  TStroke stroke;
  e.ed.Tool = PencilTool;
  stroke.Press(e.ed, 1, 1, 1, {});
  stroke.Release(e.ed, 1, 1, true, {});
  e.Show(DeleteFrame(e.ed, 0));
  EXPECT_FALSE(history.TakeLimitNews().DroppedOldest);
  e.Show(DeleteFrame(e.ed, 0)); // the first deletion goes; the stroke made after it stays
  EXPECT_TRUE(history.TakeLimitNews().DroppedOldest);
  EXPECT_LE(history.Bytes(), history.ByteLimit);
  ASSERT_EQ(history.Count(), 3u);
  EXPECT_EQ(history.Step(0).Name(), "Pencil on frame 1, layer 0");

  // A frame larger than the bound on its own is deleted without a step, and the steps
  // before it go: they could not be undone in order.
  history.ByteLimit = frameBytes / 2;
  e.Show(DeleteFrame(e.ed, 0));
  EXPECT_TRUE(history.TakeLimitNews().TooLarge);
  EXPECT_EQ(history.Count(), 0u);
  EXPECT_FALSE(CanUndo(e.ed));
  EXPECT_EQ(e.ed.Document->FrameCount(), 2);
}
