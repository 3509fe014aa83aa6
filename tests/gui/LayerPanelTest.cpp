/*
 * Drives the main window's layer panel through Window, whose prompts are scripted, and Present,
 * which loads a sprite built by MakeSprite. NumberedLayers fills layer l with colour word l, so
 * LayerColours can read the order of layers back from the first pixel of each one. Rows count from
 * zero and layers from one, so row r belongs to layer r + 1, and SelectLayer relies on that. The
 * tests cover row and picture visibility across frames, hiding a layer, selection, the add and
 * delete rules, and the limit of 255 layers.
 */
#include "editor/gui/EdLayers.h"
#include "gui/GuiTestSupport.h"
#include "widgets/ImageView.h"

#include <QFrame>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace kq;
using kqtest::LayerFill;
using kqtest::MakeSprite;
using kqtest::Present;
using kqtest::Window;

namespace {

// Layer l of every frame is filled with colour word l, opaque.
std::unique_ptr<TKQF> NumberedLayers(const std::vector<int> &counts) {
  // At 6x4 each layer plane holds 24 entries, the length the add cases expect for the new layer's
  // alpha plane.
  return MakeSprite(6, 4, counts, [](int, int l) { return LayerFill{static_cast<uint16_t>(l), 255}; });
}

// Reads Pixels[0] of layers 1 to LayerCount of the current frame. For NumberedLayers({3}) this
// yields {1, 2, 3}.
std::vector<uint16_t> LayerColours(TFrmMain &w) {
  std::vector<uint16_t> colours;
  for (int l = 1; l <= w.Ed.Frame->LayerCount(); ++l)
    colours.push_back(w.Ed.Frame->Layers[static_cast<size_t>(l)].Pixels[0]);
  return colours;
}

// Clicks the label of row layer - 1. The ASSERT ends only this helper on failure, not the calling
// test.
void SelectLayer(TFrmMain &w, int layer) {
  QTest::mouseClick(w.LayerList->Row(layer - 1).Label, Qt::LeftButton);
  ASSERT_EQ(w.Ed.Frame->CurrentLayer, layer);
}

} // namespace

// Even with no document, row labels start at "Layer 0" and run to "Layer 255". The visibility
// button of row 0 is disabled while row 1's is enabled, and every row's panel starts hidden.
TEST(LayerPanel, RowsAreNamedFromZeroAndLayerOneCannotBeHidden) {
  Window w;
  EXPECT_EQ(w->LayerList->Row(0).Label->text(), QStringLiteral("Layer 0"));
  EXPECT_EQ(w->LayerList->Row(1).Label->text(), QStringLiteral("Layer 1"));
  EXPECT_EQ(w->LayerList->Row(255).Label->text(), QStringLiteral("Layer 255"));
  EXPECT_FALSE(w->LayerList->Row(0).Button->isEnabled());
  EXPECT_TRUE(w->LayerList->Row(1).Button->isEnabled());
  for (int row = 0; row < TEdLayers::RowCount; ++row)
    ASSERT_TRUE(w->LayerList->Row(row).Panel->isHidden());
}

// Frame 1 has five layers and frame 2 has two. Moving to frame 2 sets ShownLayerCount to 2 and
// hides rows and pictures 2 to 4. Moving back makes all five pictures visible again.
TEST(LayerPanel, SwitchingFromFiveLayersToTwoHidesRowsAndPictures) {
  Window w;
  Present(*w, NumberedLayers({5, 2}));
  for (int row = 0; row < 5; ++row) {
    EXPECT_FALSE(w->LayerList->Row(row).Panel->isHidden());
    EXPECT_TRUE(w->Ed.Pictures[static_cast<size_t>(row)].Visible);
  }
  EXPECT_TRUE(w->LayerList->RowCurrent(0));
  w->NextFrameButtonClick();
  EXPECT_EQ(w->Ed.ShownLayerCount, 2);
  for (int row = 0; row < 5; ++row) {
    EXPECT_EQ(w->LayerList->Row(row).Panel->isHidden(), row >= 2) << row;
    EXPECT_EQ(w->Ed.Pictures[static_cast<size_t>(row)].Visible, row < 2) << row;
  }
  w->PrevFrameButtonClick();
  for (int row = 0; row < 5; ++row)
    EXPECT_TRUE(w->Ed.Pictures[static_cast<size_t>(row)].Visible);
}

