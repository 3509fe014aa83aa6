/*
 * Exercises the in-memory TKQF document: new frames and their planes, adding, inserting and
 * deleting layers, the paint-over composite and extra points kept as six-byte records.
 */
#include "document/KQF.h"
#include "base/Error.h"

#include <gtest/gtest.h>

using namespace kq;

namespace {

// Gives the layer its planes, which also makes it visible, then fills every pixel with one colour
// and alpha; a test that wants a hidden layer must clear Visible afterwards.
void Fill(TKQF &doc, TKQFLayer &layer, uint16_t colour, uint8_t alpha) {
  doc.EnsureLayerPlanes(layer);
  std::fill(layer.Pixels.begin(), layer.Pixels.end(), colour);
  std::fill(layer.Alpha.begin(), layer.Alpha.end(), alpha);
}

} // namespace

TEST(KQFDocument, NewFrameAndEnsurePlanes) {
  TKQF doc(4, 3);
  EXPECT_EQ(doc.FileName, "Untitled");
  doc.AddFrames(2);
  TKQFFrame &f = doc.GetFrame(1);
  // Index 0 is the composite, so a frame with one layer holds two entries.
  EXPECT_EQ(f.Layers.size(), 2u);
  EXPECT_EQ(f.LayerCount(), 1);
  EXPECT_EQ(f.CurrentLayer, 1);
  EXPECT_TRUE(f.Layers[1].Pixels.empty());
  EXPECT_FALSE(f.Layers[1].Visible);
  doc.EnsureLayerPlanes(f.Layers[1]);
  EXPECT_TRUE(f.Layers[1].Visible);
  EXPECT_EQ(f.Layers[1].Pixels, std::vector<uint16_t>(12, 0));
  EXPECT_EQ(f.Layers[1].Alpha, std::vector<uint8_t>(12, 0));
  EXPECT_THROW(doc.GetFrame(2), Error);
  EXPECT_THROW(doc.GetFrame(-1), Error);
}

TEST(KQFDocument, AddInsertDeleteLayers) {
  TKQF doc(2, 2);
  doc.AddFrames(1);
  TKQFFrame &f = doc.GetFrame(0);
  // None of the next three calls changes the frame: adding zero layers, inserting at position 0
  // and inserting zero layers.
  doc.AddLayers(f, 0);
  doc.InsertLayers(f, 0, 3);
  doc.InsertLayers(f, 1, 0);
  EXPECT_EQ(f.LayerCount(), 1);

  doc.AddLayers(f, 2); // layers 1..3
  for (uint8_t j = 1; j <= 3; ++j)
    Fill(doc, f.Layers[j], j, 255);
  doc.InsertLayers(f, 2, 1);
  EXPECT_EQ(f.LayerCount(), 4);
  EXPECT_TRUE(f.Layers[2].Pixels.empty());
  EXPECT_EQ(f.Layers[3].Pixels[0], 2);
  EXPECT_EQ(f.Layers[4].Pixels[0], 3);

  doc.DeleteLayer(f, 2);
  EXPECT_EQ(f.LayerCount(), 3);
  EXPECT_EQ(f.Layers[2].Pixels[0], 2);
  EXPECT_THROW(doc.DeleteLayer(f, 0), Error);
  EXPECT_THROW(doc.DeleteLayer(f, 4), Error);
  // The frame holds 3 layers, and 3 + 253 = 256 is one more than a byte can count.
  EXPECT_THROW(doc.AddLayers(f, 253), Error);
}

TEST(KQFDocument, CompositeIsAnOpaquePaintOverOfVisibleLayers) {
  TKQF doc(3, 1);
  doc.AddFrames(1);
  TKQFFrame &f = doc.GetFrame(0);
  doc.AddLayers(f, 2);
  Fill(doc, f.Layers[1], 0x1111, 10);
  f.Layers[1].Visible = false; // layer 1 counts whatever its flag says
  Fill(doc, f.Layers[2], 0x2222, 0);
  f.Layers[2].Alpha[1] = 1; // alpha 1 replaces just as 255 does
  Fill(doc, f.Layers[3], 0x3333, 0);
  f.Layers[3].Alpha[2] = 200;
  f.Layers[3].Visible = false; // hidden: takes no part
  f.Dirty = true;
  const TKQFLayer &c = doc.GetLayer(f, 0);
  EXPECT_FALSE(f.Dirty);
  // At index 0, layer 2 is transparent and layer 3 hidden, so layer 1 shows with its own alpha 10.
  // Index 1 takes layer 2 at alpha 255. Index 2 ignores the hidden layer 3.
  EXPECT_EQ(c.Pixels, (std::vector<uint16_t>{0x1111, 0x2222, 0x1111}));
  EXPECT_EQ(c.Alpha, (std::vector<uint8_t>{10, 255, 10}));

  // A clean frame returns the stored composite even if the layers differ.
  f.Layers[1].Pixels[0] = 0x4444;
  EXPECT_EQ(doc.GetLayer(f, 0).Pixels[0], 0x1111);
}

TEST(KQFDocument, ExtraPointsAreSixBytesEach) {
  TKQF doc(101, 100);
  doc.AddFrames(1);
  TKQFFrame &f = doc.GetFrame(0);
  f.ExtraData.assign(12, 0);
  EXPECT_EQ(f.ExtraPointCount(), 2u);
  // -300 is 0xFED4 as a 16-bit value, hence the bytes D4 FE.
  f.SetExtraPoint(1, {-1, 2, -300});
  const TExtraDataPoint p = f.ExtraPoint(1);
  EXPECT_EQ(p.X, -1);
  EXPECT_EQ(p.Y, 2);
  EXPECT_EQ(p.Z, -300);
  // Little-endian X, Y, Z at bytes 6..11; the first point is left as it was.
  const std::vector<uint8_t> expected = {0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0x02, 0x00, 0xD4, 0xFE};
  EXPECT_EQ(f.ExtraData, expected);
}
