// The pictures of the companion-file tools and the depth range they measure, checked
// against the full-canvas expansions of the companion file.
#include "tools/core/ToolPreview.h"
#include "document/ChannelFile.h"
#include "tools/core/ZBufferTool.h"

#include <gtest/gtest.h>

#include <random>

using namespace kq;

namespace {

// Frames of random boxes, offsets (some reaching past the canvas edge once another
// frame has set it), planes and missing planes.
TKQ_File RandomFile(char type, unsigned seed) {
  std::mt19937 rng(seed);
  TKQ_File file(type);
  const int frames = 1 + static_cast<int>(rng() % 4);
  file.AddFrames(frames);
  for (TChannelFrame &f : file.Frames) {
    f.FrameWidth = static_cast<uint16_t>(1 + rng() % 9);
    f.FrameHeight = static_cast<uint16_t>(1 + rng() % 7);
    f.X = static_cast<int16_t>(static_cast<int>(rng() % 15) - 9);
    f.Y = static_cast<int16_t>(static_cast<int>(rng() % 11) - 7);
    const size_t n = f.BoxSize();
    const bool damaged = rng() % 6 == 0; // planes of the wrong size read as absent
    f.Pixels.resize((type == 'A' ? 3 * n : n) + (damaged ? 1 : 0));
    for (uint8_t &p : f.Pixels)
      p = static_cast<uint8_t>(rng() % 3 == 0 ? 0 : rng());
    if (type == 'A' || rng() % 4 != 0) {
      std::vector<uint8_t> &plane = type == 'A' ? f.AlphaValues : f.ZValues;
      plane.resize(n);
      for (uint8_t &v : plane)
        v = static_cast<uint8_t>(rng() % 4 == 0 ? 0 : rng());
    }
    if (type == 'A' && rng() % 3 == 0)
      f.ZValues.assign(n, 77);
  }
  file.ComputeCanvasSize();
  // Now and then a canvas smaller than the boxes, as a damaged file can bring.
  if (seed % 5 == 0) {
    file.Width = std::max(1, file.Width - 4);
    file.Height = std::max(1, file.Height - 2);
  }
  return file;
}

TTriplePalette RandomPalette() {
  TTriplePalette palette;
  std::mt19937 rng(9);
  for (TRGBTriple &c : palette)
    c = {static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng())};
  return palette;
}

} // namespace

TEST(ToolPreview, AtCanvasSizeEqualsTheExpandedPlanes) {
  const TTriplePalette palette = RandomPalette();
  for (char type : {'Z', 'X', 'S', 'A'})
    for (unsigned seed = 0; seed < 40; ++seed) {
      const TKQ_File file = RandomFile(type, seed);
      const TPreviewSize size{file.Width, file.Height};
      for (int i = 0; i < file.FrameCount(); ++i) {
        const Image colour = ColourPreview(file, i, palette, size);
        const Image depth = DepthPreview(file, i, size);
        const auto colours = file.ExpandColors24(i, palette);
        const auto alpha = file.ExpandAlpha(i);
        const auto z = file.ExpandZBuffer(i);
        ASSERT_EQ(colour.pixelCount(), colours.size());
        ASSERT_EQ(depth.pixelCount(), z.size());
        for (size_t p = 0; p < colours.size(); ++p) {
          const TRGBTriple &c = colours[p];
          ASSERT_EQ(colour.data()[p], MakeARGB(alpha[p], c.Red, c.Green, c.Blue))
              << type << " seed " << seed << " frame " << i << " pixel " << p;
          ASSERT_EQ(depth.data()[p], MakeARGB(alpha[p], z[p], z[p], z[p]))
              << type << " seed " << seed << " frame " << i << " pixel " << p;
        }
      }
    }
}

TEST(ToolPreview, CanvasesShrinkOrGrowByWholeStepsToOneCommonScale) {
  struct Case {
    int w, h, ow, oh, max;
    TPreviewSize expected;
  };
  const std::vector<Case> cases = {
      {40, 30, 40, 30, 185, {160, 120}},  {40, 30, 400, 300, 185, {18, 13}},
      {40, 30, 90, 10, 185, {80, 60}},    {400, 300, 40, 30, 185, {185, 138}},
      {185, 10, 185, 10, 185, {185, 10}}, {1000, 2, 10, 10, 100, {100, 1}},
      {0, 10, 10, 10, 185, {0, 0}},
  };
  for (const Case &c : cases) {
    const TPreviewSize s = PreviewSizeFor(c.w, c.h, c.ow, c.oh, c.max);
    EXPECT_EQ(s.Width, c.expected.Width) << c.w << "x" << c.h;
    EXPECT_EQ(s.Height, c.expected.Height) << c.w << "x" << c.h;
  }

  // Two 1 x 1 frames far apart: a canvas of about 64000 pixels a side, shown small,
  // each frame as one pixel at its place.
  TKQ_File far('Z');
  far.AddFrames(2);
  for (int i = 0; i < 2; ++i) {
    TChannelFrame &f = far.GetFrame(i);
    f.FrameWidth = f.FrameHeight = 1;
    f.Pixels = {5};
    f.ZValues = {200};
    f.X = f.Y = static_cast<int16_t>(i == 0 ? -32000 : 31999);
  }
  far.ComputeCanvasSize();
  ASSERT_EQ(far.Width, 64000);
  const TPreviewSize size = PreviewSizeFor(far.Width, far.Height, far.Width, far.Height, 185);
  EXPECT_EQ(size.Width, 185);
  const Image depth = DepthPreview(far, 0, size);
  EXPECT_EQ(depth.pixel(0, 0), MakeARGB(255, 200, 200, 200));
  EXPECT_EQ(AlphaOf(depth.pixel(184, 184)), 0);
  // The range is measured without expanding the huge canvas.
  const TFileZRange range = MeasureZRange(far);
  EXPECT_EQ(range.FileMinZ, 0);
  EXPECT_EQ(range.FileMaxZ, 200);
}

TEST(ZBufferToolMeasure, EqualsTheMinimumAndMaximumOfTheExpandedCanvases) {
  for (char type : {'Z', 'A'})
    for (unsigned seed = 0; seed < 60; ++seed) {
      const TKQ_File file = RandomFile(type, seed);
      TFileZRange expected;
      for (int i = 0; i < file.FrameCount(); ++i)
        for (uint8_t z : file.ExpandZBuffer(i)) {
          expected.FileMinZ = std::min(expected.FileMinZ, z);
          expected.FileMaxZ = std::max(expected.FileMaxZ, z);
        }
      const TFileZRange measured = MeasureZRange(file);
      EXPECT_EQ(measured.FileMinZ, expected.FileMinZ) << type << " seed " << seed;
      EXPECT_EQ(measured.FileMaxZ, expected.FileMaxZ) << type << " seed " << seed;
    }

  // A box that covers the whole canvas brings no zeros of its own.
  TKQ_File full('Z');
  full.AddFrames(1);
  TChannelFrame &f = full.GetFrame(0);
  f.FrameWidth = 2;
  f.FrameHeight = 2;
  f.X = f.Y = -1;
  f.Pixels = {1, 1, 1, 1};
  f.ZValues = {9, 12, 30, 11};
  full.ComputeCanvasSize();
  EXPECT_EQ(MeasureZRange(full).FileMinZ, 9);
  EXPECT_EQ(MeasureZRange(full).FileMaxZ, 30);
}
