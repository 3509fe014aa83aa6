/*
 * Checks the editor's selection commands on a ShownEditor. SetSelectionRect turns two corners into
 * SelectionRect, and RefreshSelectionOverlay draws that rectangle into the selection picture.
 * CopySelection, DeleteSelection and PasteIntoLayer read or write the plane of the current edit
 * type. DeleteSelection leaves a pending change that CommitUndo turns into one named history step,
 * which Undo reverses.
 */
#include "editor/core/Selection.h"
#include "colour/ViewColours.h"
#include "editor/EditorFixture.h"
#include "editor/core/EditUndo.h"

#include <gtest/gtest.h>

using namespace kq;
using kqtest::ShownEditor;

namespace {

// The overlay words are compared exactly, alpha included: 150 for the dashed frame, 50 for the
// wash and 0 where nothing is drawn.
constexpr uint32_t Y = MakeARGB(150, 255, 255, 0);  // outline yellow
constexpr uint32_t K = MakeARGB(150, 0, 0, 0);      // outline black
constexpr uint32_t W = MakeARGB(50, 255, 255, 255); // wash
constexpr uint32_t O = 0;                           // clear

// Reads a w x h block from (x0, y0) row by row, so the expected vectors below can be laid out as
// rows of the picture.
std::vector<uint32_t> Rows(const Image &image, int x0, int y0, int w, int h) {
  std::vector<uint32_t> out;
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x)
      out.push_back(image.pixel(x, y));
  return out;
}

} // namespace

TEST(Selection, CornersAreNormalisedAndSinglePixelsCountAsNone) {
  ShownEditor e(20, 12);
  // The corners can come in either order: (10, 10) and (3, 4) give inclusive edges 3 to 10 and 4
  // to 10, a rectangle 8 wide and 7 tall.
  SetSelectionRect(e.ed, 10, 10, 3, 4);
  EXPECT_EQ(e.ed.SelectionRect, TRect::FromEdges(3, 4, 10, 10));
  EXPECT_TRUE(e.ed.HasSelection());
  SetSelectionRect(e.ed, 5, 5, 5, 5);
  EXPECT_EQ(e.ed.SelectionRect, (TRect{5, 5, 1, 1}));
  EXPECT_FALSE(e.ed.HasSelection());
  SetSelectionRect(e.ed, 5, 5, 6, 5); // two pixels are a selection
  EXPECT_TRUE(e.ed.HasSelection());
  // Negative corners leave an empty rectangle rather than a one-pixel one.
  SetSelectionRect(e.ed, -1, -1, -1, -1);
  EXPECT_TRUE(e.ed.SelectionRect.Empty());
}

TEST(Selection, OverlayDrawsDashedFrameAndWashAtOneOrTwoPixelsPerSpritePixel) {
  ShownEditor e(8, 6);
  e.ed.Zoom = 1;
  // Corners (1, 1) and (5, 4) select 5 x 4 sprite pixels. At zoom 1 the frame lies on those pixels
  // themselves, so the wash covers only the inner 3 x 2.
  SetSelectionRect(e.ed, 1, 1, 5, 4);
  RefreshSelectionOverlay(e.ed);
  const TCanvasPicture &p = e.ed.Pictures[TEditorStuff::SelectionPicture];
  ASSERT_TRUE(p.Visible);
  ASSERT_EQ(p.Picture.width(), 8);
  // Top and bottom: yellow at odd distance from the left; sides: yellow on rows at even
  // distance from the top; white wash inside.
  EXPECT_EQ(Rows(p.Picture, 0, 0, 7, 6), (std::vector<uint32_t>{O, O, O, O, O, O, O, //
                                                                O, K, Y, K, Y, K, O, //
                                                                O, K, W, W, W, K, O, //
                                                                O, Y, W, W, W, Y, O, //
                                                                O, K, Y, K, Y, K, O, //
                                                                O, O, O, O, O, O, O}));

  // From zoom 2 on: twice the resolution, the frame on the outer half of the border.
  e.ed.Zoom = 4;
  // Sprite columns 6 and 7 become picture columns 12 to 15, and rows 4 and 5 become rows 8 to 11.
  // The frame takes the outer pixel of each pair, leaving a 2 x 2 wash at (13, 9).
  SetSelectionRect(e.ed, 6, 4, 7, 5);
  RefreshSelectionOverlay(e.ed);
  ASSERT_EQ(p.Picture.width(), 16);
  ASSERT_EQ(p.Picture.height(), 12);
  EXPECT_EQ(p.Content, TRect::FromEdges(12, 8, 15, 11));
  EXPECT_EQ(Rows(p.Picture, 11, 7, 5, 5), (std::vector<uint32_t>{O, O, O, O, O, //
                                                                 O, K, Y, K, Y, //
                                                                 O, K, W, W, K, //
                                                                 O, Y, W, W, Y, //
                                                                 O, K, Y, K, Y}));
  // The earlier rectangle is gone; a one-pixel-wide rectangle has one edge pixel per row.
  SetSelectionRect(e.ed, 2, 0, 2, 5);
  RefreshSelectionOverlay(e.ed);
  // Sprite column 2, rows 0 to 5, becomes picture columns 4 and 5 over all 12 rows. Both columns
  // are frame, so there are 24 nonzero words and none left over from the previous rectangle.
  int opaque = 0;
  for (size_t i = 0; i < p.Picture.pixelCount(); ++i)
    opaque += p.Picture.data()[i] != 0 ? 1 : 0;
  EXPECT_EQ(opaque, 2 * 12);
  SetSelectionRect(e.ed, 3, 3, 3, 3);
  RefreshSelectionOverlay(e.ed);
  EXPECT_FALSE(p.Visible);
}

