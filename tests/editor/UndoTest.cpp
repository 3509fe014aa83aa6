#include "editor/EditorFixture.h"
#include "editor/core/DrawingTools.h"
#include "editor/core/EditUndo.h"
#include "editor/core/UndoSystem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace kq;
using kqtest::ShownEditor;

namespace {

TUndoRecord Record(uint16_t key, size_t bytes, uint8_t tag = 0) {
  TUndoRecord r;
  r.Area = {0, 0, 1, 1};
  r.Key = key;
  r.Data.assign(bytes, tag);
  return r;
}

std::vector<uint16_t> Keys(const TUndoList &list) {
  std::vector<uint16_t> keys;
  for (const TUndoRecord &r : list)
    keys.push_back(r.Key);
  return keys;
}

std::vector<uint8_t> Tags(const TUndoList &list) {
  std::vector<uint8_t> tags;
  for (const TUndoRecord &r : list)
    tags.push_back(r.Data.empty() ? 0 : r.Data[0]);
  return tags;
}

void Pencil(ShownEditor &e, std::initializer_list<std::pair<int, int>> pixels, int slot = 1) {
  e.ed.Tool = PencilTool;
  for (auto [x, y] : pixels)
    ApplyTool(e.ed, x, y, slot);
}

} // namespace

TEST(UndoSystem, LayerDeleteAndInsertRenumberKeysInBothLists) {
  TUndoSystem undo;
  for (int key : {1, 2, 3, 4, int{SideColsKey}, int{ZBufferKey}, 2})
    undo.Append(undo.UndoList, Record(static_cast<uint16_t>(key), 10));
  undo.Append(undo.RedoList, Record(3, 10));
  undo.Append(undo.RedoList, Record(2, 10));

  undo.DropLayerRecords(2);
  EXPECT_EQ(Keys(undo.UndoList), (std::vector<uint16_t>{1, 2, 3, SideColsKey, ZBufferKey}));
  EXPECT_EQ(Keys(undo.RedoList), (std::vector<uint16_t>{2}));
  undo.ShiftLayerRecords(2);
  EXPECT_EQ(Keys(undo.UndoList), (std::vector<uint16_t>{1, 3, 4, SideColsKey, ZBufferKey}));
  EXPECT_EQ(Keys(undo.RedoList), (std::vector<uint16_t>{3}));
  EXPECT_EQ(TUndoSystem::CountRecords(undo.UndoList, 3), 1);
  EXPECT_EQ(undo.Bytes(), 6 * Record(1, 10).Bytes());
}

TEST(UndoSystem, StepTakesTheNewestRecordOfTheKeyAndHandsItToTheRoutine) {
  TUndoSystem undo;
  std::vector<uint8_t> applied;
  undo.SetApplyRoutine([&](TUndoRecord &r, TUndoList &target) {
    applied.push_back(r.Data[0]);
    target.push_back(Record(r.Key, 1, static_cast<uint8_t>(100 + r.Data[0])));
  });
  undo.Append(undo.UndoList, Record(1, 4, 1));
  undo.Append(undo.UndoList, Record(2, 4, 2));
  undo.Append(undo.UndoList, Record(1, 4, 3));
  EXPECT_TRUE(undo.UndoStep(undo.UndoList, undo.RedoList, 1));
  EXPECT_TRUE(undo.UndoStep(undo.UndoList, undo.RedoList, 1));
  EXPECT_FALSE(undo.UndoStep(undo.UndoList, undo.RedoList, 1));
  EXPECT_EQ(applied, (std::vector<uint8_t>{3, 1}));
  EXPECT_EQ(Tags(undo.UndoList), (std::vector<uint8_t>{2}));
  EXPECT_EQ(Tags(undo.RedoList), (std::vector<uint8_t>{103, 101}));
}

TEST(UndoSystem, PastTheLimitTheOldestUndoRecordsGoFirstThenTheOldestRedoRecords) {
  TUndoSystem undo;
  const size_t one = Record(1, 100).Bytes();
  undo.ByteLimit = 4 * one;
  undo.Append(undo.RedoList, Record(1, 100, 10));
  undo.Append(undo.RedoList, Record(1, 100, 11));
  undo.Append(undo.UndoList, Record(1, 100, 1));
  undo.Append(undo.UndoList, Record(2, 100, 2));
  EXPECT_EQ(undo.Bytes(), 4 * one);
  undo.Append(undo.UndoList, Record(1, 100, 3));
  EXPECT_EQ(Tags(undo.UndoList), (std::vector<uint8_t>{2, 3}));
  EXPECT_EQ(Tags(undo.RedoList), (std::vector<uint8_t>{10, 11}));
  // The redo list loses records only once the undo list is empty.
  undo.Append(undo.RedoList, Record(1, 100 + 2 * one, 12));
  EXPECT_TRUE(undo.UndoList.empty());
  EXPECT_EQ(Tags(undo.RedoList), (std::vector<uint8_t>{11, 12}));
  EXPECT_LE(undo.Bytes(), undo.ByteLimit);
  EXPECT_EQ(MaxUndoBytes, size_t{256} << 20);
}