TEST(LayerPanel, HidingALayerHidesItsPictureAndChangesThePreview) {
  Window w;
  Present(*w, NumberedLayers({3}));
  // The preview's blue channel is the top layer's colour word shifted left by three: 3 << 3 = 24
  // for layer 3, and later 2 << 3 = 16 for layer 2.
  EXPECT_EQ(w->PreviewImage->Picture().pixel(0, 0), MakeARGB(255, 0, 0, 24)); // layer 3 on top
  EXPECT_FALSE(w->Ed.Modified);
  // Row 2 is layer 3. Its button clears Visible on both picture 2 and Layers[3], marks the frame
  // dirty and adds a star to the title.
  QTest::mouseClick(w->LayerList->Row(2).Button, Qt::LeftButton);
  EXPECT_FALSE(w->Ed.Pictures[2].Visible);
  EXPECT_FALSE(w->Ed.Frame->Layers[3].Visible);
  EXPECT_FALSE(w->LayerList->Row(2).Button->isChecked());
  EXPECT_TRUE(w->Ed.Frame->Dirty);
  EXPECT_EQ(w->windowTitle(), QStringLiteral(" KQ Workshop v1.0.2.0 [Untitled*] 4x"));
  // The preview follows on its timer, which a second change does not restart.
  EXPECT_TRUE(w->PreviewTimer->isActive());
  // Calling PreviewTimerTimer directly runs the 500 ms timeout at once. It stops the timer and
  // redraws the preview without the hidden layer.
  EXPECT_EQ(w->PreviewTimer->interval(), 500);
  w->PreviewTimerTimer();
  EXPECT_FALSE(w->PreviewTimer->isActive());
  EXPECT_EQ(w->PreviewImage->Picture().pixel(0, 0), MakeARGB(255, 0, 0, 16)); // layer 2 now
  QTest::mouseClick(w->LayerList->Row(2).Button, Qt::LeftButton);
  EXPECT_TRUE(w->Ed.Pictures[2].Visible);
  EXPECT_TRUE(w->Ed.Frame->Layers[3].Visible);

  // While busy a click changes only the button; the next refresh puts it right.
  w->Ed.Busy = true;
  // With Busy set, only the button toggles, while layer 2 and picture 1 keep Visible. After Busy
  // is cleared, TrackBarChange sets the button back from the layer.
  QTest::mouseClick(w->LayerList->Row(1).Button, Qt::LeftButton);
  EXPECT_TRUE(w->Ed.Frame->Layers[2].Visible);
  EXPECT_TRUE(w->Ed.Pictures[1].Visible);
  w->Ed.Busy = false;
  w->TrackBarChange();
  EXPECT_TRUE(w->LayerList->Row(1).Button->isChecked());
}

// Selecting layer 2 points Ed.Layer at Layers[2], moves the highlight to row 1 and enables Delete.
// It leaves Modified false; selecting layer 1 disables Delete again.
TEST(LayerPanel, SelectingALayerHighlightsItsRowWithoutMarkingTheDocument) {
  Window w;
  Present(*w, NumberedLayers({3}));
  SelectLayer(*w, 2);
  EXPECT_EQ(w->Ed.Layer, &w->Ed.Frame->Layers[2]);
  EXPECT_TRUE(w->LayerList->RowCurrent(1));
  EXPECT_FALSE(w->LayerList->RowCurrent(0));
  EXPECT_TRUE(w->DeleteLayerButton->isEnabled());
  EXPECT_FALSE(w->Ed.Modified);
  SelectLayer(*w, 1);
  EXPECT_FALSE(w->DeleteLayerButton->isEnabled());
}

