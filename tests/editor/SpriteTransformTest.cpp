// The whole-sprite commands: each compared through its .kqf bytes with a sprite built
// directly with the content it should have, each undone and redone to the same bytes,
// and the changes that cannot be made refused with nothing changed.
#include "editor/core/SpriteTransform.h"
#include "base/Error.h"
#include "editor/EditorFixture.h"
#include "editor/core/SpriteCommands.h"
#include "editor/core/SpriteStep.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace kq;
using kqtest::ShownEditor;

namespace {

struct Pos {
  int X, Y;
};
// Where a pixel of the sprite built comes from in the source picture, or nothing (transparent).
using Source = std::function<std::optional<Pos>(int x, int y)>;

// Two frames: frame 0 has two layers (the top one hidden) and a side-colour plane, frame 1
// one layer and a z-buffer plane; frame 0 has three extra data points (`points`), frame 1
// none. Pixel (x, y) takes its content from source pixel `from(x, y)` of a fixed pattern
// (whose pixels in the left column and bottom row of frame 1 are transparent).
TKQF Build(int w, int h, const Source &from, const std::vector<TExtraDataPoint> &points) {
  TKQF doc(static_cast<uint16_t>(w), static_cast<uint16_t>(h));
  doc.AddFrames(2);
  doc.AddLayers(doc.GetFrame(0), 1);
  for (int f = 0; f < 2; ++f) {
    TKQFFrame &frame = doc.GetFrame(f);
    for (int l = 1; l <= frame.LayerCount(); ++l)
      doc.EnsureLayerPlanes(frame.Layers[static_cast<size_t>(l)]);
    (f == 0 ? frame.SideCols : frame.ZBuffer).assign(doc.PlaneSize(), 0);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const std::optional<Pos> p = from(x, y);
        if (!p)
          continue;
        const size_t i = static_cast<size_t>(y) * w + x;
        for (int l = 1; l <= frame.LayerCount(); ++l) {
          TKQFLayer &layer = frame.Layers[static_cast<size_t>(l)];
          layer.Pixels[i] = static_cast<uint16_t>(1000 * f + 100 * l + 10 * p->Y + p->X);
          const bool clear = f == 1 && (p->X == 0 || p->Y == 3);
          layer.Alpha[i] = clear ? 0 : static_cast<uint8_t>(50 + 10 * p->X + p->Y + l);
        }
        if (f == 0)
          frame.SideCols[i] = static_cast<uint8_t>((p->X + p->Y) % 2);
        else
          frame.ZBuffer[i] = static_cast<uint8_t>(20 + p->X * 4 + p->Y);
      }
    frame.Dirty = true;
  }
  doc.GetFrame(0).Layers[2].Visible = false;
  doc.GetFrame(0).SetExtraPoints(points);
  return doc;
}

// The source picture is 5 x 4: odd width, even height, centre (2, 2).
constexpr int SW = 5;
constexpr int SH = 4;
std::optional<Pos> Inside(int x, int y) {
  if (x < 0 || y < 0 || x >= SW || y >= SH)
    return std::nullopt;
  return Pos{x, y};
}
// Points on the centre and at the edges: (2, 2), (0, 3), (4, 0) in pixels.
const std::vector<TExtraDataPoint> SourcePoints = {{0, 0, 7}, {-2, 1, -3}, {2, -2, 0}};

TKQF SourceSprite() {
  return Build(SW, SH, Inside, SourcePoints);
}

using Saved = kqtest::SavedBytes;

struct Case {
  const char *name;
  TSpriteChange change;
  int w, h;
  Source from; // in the source's pixels
  std::vector<TExtraDataPoint> points;
};