TEST(UndoSystem, TheBoundSaysOnceThatOldStepsWentAndWhenAStepIsTooLarge) {
  TUndoSystem undo;
  const size_t one = Record(1, 100).Bytes();
  undo.ByteLimit = 3 * one;
  for (uint8_t tag = 1; tag <= 3; ++tag)
    undo.Append(undo.UndoList, Record(1, 100, tag));
  EXPECT_FALSE(undo.TakeLimitNews().DroppedOldest);
  undo.Append(undo.UndoList, Record(1, 100, 4));
  TUndoLimitNews news = undo.TakeLimitNews();
  EXPECT_TRUE(news.DroppedOldest);
  EXPECT_FALSE(news.TooLarge);
  EXPECT_FALSE(undo.TakeLimitNews().DroppedOldest); // taken
  undo.Append(undo.UndoList, Record(1, 100, 5));
  EXPECT_FALSE(undo.TakeLimitNews().DroppedOldest); // said once for this history
  EXPECT_EQ(Tags(undo.UndoList), (std::vector<uint8_t>{3, 4, 5}));

  // A new record that fits is never the one to go, however full the redo list is.
  undo.Append(undo.RedoList, Record(2, 100, 9));
  EXPECT_EQ(Tags(undo.UndoList), (std::vector<uint8_t>{4, 5}));
  EXPECT_EQ(Tags(undo.RedoList), (std::vector<uint8_t>{9}));

  // Too large on its own: it is not kept, nor is anything before it.
  undo.Append(undo.UndoList, Record(1, 3 * one, 6));
  news = undo.TakeLimitNews();
  EXPECT_TRUE(news.TooLarge);
  EXPECT_TRUE(undo.UndoList.empty() && undo.RedoList.empty());
  EXPECT_EQ(undo.Bytes(), 0u);

  // A new history may say it again.
  undo.ClearUndo();
  for (uint8_t tag = 1; tag <= 4; ++tag)
    undo.Append(undo.UndoList, Record(1, 100, tag));
  EXPECT_TRUE(undo.TakeLimitNews().DroppedOldest);
}

TEST(EditUndo, AStrokeBecomesOneRecordOfItsRectangleFromBeforeTheStroke) {
  ShownEditor e(12, 10, 2);
  e.SelectLayer(2);
  std::vector<uint8_t> expected;
  for (int y = 5; y <= 6; ++y)
    for (int x = 5; x <= 7; ++x) {
      const uint16_t w = e.Layer(2).Pixels[e.At(x, y)];
      expected.push_back(static_cast<uint8_t>(w & 0xFF));
      expected.push_back(static_cast<uint8_t>(w >> 8));
    }
  expected.insert(expected.end(), 6, 255);
  for (int y = 5; y <= 6; ++y) // some alpha that is not 255, to see it comes from before
    for (int x = 5; x <= 7; ++x)
      e.Layer(2).Alpha[e.At(x, y)] = static_cast<uint8_t>(x * 10 + y);
  CommitUndo(e.ed); // taken as the state before the stroke
  for (size_t k = 0; k < 6; ++k)
    expected[12 + k] = static_cast<uint8_t>((5 + k % 3) * 10 + 5 + k / 3);

  Pencil(e, {{5, 5}, {6, 5}, {7, 6}});
  EXPECT_EQ(e.ed.DirtyRect, TRect::FromEdges(5, 5, 7, 6));
  CommitUndo(e.ed);
  ASSERT_EQ(e.ed.Undo.UndoList.size(), 1u);
  const TUndoRecord &r = e.ed.Undo.UndoList.front();
  EXPECT_EQ(r.Area, (TRect{5, 5, 3, 2}));
  EXPECT_EQ(r.Key, 2);
  EXPECT_EQ(r.Data, expected);
  EXPECT_TRUE(e.ed.DirtyRect.Empty());
}

TEST(EditUndo, StrokesCommittedApartAreUndoneSeparatelyAndRedoneExactly) {
  ShownEditor e(8, 8);
  const std::vector<uint16_t> before = e.Layer(1).Pixels;
  Pencil(e, {{1, 1}, {2, 1}});
  CommitUndo(e.ed);
  const std::vector<uint16_t> afterFirst = e.Layer(1).Pixels;
  Pencil(e, {{6, 6}});
  CommitUndo(e.ed);
  const std::vector<uint16_t> afterSecond = e.Layer(1).Pixels;

  ASSERT_TRUE(UndoCurrentPlane(e.ed));
  EXPECT_EQ(e.Layer(1).Pixels, afterFirst);
  ASSERT_TRUE(UndoCurrentPlane(e.ed));
  EXPECT_EQ(e.Layer(1).Pixels, before);
  EXPECT_FALSE(UndoCurrentPlane(e.ed));
  EXPECT_FALSE(CanUndo(e.ed));
  EXPECT_TRUE(CanRedo(e.ed));
  // The shown picture follows the plane.
  EXPECT_EQ(e.ed.Pictures[0].Picture.pixel(6, 6) & 0xFFFFFF,
            MakeARGB(0, Red16(before[e.At(6, 6)]), Green16(before[e.At(6, 6)]), Blue16(before[e.At(6, 6)])));
  ASSERT_TRUE(RedoCurrentPlane(e.ed));
  ASSERT_TRUE(RedoCurrentPlane(e.ed));
  EXPECT_EQ(e.Layer(1).Pixels, afterSecond);
  EXPECT_FALSE(CanRedo(e.ed));
  EXPECT_TRUE(e.ed.Frame->Dirty);
}