TEST(Selection, CopyTakesWhatTheEditTypeShowsColoursUnderAlphaZeroIncluded) {
  ShownEditor e(6, 5);
  e.Layer(1).Alpha[e.At(2, 1)] = 0;
  SetSelectionRect(e.ed, 1, 1, 3, 3);
  // Copy position (1, 0) is sprite pixel (2, 1). Its alpha is 0, but the RGB still comes from the
  // stored colour word.
  Image copy = CopySelection(e.ed);
  ASSERT_EQ(copy.width(), 3);
  ASSERT_EQ(copy.height(), 3);
  const uint16_t w = e.Layer(1).Pixels[e.At(2, 1)];
  EXPECT_EQ(copy.pixel(1, 0), MakeARGB(0, Red16(w), Green16(w), Blue16(w)));
  EXPECT_EQ(AlphaOf(copy.pixel(0, 0)), 255);

  // In edit type 2 the copy holds the z-buffer's view colour at full alpha; sprite (3, 3) is copy
  // position (2, 2).
  e.SetEditType(2);
  e.ed.Frame->ZBuffer[e.At(3, 3)] = 90;
  copy = CopySelection(e.ed);
  EXPECT_EQ(copy.pixel(2, 2), ColorToARGB(ZBufferViewColor(90), 255));
}

TEST(Selection, DeleteClearsThePlaneOfTheEditTypeAsOnePendingStep) {
  ShownEditor e(6, 5);
  const std::vector<uint16_t> colours = e.Layer(1).Pixels;
  SetSelectionRect(e.ed, 1, 1, 3, 2);
  ASSERT_TRUE(DeleteSelection(e.ed));
  EXPECT_EQ(e.Layer(1).Pixels, colours); // colour words stay, invisible
  EXPECT_EQ(e.Layer(1).Alpha[e.At(1, 1)], 0);
  EXPECT_EQ(e.Layer(1).Alpha[e.At(3, 2)], 0);
  EXPECT_EQ(e.Layer(1).Alpha[e.At(4, 2)], 255);
  EXPECT_EQ(AlphaOf(e.ed.Pictures[0].Picture.pixel(2, 2)), 0);
  EXPECT_EQ(e.ed.DirtyRect, e.ed.SelectionRect);
  CommitUndo(e.ed, TPixelAction::Delete);
  ASSERT_EQ(e.ed.History.Count(), 1u);
  // The literal is split so that the 2 is not read as part of the hex escape before it.
  EXPECT_EQ(e.ed.History.Step(0).Name(), "Delete 3\xC3\x97"
                                         "2");
  ASSERT_TRUE(e.Undo());
  // The 6 x 5 fixture starts fully opaque, so undo brings back 30 alpha values of 255.
  EXPECT_EQ(e.Layer(1).Alpha, std::vector<uint8_t>(30, 255));

  e.SetEditType(1);
  e.ed.Frame->SideCols.assign(30, 255);
  CommitUndo(e.ed);
  ASSERT_TRUE(DeleteSelection(e.ed));
  // In edit type 1 the same selection clears only the side-colour plane; (0, 0) lies outside it
  // and keeps 255.
  EXPECT_EQ(e.ed.Frame->SideCols[e.At(2, 2)], 0);
  EXPECT_EQ(e.ed.Frame->SideCols[e.At(0, 0)], 255);
  SetSelectionRect(e.ed, 4, 4, 4, 4);
  EXPECT_FALSE(DeleteSelection(e.ed)); // one pixel is no selection
}

TEST(Selection, PasteWritesColourWordsAndAlphaClippedToTheFrame) {
  ShownEditor e(6, 5);
  Image picture(4, 3);
  // Alpha grows by 60 and red by 8 per column, green by 4 per row, and blue stays 200, so each
  // pasted value shows which source pixel it came from.
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x)
      picture.setPixel(x, y, MakeARGB(static_cast<uint8_t>(x * 60), static_cast<uint8_t>(8 * x), 4 * y, 200));
  // Without a selection at (0, 0).
  EXPECT_EQ(PasteIntoLayer(e.ed, picture), (TRect{0, 0, 4, 3}));
  // Picture pixel (3, 2) has alpha 180 and RGB (24, 8, 200). The RGB is packed into the 16-bit
  // word, and the alpha plane takes 180 unchanged.
  EXPECT_EQ(e.Layer(1).Pixels[e.At(3, 2)], RGBToColor16(24, 8, 200));
  EXPECT_EQ(e.Layer(1).Alpha[e.At(3, 2)], 180);
  EXPECT_EQ(e.Layer(1).Alpha[e.At(0, 1)], 0);
  EXPECT_EQ(e.Layer(1).Pixels[e.At(0, 1)], RGBToColor16(0, 4, 200)); // kept under alpha 0
  // At the selection's corner, cut off by the frame's edge.
  SetSelectionRect(e.ed, 4, 3, 5, 4);
  // From (4, 3) only a 2 x 2 corner of the 4 x 3 picture fits the 6 x 5 frame; sprite (5, 4) takes
  // picture pixel (1, 1), with alpha 60 and RGB (8, 4, 200).
  EXPECT_EQ(PasteIntoLayer(e.ed, picture), (TRect{4, 3, 2, 2}));
  EXPECT_EQ(e.Layer(1).Pixels[e.At(5, 4)], RGBToColor16(8, 4, 200));
  EXPECT_EQ(e.ed.DirtyRect, TRect::FromEdges(0, 0, 5, 4));
  // Only into the colours of a layer.
  e.SetEditType(2);
  EXPECT_TRUE(PasteIntoLayer(e.ed, picture).Empty());
}