std::vector<Case> Cases() {
  auto canvas = [](int w, int h, TAnchor a) { return CanvasSizeChange(SourceSprite(), w, h, a); };
  return {
      {"canvas grown, centred", canvas(8, 6, TAnchor::Centre), 8, 6,
       [](int x, int y) { return Inside(x - 2, y - 1); }, SourcePoints},
      {"canvas grown, north-west",
       canvas(8, 6, TAnchor::NorthWest),
       8,
       6,
       Inside,
       {{-2, -1, 7}, {-4, 0, -3}, {0, -3, 0}}},
      {"canvas shrunk, south-east",
       canvas(3, 3, TAnchor::SouthEast),
       3,
       3,
       [](int x, int y) { return Inside(x + 2, y + 1); },
       {{-1, 0, 7}, {-3, 1, -3}, {1, -2, 0}}},
      {"canvas north: taller, narrower",
       canvas(4, 7, TAnchor::North),
       4,
       7,
       Inside,
       {{0, -1, 7}, {-2, 0, -3}, {2, -3, 0}}},
      {"crop reaching past the edge",
       CropChange({3, -1, 4, 3}),
       4,
       3,
       [](int x, int y) { return Inside(x + 3, y - 1); },
       {{-3, 2, 7}, {-5, 3, -3}, {-1, 0, 0}}},
      {"scale x2",
       TSpriteChange::Scale(true, 2),
       10,
       8,
       [](int x, int y) { return Inside(x / 2, y / 2); },
       {{0, 0, 7}, {-4, 2, -3}, {4, -4, 0}}},
      {"scale x3",
       TSpriteChange::Scale(true, 3),
       15,
       12,
       [](int x, int y) { return Inside(x / 3, y / 3); },
       {{0, 0, 7}, {-6, 3, -3}, {6, -6, 0}}},
      {"flip horizontal",
       TSpriteChange::Flip(TSpriteOp::FlipHorizontal),
       SW,
       SH,
       [](int x, int y) { return Inside(SW - 1 - x, y); },
       {{0, 0, 7}, {2, 1, -3}, {-2, -2, 0}}},
      {"flip vertical",
       TSpriteChange::Flip(TSpriteOp::FlipVertical),
       SW,
       SH,
       [](int x, int y) { return Inside(x, SH - 1 - y); },
       {{0, -1, 7}, {-2, -2, -3}, {2, 1, 0}}},
      {"rotate 180",
       TSpriteChange::Flip(TSpriteOp::Rotate180),
       SW,
       SH,
       [](int x, int y) { return Inside(SW - 1 - x, SH - 1 - y); },
       {{0, -1, 7}, {2, -2, -3}, {-2, 1, 0}}},
  };
}

// The editor showing frame 1 of doc.
struct Editor : ShownEditor {
  explicit Editor(TKQF doc) : ShownEditor(1, 1) {
    ed.Document = std::make_unique<TKQF>(std::move(doc));
    ShowFrame(1);
  }
};

} // namespace

TEST(SpriteTransform, EachChangeGivesTheSpriteBuiltDirectlyAndUndoesToTheSameBytes) {
  for (const Case &c : Cases()) {
    SCOPED_TRACE(c.name);
    Saved saved;
    TKQF expected = Build(c.w, c.h, c.from, c.points);
    const std::vector<uint8_t> want = saved(expected);

    TKQF direct = SourceSprite();
    ApplySpriteChange(direct, c.change);
    EXPECT_EQ(saved(direct), want);

    Editor e(SourceSprite());
    const std::vector<uint8_t> before = saved(*e.ed.Document);
    e.Show(RunStep(e.ed, std::make_unique<TSpriteStep>(c.change, "x", 1)));
    ASSERT_EQ(e.ed.History.Count(), 1U);
    EXPECT_EQ(e.ed.Width(), c.w);
    EXPECT_EQ(e.ed.LastFrameIndex, 1);
    EXPECT_EQ(e.ed.Pictures[0].Picture.width(), c.w);
    EXPECT_EQ(saved(*e.ed.Document), want);
    ASSERT_TRUE(e.Undo());
    EXPECT_EQ(e.ed.Width(), SW);
    EXPECT_EQ(saved(*e.ed.Document), before);
    ASSERT_TRUE(e.Redo());
    EXPECT_EQ(saved(*e.ed.Document), want);
  }
}

