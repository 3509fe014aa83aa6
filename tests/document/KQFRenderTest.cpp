#include "document/KQF.h"

#include <gtest/gtest.h>

using namespace kq;

namespace {

// A 3 x 1 frame: white, pure red, dark grey; alphas 255, 128, 0; the middle pixel
// is a side-colour pixel, the depths are 255, 100, 7.
struct Fixture {
  TKQF doc{3, 1};
  TKQFFrame *frame = nullptr;
  Fixture() {
    doc.AddFrames(1);
    frame = &doc.GetFrame(0);
    TKQFLayer &layer = frame->Layers[1];
    doc.EnsureLayerPlanes(layer);
    layer.Pixels = {0xFFFF, 0xF800, 0x2104};
    layer.Alpha = {255, 128, 0};
    frame->SideCols = {0, 1, 0};
    frame->ZBuffer = {255, 100, 7};
    frame->Dirty = true;
  }
};

} // namespace

TEST(KQFRender, LayerAndCompositeWidenColoursByShifting) {
  Fixture f;
  Image image(7, 7, 0x12345678); // replaced, whatever it held
  f.doc.CompositeToPNG(*f.frame, image);
  ASSERT_EQ(image.width(), 3);
  ASSERT_EQ(image.height(), 1);
  EXPECT_EQ(image.pixel(0, 0), MakeARGB(255, 248, 252, 248));
  EXPECT_EQ(image.pixel(1, 0), MakeARGB(128, 248, 0, 0));
  EXPECT_EQ(image.pixel(2, 0), MakeARGB(0, 32, 32, 32));
  EXPECT_FALSE(f.frame->Dirty); // the composite was rebuilt

  // A layer without planes renders transparent black and gets its planes.
  f.doc.AddLayers(*f.frame, 1);
  f.doc.LayerToPNG(*f.frame, image, 2);
  EXPECT_EQ(image, Image(3, 1, 0));
  EXPECT_EQ(f.frame->Layers[2].Alpha.size(), 3u);
}

TEST(KQFRender, SideViewMaskAndDepthUseTheCompositeAlpha) {
  Fixture f;
  Image image;
  f.doc.SideViewToPNG(*f.frame, image);
  // White: grey (248 + 252 + 248) div 4 = 187; as a side colour it would be green 255.
  EXPECT_EQ(image.pixel(0, 0), MakeARGB(255, 187, 187, 187));
  EXPECT_EQ(image.pixel(1, 0), MakeARGB(128, 0, 248 / 3 + 100, 0));
  EXPECT_EQ(image.pixel(2, 0), MakeARGB(0, 24, 24, 24));
  f.frame->SideCols = {1, 1, 1};
  f.doc.SideViewToPNG(*f.frame, image);
  EXPECT_EQ(image.pixel(0, 0), MakeARGB(255, 0, 255, 0));

  f.doc.SideMaskToPNG(*f.frame, image);
  EXPECT_EQ(image.pixel(2, 0), MakeARGB(0, 0, 255, 0));
  f.frame->SideCols.clear();
  f.doc.SideMaskToPNG(*f.frame, image);
  EXPECT_EQ(image.pixel(0, 0), MakeARGB(255, 0, 0, 0));
  EXPECT_EQ(image.pixel(1, 0), MakeARGB(128, 0, 0, 0));

  // Depth as grey through RGB565.
  f.doc.ZBufferToPNG(*f.frame, image);
  EXPECT_EQ(image.pixel(0, 0), MakeARGB(255, 248, 252, 248));
  EXPECT_EQ(image.pixel(1, 0), MakeARGB(128, 96, 100, 96));
  EXPECT_EQ(image.pixel(2, 0), MakeARGB(0, 0, 4, 0));
  f.frame->ZBuffer.clear();
  f.doc.ZBufferToPNG(*f.frame, image);
  EXPECT_EQ(image.pixel(0, 0), MakeARGB(255, 0, 0, 0));

  // A composite that was never built has no alpha: everything is transparent.
  TKQF bare(2, 2);
  bare.AddFrames(1);
  bare.SideViewToPNG(bare.GetFrame(0), image);
  EXPECT_EQ(image, Image(2, 2, 0));
  bare.ZBufferToPNG(bare.GetFrame(0), image);
  EXPECT_EQ(image, Image(2, 2, 0));
}