TEST(LayerPanel, AddAndDeleteFollowTheirInsertionRules) {
  struct Case {
    const char *what;
    int layers;
    int current;
    bool add;
    std::vector<uint16_t> colours; // afterwards, bottom first; 0 is the new empty layer
    int currentAfter;
  };
  // Add appends when layer 1 or the top layer is current. Otherwise it inserts at the current
  // number and pushes the old layer up: five layers with 3 current give {1, 2, 0, 3, 4, 5}, with
  // the new layer as 3. Delete keeps the current number unless the top was deleted, in which case
  // the new top becomes current.
  const std::vector<Case> cases{
      {"add with layer 1 current appends on top", 3, 1, true, {1, 2, 3, 0}, 4},
      {"add with the top layer current appends", 3, 3, true, {1, 2, 3, 0}, 4},
      {"add at 3 of 5 inserts below the old layer 3", 5, 3, true, {1, 2, 0, 3, 4, 5}, 3},
      {"delete 5 of 5 selects the new top", 5, 5, false, {1, 2, 3, 4}, 4},
      {"delete 2 of 5 keeps the number 2", 5, 2, false, {1, 3, 4, 5}, 2},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Window w;
    // The extra one-layer frame makes the label "1/2", so the checks also show that the edit stays
    // on frame 1.
    Present(*w, NumberedLayers({c.layers, 1}));
    SelectLayer(*w, c.current);
    QTest::mouseClick(c.add ? w->AddLayerButton : w->DeleteLayerButton, Qt::LeftButton);
    EXPECT_EQ(LayerColours(*w), c.colours);
    EXPECT_EQ(w->Ed.Frame->CurrentLayer, c.currentAfter);
    EXPECT_EQ(w->Ed.Layer, &w->Ed.Frame->Layers[static_cast<size_t>(c.currentAfter)]);
    EXPECT_TRUE(w->Ed.Modified);
    EXPECT_EQ(w->FrameLabel->text(), QStringLiteral("1/2")); // same frame
    EXPECT_EQ(w->Ed.ShownLayerCount, static_cast<int>(c.colours.size()));
    EXPECT_EQ(w->DeleteLayerButton->isEnabled(), c.currentAfter > 1);
    // Seven rows cover the largest result, six layers, plus one row that must stay hidden.
    for (int row = 0; row < 7; ++row)
      EXPECT_EQ(w->LayerList->Row(row).Panel->isHidden(), row >= static_cast<int>(c.colours.size())) << row;
    EXPECT_TRUE(w->LayerList->RowCurrent(c.currentAfter - 1));
    // The new layer is empty and visible; the composite and the preview follow at once.
    if (c.add) {
      const TKQFLayer &fresh = w->Ed.Frame->Layers[static_cast<size_t>(c.currentAfter)];
      EXPECT_EQ(fresh.Alpha, std::vector<uint8_t>(24, 0));
      EXPECT_TRUE(fresh.Visible);
    }
    // Layer 0 is the composite. When the new empty layer is on top, the one below shows through,
    // so {1, 2, 3, 0} expects 3.
    const uint16_t top = c.colours.back() != 0 ? c.colours.back() : c.colours[c.colours.size() - 2];
    EXPECT_EQ(w->Ed.Document->GetLayer(*w->Ed.Frame, 0).Pixels[0], top);
    EXPECT_EQ(w->PreviewImage->Picture().pixel(0, 0), MakeARGB(255, 0, 0, static_cast<uint8_t>(top << 3)));
  }
}

// With 255 layers the add click changes nothing and Modified stays false. Delete with layer 1
// current does nothing either, and row 254 stays shown.
TEST(LayerPanel, AFullFrameTakesNoMoreLayersAndLayerOneIsNeverDeleted) {
  Window w;
  Present(*w, NumberedLayers({255}));
  QTest::mouseClick(w->AddLayerButton, Qt::LeftButton);
  EXPECT_EQ(w->Ed.Frame->LayerCount(), 255);
  EXPECT_FALSE(w->Ed.Modified);
  w->DeleteLayerButtonClick(); // layer 1 is current: nothing happens
  EXPECT_EQ(w->Ed.Frame->LayerCount(), 255);
  EXPECT_FALSE(w->LayerList->Row(254).Panel->isHidden());
}