TEST(SpriteTransform, ScalingDownUndoesScalingUpAndIsRefusedWhenItWouldLosePixels) {
  Saved saved;
  TKQF source = SourceSprite();
  const std::vector<uint8_t> want = saved(source);
  for (int n : {2, 3, 4}) {
    TKQF doc = SourceSprite();
    ApplySpriteChange(doc, TSpriteChange::Scale(true, n));
    ApplySpriteChange(doc, TSpriteChange::Scale(false, n));
    EXPECT_EQ(saved(doc), want) << n;
  }
  // A colour under alpha 0 shows nowhere, so it does not stop the scaling.
  TKQF doc = SourceSprite();
  ApplySpriteChange(doc, TSpriteChange::Scale(true, 2));
  doc.GetFrame(1).Layers[1].Pixels[0] ^= 1; // (0, 0) of frame 1 is transparent
  EXPECT_NO_THROW(CheckSpriteChange(doc, TSpriteChange::Scale(false, 2)));

  struct Refused {
    const char *name;
    std::function<void(TKQF &)> spoil;
    int factor;
  };
  const std::vector<Refused> refused = {
      {"not a multiple", [](TKQF &) {}, 3},
      {"hidden layer's alpha", [](TKQF &d) { d.GetFrame(0).Layers[2].Alpha[11] ^= 1; }, 2},
      {"opaque colour", [](TKQF &d) { d.GetFrame(0).Layers[1].Pixels[11] ^= 1; }, 2},
      {"side colours", [](TKQF &d) { d.GetFrame(0).SideCols[11] ^= 1; }, 2},
      {"depths", [](TKQF &d) { d.GetFrame(1).ZBuffer[79] ^= 1; }, 2},
      {"factor 5", [](TKQF &) {}, 5},
  };
  for (const Refused &r : refused) {
    SCOPED_TRACE(r.name);
    TKQF spoiled = SourceSprite();
    ApplySpriteChange(spoiled, TSpriteChange::Scale(true, 2));
    r.spoil(spoiled);
    const std::vector<uint8_t> bytes = saved(spoiled);
    EXPECT_THROW(ApplySpriteChange(spoiled, TSpriteChange::Scale(false, r.factor)), Error);
    EXPECT_EQ(saved(spoiled), bytes);
  }
}

TEST(SpriteTransform, SizesAndPointsThatCannotBeStoredAreRefused) {
  TKQF doc = SourceSprite();
  for (const auto &[w, h] : std::vector<std::pair<int, int>>{{0, 4}, {5, 0}, {65536, 4}, {-3, 4}})
    EXPECT_THROW(CheckSpriteChange(doc, CanvasSizeChange(doc, w, h, TAnchor::Centre)), Error)
        << w << "x" << h;
  EXPECT_NO_THROW(CheckSpriteChange(doc, CanvasSizeChange(doc, 65535, 1, TAnchor::Centre)));
  EXPECT_THROW(CheckSpriteChange(doc, TSpriteChange::Scale(true, 9)), Error);
  EXPECT_THROW(CheckSpriteChange(doc, TSpriteChange::Scale(true, 1)), Error);

  // 4000 x 4000 with a layer, side colours and depths: 5 bytes a pixel, 5 GB at 32000 x 32000.
  TKQF large(4000, 4000);
  large.AddFrames(1);
  large.EnsureLayerPlanes(large.GetFrame(0).Layers[1]);
  large.GetFrame(0).SideCols.assign(large.PlaneSize(), 0);
  large.GetFrame(0).ZBuffer.assign(large.PlaneSize(), 0);
  EXPECT_THROW(CheckSpriteChange(large, TSpriteChange::Scale(true, 8)), Error);
  EXPECT_NO_THROW(CheckSpriteChange(large, TSpriteChange::Scale(true, 4)));

  // The centre of an odd width mirrors a point at -32768 to +32768.
  doc.GetFrame(1).SetExtraPoints({{-32768, 0, 0}});
  EXPECT_THROW(CheckSpriteChange(doc, TSpriteChange::Flip(TSpriteOp::FlipHorizontal)), Error);
  EXPECT_NO_THROW(CheckSpriteChange(doc, TSpriteChange::Flip(TSpriteOp::FlipVertical)));
  EXPECT_THROW(CheckSpriteChange(doc, TSpriteChange::Scale(true, 2)), Error);
  EXPECT_THROW(CheckSpriteChange(doc, CanvasSizeChange(doc, 7, 4, TAnchor::West)), Error);
}

