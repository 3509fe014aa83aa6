#include "base/Error.h"
#include "colour/ColorQuantizationLibrary.h"
#include "colour/RGBHelper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace kq;

namespace {

// Octree walk order: the channel bits interleaved from the top (red, green, blue).
uint32_t WalkKey(TQuad q) {
  const uint32_t r = (q >> 16) & 0xFF, g = (q >> 8) & 0xFF, b = q & 0xFF;
  uint32_t key = 0;
  for (int bit = 7; bit >= 0; --bit)
    key = (key << 3) | (((r >> bit) & 1) << 2) | (((g >> bit) & 1) << 1) | ((b >> bit) & 1);
  return key;
}

std::vector<TQuad> Quantize(int limit, int depth, const std::vector<TRGBTriple> &colours) {
  TColorQuantizer q(limit, depth);
  q.ScanPixels(colours);
  EXPECT_LE(q.LeafTotal(), limit);
  return q.ReadPalette();
}

} // namespace

TEST(ColorQuantizer, KeepsUpToTheLimitExactlyInWalkOrder) {
  std::mt19937 rng(7);
  std::vector<TRGBTriple> colours;
  std::vector<TQuad> expected;
  while (colours.size() < 256) {
    const uint32_t v = rng() & 0xFFFFFF;
    const TQuad q = QuadNoAlpha(v);
    if (std::find(expected.begin(), expected.end(), q) != expected.end())
      continue;
    expected.push_back(q);
    colours.push_back(QuadToTriple(q));
  }
  // Black, blue, green and red as the last four, so the walk must reorder them.
  colours.resize(252);
  expected.resize(252);
  for (TQuad q :
       {MakeQuad(255, 0, 0, 0), MakeQuad(0, 255, 0, 0), MakeQuad(0, 0, 255, 0), MakeQuad(0, 0, 0, 0)}) {
    ASSERT_EQ(std::find(expected.begin(), expected.end(), q), expected.end());
    expected.push_back(q);
    colours.push_back(QuadToTriple(q));
  }
  std::sort(expected.begin(), expected.end(), [](TQuad a, TQuad b) { return WalkKey(a) < WalkKey(b); });

  const std::vector<TQuad> got = Quantize(256, 8, colours);
  EXPECT_EQ(got, expected);
  const auto at = [&got](TQuad q) { return std::find(got.begin(), got.end(), q) - got.begin(); };
  EXPECT_LT(at(MakeQuad(0, 0, 0, 0)), at(MakeQuad(0, 0, 255, 0)));
  EXPECT_LT(at(MakeQuad(0, 0, 255, 0)), at(MakeQuad(0, 255, 0, 0)));
  EXPECT_LT(at(MakeQuad(0, 255, 0, 0)), at(MakeQuad(255, 0, 0, 0)));
}

TEST(ColorQuantizer, MergesAverageWithTruncationAndWeights) {
  const TRGBTriple black = MakeTriple(0, 0, 0), white = MakeTriple(255, 255, 255);
  EXPECT_EQ(Quantize(1, 8, {black, white}), std::vector<TQuad>{MakeQuad(127, 127, 127, 0)});

  // One colour added many times stays one exact leaf.
  const TRGBTriple c = MakeTriple(17, 200, 93);
  EXPECT_EQ(Quantize(4, 8, std::vector<TRGBTriple>(1000, c)), std::vector<TQuad>{MakeQuad(17, 200, 93, 0)});

  // A colour added three times pulls the merged entry three times as hard.
  const TRGBTriple a = MakeTriple(100, 0, 0), b = MakeTriple(200, 0, 0);
  EXPECT_EQ(Quantize(1, 8, {a, a, b, a}), std::vector<TQuad>{MakeQuad(125, 0, 0, 0)});
  EXPECT_EQ(Quantize(1, 8, {a, b}), std::vector<TQuad>{MakeQuad(150, 0, 0, 0)});

  // A shallow tree puts colours sharing the top bits into one leaf.
  EXPECT_EQ(Quantize(8, 1, {MakeTriple(10, 10, 10), MakeTriple(21, 20, 20), white}),
            (std::vector<TQuad>{MakeQuad(15, 15, 15, 0), MakeQuad(255, 255, 255, 0)}));
}

TEST(ColorQuantizer, FoldsTheNewestInnerNodeOfTheDeepestLevel) {
  // A,B share their level-7 node, as do C,D; C,D's node is newer, so it folds first.
  const std::vector<TRGBTriple> colours = {MakeTriple(0, 0, 0), MakeTriple(0, 0, 1),
                                           MakeTriple(255, 255, 255), MakeTriple(255, 255, 254)};
  EXPECT_EQ(Quantize(3, 8, colours),
            (std::vector<TQuad>{MakeQuad(0, 0, 0, 0), MakeQuad(0, 0, 1, 0), MakeQuad(255, 255, 254, 0)}));

  // With level 7 exhausted the fold moves up to level 6, again newest first: four
  // blues that differ in their two low bits end in one averaged entry.
  std::vector<TRGBTriple> five;
  for (uint8_t v : {0, 1, 2, 3})
    five.push_back(MakeTriple(0, 0, v));
  five.push_back(MakeTriple(128, 0, 0));
  EXPECT_EQ(Quantize(2, 8, five), (std::vector<TQuad>{MakeQuad(0, 0, 1, 0), MakeQuad(128, 0, 0, 0)}));
}

TEST(ColorQuantizer, RejectsDepthAboveEightAndLimitBelowOne) {
  try {
    TColorQuantizer q(256, 9);
    FAIL() << "depth 9 accepted";
  } catch (const Error &e) {
    EXPECT_STREQ(e.what(), "Assertion failure (ColorQuantizationLibrary.pas, line 126)");
  }
  EXPECT_THROW(TColorQuantizer(0, 8), Error);
  TColorQuantizer empty(16, 8);
  EXPECT_TRUE(empty.ReadPalette().empty());
  TColorQuantizer flat(16, 0); // depth 0: the root is the one leaf
  flat.ScanPixels(std::vector<TRGBTriple>{MakeTriple(0, 0, 0), MakeTriple(3, 5, 7)});
  EXPECT_EQ(flat.ReadPalette(), std::vector<TQuad>{MakeQuad(1, 2, 3, 0)});
}

TEST(ColorQuantizer, ACountedAddIsThatManySingleAdds) {
  // More colours than the limit, so merging (and the weights in it) decides the palette.
  std::mt19937 rng(11);
  TColorQuantizer counted(16, 8), single(16, 8);
  for (int i = 0; i < 300; ++i) {
    const uint32_t v = rng();
    const int count = 1 + static_cast<int>(rng() % 5);
    const auto r = static_cast<uint8_t>(v), g = static_cast<uint8_t>(v >> 8),
               b = static_cast<uint8_t>(v >> 16);
    counted.AddColor(r, g, b, count);
    for (int k = 0; k < count; ++k)
      single.AddColor(r, g, b);
  }
  EXPECT_EQ(counted.ReadPalette(), single.ReadPalette());
}