TEST(EditUndo, DrawingAfterUndoDropsOnlyThatPlanesRedoRecords) {
  ShownEditor e(8, 8, 3);
  for (int layer : {2, 3}) {
    e.SelectLayer(layer);
    Pencil(e, {{1, 1}});
    CommitUndo(e.ed);
    ASSERT_TRUE(UndoCurrentPlane(e.ed));
  }
  // Layer 2's redo record survives a visit to layer 3 and back.
  e.SelectLayer(2);
  EXPECT_TRUE(CanRedo(e.ed));
  e.SelectLayer(3);
  Pencil(e, {{2, 2}});
  CommitUndo(e.ed);
  EXPECT_EQ(TUndoSystem::CountRecords(e.ed.Undo.RedoList, 3), 0);
  EXPECT_EQ(TUndoSystem::CountRecords(e.ed.Undo.RedoList, 2), 1);
}

TEST(EditUndo, SwitchingFramesEmptiesTheHistory) {
  ShownEditor e(8, 8, 2, 1, [](int, int, size_t) { return uint16_t{0}; });
  Pencil(e, {{1, 1}});
  CommitUndo(e.ed);
  ASSERT_TRUE(UndoCurrentPlane(e.ed));
  e.ShowFrame(1);
  e.ShowFrame(0);
  EXPECT_TRUE(e.ed.Undo.UndoList.empty());
  EXPECT_TRUE(e.ed.Undo.RedoList.empty());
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
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 5; ++x)
        Pencil(e, {{x, y}});
    CommitUndo(e.ed);
    const std::vector<uint16_t> drawnPixels = e.Layer(1).Pixels;
    const std::vector<uint8_t> drawnSide = e.ed.Frame->SideCols;
    const std::vector<uint8_t> drawnDepth = e.ed.Frame->ZBuffer;
    for (int i = 0; i < 5; ++i) {
      ASSERT_TRUE(UndoCurrentPlane(e.ed)) << type;
      ASSERT_EQ(e.ed.Undo.RedoList.back().Area, (TRect{0, 0, 5, 4}));
      ASSERT_TRUE(RedoCurrentPlane(e.ed));
      ASSERT_EQ(e.ed.Undo.UndoList.back().Area, (TRect{0, 0, 5, 4}));
    }
    EXPECT_EQ(e.Layer(1).Pixels, drawnPixels);
    EXPECT_EQ(e.ed.Frame->SideCols, drawnSide);
    EXPECT_EQ(e.ed.Frame->ZBuffer, drawnDepth);
    ASSERT_TRUE(UndoCurrentPlane(e.ed));
    EXPECT_EQ(e.Layer(1).Pixels, pixels) << type;
    EXPECT_EQ(e.Layer(1).Alpha, alpha);
    EXPECT_EQ(e.ed.Frame->SideCols, side);
    EXPECT_EQ(e.ed.Frame->ZBuffer, depth);
    // The snapshot still equals the plane: a small stroke now records the right pixels.
    Pencil(e, {{2, 2}});
    CommitUndo(e.ed);
    ASSERT_TRUE(UndoCurrentPlane(e.ed));
    EXPECT_EQ(e.Layer(1).Pixels, pixels);
    EXPECT_EQ(e.ed.Frame->SideCols, side);
    EXPECT_EQ(e.ed.Frame->ZBuffer, depth);
  }
}

TEST(EditUndo, ChangingTheLayerOrEditTypeCommitsThePendingStrokeForItsOwnPlane) {
  ShownEditor e(6, 6, 2);
  const std::vector<uint16_t> layer1 = e.Layer(1).Pixels;
  Pencil(e, {{3, 3}});
  e.SelectLayer(2); // the row click commits with layer 1's snapshot
  ASSERT_EQ(e.ed.Undo.UndoList.size(), 1u);
  EXPECT_EQ(e.ed.Undo.UndoList.back().Key, 1);
  e.SelectLayer(1);
  ASSERT_TRUE(UndoCurrentPlane(e.ed));
  EXPECT_EQ(e.Layer(1).Pixels, layer1);

  e.SetEditType(1);
  Pencil(e, {{4, 4}});
  e.SetEditType(2);
  EXPECT_EQ(e.ed.Undo.UndoList.back().Key, SideColsKey);
  EXPECT_EQ(e.ed.UndoKey, ZBufferKey);
}