TEST(SpriteTransform, TrimKeepsEveryOpaquePixelInAnEvenCanvasCentredLikeBefore) {
  // 12 x 10, centre (6, 5); opaque pixels at (3, 4) in frame 0's hidden layer and at
  // (7, 2) in frame 1: 3 columns left of the centre and 3 rows above it.
  TKQF doc(12, 10);
  doc.AddFrames(3); // frame 2 stays empty
  doc.AddLayers(doc.GetFrame(0), 1);
  for (auto &f : doc.Frames)
    for (size_t l = 1; l < f->Layers.size(); ++l)
      doc.EnsureLayerPlanes(f->Layers[l]);
  doc.GetFrame(0).Layers[2].Visible = false;
  doc.GetFrame(0).Layers[2].Alpha[4 * 12 + 3] = 9;
  doc.GetFrame(1).Layers[1].Alpha[2 * 12 + 7] = 255;
  doc.GetFrame(1).SetExtraPoints({{1, 1, 1}});
  EXPECT_EQ(OpaqueBounds(doc), TRect::FromEdges(3, 2, 7, 4));

  Editor e(std::move(doc));
  const TTrimResult r = TrimSprite(e.ed);
  ASSERT_TRUE(r.Place);
  EXPECT_EQ(r.Text, "Trimmed 12\u00d710 \u2192 6\u00d76");
  EXPECT_EQ(e.ed.History.Step(0).Name(), "Trim 12\u00d710 \u2192 6\u00d76");
  const TKQF &t = *e.ed.Document;
  ASSERT_EQ(t.Width, 6);
  ASSERT_EQ(t.Height, 6);
  EXPECT_EQ(t.GetFrame(0).Layers[2].Alpha[2 * 6 + 0], 9);
  EXPECT_EQ(t.GetFrame(1).Layers[1].Alpha[0 * 6 + 4], 255);
  EXPECT_EQ(t.GetFrame(1).ExtraPoint(0).X, 1); // the centre stayed on its pixel
  EXPECT_EQ(t.GetFrame(1).ExtraPoint(0).Y, 1);

  const TTrimResult again = TrimSprite(e.ed);
  EXPECT_FALSE(again.Place);
  EXPECT_EQ(e.ed.History.Count(), 1U);

  TKQF blank(4, 4);
  blank.AddFrames(2);
  Editor empty(std::move(blank));
  EXPECT_FALSE(TrimSprite(empty.ed).Place);
  EXPECT_EQ(empty.ed.History.Count(), 0U);
}

TEST(SpriteTransform, CommandsAreNamedStepsAndCropNeedsASelection) {
  Editor e(SourceSprite());
  EXPECT_THROW(CropToSelection(e.ed), Error);
  e.Show(ChangeCanvasSize(e.ed, 64, 64, TAnchor::Centre));
  e.Show(ScaleSprite(e.ed, true, 2));
  e.Show(ScaleSprite(e.ed, false, 2));
  e.Show(FlipSprite(e.ed, TSpriteOp::FlipHorizontal));
  e.Show(FlipSprite(e.ed, TSpriteOp::Rotate180));
  e.ed.SelectionRect = {1, 2, 30, 20};
  e.Show(CropToSelection(e.ed));
  std::vector<std::string> names;
  for (size_t i = 0; i < e.ed.History.Count(); ++i)
    names.push_back(e.ed.History.Step(i).Name());
  EXPECT_EQ(names, (std::vector<std::string>{"Canvas Size 64\u00d764", "Scale \u00d72", "Scale 1/2",
                                             "Flip Horizontal", "Rotate 180\u00b0",
                                             "Crop to Selection 30\u00d720"}));
  EXPECT_EQ(e.ed.Width(), 30);
  EXPECT_THROW(ScaleSprite(e.ed, false, 4), Error); // 30 x 20 is no multiple of 4
  EXPECT_EQ(e.ed.History.Count(), 6U);
}
