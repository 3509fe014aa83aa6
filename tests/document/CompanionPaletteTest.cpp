#include "document/CompanionPalette.h"
#include "colour/ColorQuantizationLibrary.h"
#include "colour/RGBHelper.h"
#include "document/KQF.h"
#include "support/CompanionReference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace kq;
using kqtest::ReferenceFlatten;
using kqtest::ReferencePalette;

namespace {

const TRGBTriple kMagenta = MakeTriple(255, 0, 255);

// A document of one-layer frames, filled pixel by pixel.
struct Sprite {
  TKQF doc;
  Sprite(uint16_t w, uint16_t h, int frames) : doc(w, h) {
    doc.AddFrames(frames);
    for (auto &f : doc.Frames) {
      doc.EnsureLayerPlanes(f->Layers[1]);
      f->Dirty = true;
    }
  }
  TKQFFrame &frame(int f) { return doc.GetFrame(f); }
  void set(int f, size_t i, uint16_t word, uint8_t alpha = 255) {
    frame(f).Layers[1].Pixels[i] = word;
    frame(f).Layers[1].Alpha[i] = alpha;
    frame(f).Dirty = true;
  }
  void markSide(int f, size_t i) {
    if (frame(f).SideCols.empty())
      frame(f).SideCols.assign(doc.PlaneSize(), 0);
    frame(f).SideCols[i] = 1;
  }
};

TTriplePalette Build(TKQF &doc, bool side, bool unit, bool fall) {
  TTriplePalette p;
  doc.BuildCompanionPalette(side, unit, fall, p);
  return p;
}

} // namespace

TEST(CompanionPalette, FixedEntriesFollowTheSwitches) {
  TKQF empty(4, 4); // no frames: nothing to quantize, every free entry magenta
  for (int bits = 0; bits < 8; ++bits) {
    const bool side = bits & 1, unit = bits & 2, fall = bits & 4;
    const TTriplePalette p = Build(empty, side, unit, fall);
    EXPECT_EQ(p, ReferencePalette(empty, side, unit, fall)) << bits;
    const int reserved = CompanionReservedEntries(side, unit, fall);
    EXPECT_EQ(reserved, side ? (unit ? (fall ? 169 : 49) : 25) : 1);
    EXPECT_EQ(p[0], MakeTriple(32, 96, 32));
    for (size_t i = static_cast<size_t>(reserved); i < 256; ++i)
      ASSERT_EQ(p[i], kMagenta) << bits << " entry " << i;
  }
  const TTriplePalette p = Build(empty, true, true, true);
  const std::pair<int, TRGBTriple> examples[] = {
      {1, MakeTriple(8, 0, 0)},        {12, MakeTriple(120, 28, 16)},   {13, MakeTriple(120, 28, 16)},
      {24, MakeTriple(248, 128, 96)},  {25, MakeTriple(8, 4, 0)},       {28, MakeTriple(38, 28, 16)},
      {34, MakeTriple(98, 74, 48)},    {48, MakeTriple(238, 184, 123)}, {49, MakeTriple(0, 0, 0)},
      {168, MakeTriple(238, 159, 79)},
  };
  for (const auto &[index, colour] : examples)
    EXPECT_EQ(p[static_cast<size_t>(index)], colour) << "entry " << index;
}

TEST(CompanionPalette, SpriteColoursFollowTheReservedEntries) {
  // Without side colours: entry 0, then the colours in walk order from 1, then magenta.
  // Side-marked pixels count as ordinary colours then.
  Sprite s(4, 2, 2);
  s.set(0, 0, 0xF800);
  s.set(0, 1, 0x001F);
  s.set(1, 5, 0x07E0);
  s.set(1, 6, 0x07E0);
  s.set(1, 7, 0x1234, 0); // transparent: not collected
  s.markSide(1, 5);
  TTriplePalette p = Build(s.doc, false, true, true);
  EXPECT_EQ(p[0], MakeTriple(32, 96, 32));
  EXPECT_EQ(p[1], MakeTriple(0, 0, 248));
  EXPECT_EQ(p[2], MakeTriple(0, 252, 0));
  EXPECT_EQ(p[3], MakeTriple(248, 0, 0));
  for (size_t i = 4; i < 256; ++i)
    ASSERT_EQ(p[i], kMagenta) << i;

  // With side colours the marked pixel drops out; is-unit needs it, so 49 is first free.
  s.markSide(1, 6);
  p = Build(s.doc, true, true, false);
  EXPECT_EQ(p[49], MakeTriple(0, 0, 248));
  EXPECT_EQ(p[50], MakeTriple(248, 0, 0));
  EXPECT_EQ(p[51], kMagenta);
}

TEST(CompanionPalette, TenColoursKeptExactlyAndThreeHundredReduced) {
  std::mt19937 rng(11);
  std::vector<uint16_t> words;
  while (words.size() < 300) {
    const auto w = static_cast<uint16_t>(rng());
    if (w != 0xF81F && std::find(words.begin(), words.end(), w) == words.end())
      words.push_back(w);
  }
  Sprite ten(5, 2, 1);
  std::vector<TQuad> expected;
  for (size_t i = 0; i < 10; ++i) {
    ten.set(0, i, words[i]);
    expected.push_back(TripleToQuad(Color16ToTriple(words[i])));
  }
  std::sort(expected.begin(), expected.end(), [](TQuad a, TQuad b) {
    uint32_t ka = 0, kb = 0; // interleaved channel bits: the octree walk order
    for (int bit = 7; bit >= 0; --bit) {
      ka = (ka << 3) | (((a >> (16 + bit)) & 1) << 2) | (((a >> (8 + bit)) & 1) << 1) | ((a >> bit) & 1);
      kb = (kb << 3) | (((b >> (16 + bit)) & 1) << 2) | (((b >> (8 + bit)) & 1) << 1) | ((b >> bit) & 1);
    }
    return ka < kb;
  });
  TTriplePalette p = Build(ten.doc, true, false, true); // unit fall alone counts for nothing
  for (size_t i = 0; i < 10; ++i)
    EXPECT_EQ(p[25 + i], QuadToTriple(expected[i])) << i;
  for (size_t i = 35; i < 256; ++i)
    ASSERT_EQ(p[i], kMagenta) << i;

  Sprite many(20, 15, 1);
  for (size_t i = 0; i < words.size(); ++i)
    many.set(0, i, words[i]);
  p = Build(many.doc, true, false, false);
  EXPECT_EQ(p, ReferencePalette(many.doc, true, false, false));
  const auto used =
      std::count_if(p.begin() + 25, p.end(), [](const TRGBTriple &t) { return !(t == kMagenta); });
  EXPECT_GT(used, 150);
  EXPECT_LE(used, 231);
}

TEST(CompanionPalette, DirtyCompositeIsRebuiltBeforeCollecting) {
  Sprite s(2, 1, 1);
  s.set(0, 0, 0xF800);
  TKQFFrame &f = s.frame(0);
  s.doc.AddLayers(f, 1);
  s.doc.EnsureLayerPlanes(f.Layers[2]);
  f.Layers[2].Pixels[0] = 0x001F;
  f.Layers[2].Alpha[0] = 9;
  const TTriplePalette p = Build(s.doc, false, false, false);
  EXPECT_EQ(p[1], MakeTriple(0, 0, 248));
  EXPECT_EQ(p[2], kMagenta);
}

TEST(FlattenFrame, TransparencyAndSideColourRamp) {
  Sprite s(4, 2, 2);
  TTriplePalette p = Build(s.doc, true, false, false);
  EXPECT_EQ(s.doc.FlattenFrame(s.frame(0), p, true), std::vector<uint8_t>(8, 0)); // fully transparent

  s.set(0, 0, 0xFFFF);    // white side pixel: lightness 250, brightest ramp grey 157
  s.set(0, 1, 0x0000);    // black side pixel
  s.set(0, 2, 0xFFFF, 0); // side pixel that is transparent still gets the ramp
  s.set(0, 3, 0x4208);    // opaque, not marked
  s.set(0, 4, 0x4208, 0); // same word, transparent: index 0
  for (size_t i : {0, 1, 2})
    s.markSide(0, i);
  p = Build(s.doc, true, false, false);
  std::vector<uint8_t> got = s.doc.FlattenFrame(s.frame(0), p, true);
  EXPECT_EQ(got, (std::vector<uint8_t>{24, 1, 24, 25, 0, 0, 0, 0}));

  // Without side colours the marks mean nothing: the pixels are ordinary colours.
  p = Build(s.doc, false, false, false);
  got = s.doc.FlattenFrame(s.frame(0), p, false);
  EXPECT_EQ(p[got[0]], MakeTriple(248, 252, 248));
  EXPECT_EQ(p[got[1]], MakeTriple(0, 0, 0));
  EXPECT_EQ(got[2], 0);
  EXPECT_EQ(p[got[3]], MakeTriple(64, 64, 64));
  EXPECT_EQ(got[4], 0);

  // With side colours no ordinary pixel lands on the ramp, even one of a ramp colour.
  Sprite ramp(1, 1, 1);
  TTriplePalette fixed = Build(ramp.doc, true, false, false);
  ramp.set(0, 0, RGBToColor16(fixed[24].Red, fixed[24].Green, fixed[24].Blue));
  fixed[25] = MakeTriple(240, 128, 96); // near, but not equal to, entry 24
  EXPECT_EQ(ramp.doc.FlattenFrame(ramp.frame(0), fixed, true), std::vector<uint8_t>{25});
}

TEST(FlattenFrame, EqualDistanceTiesGoByLightnessThenLowerIndex) {
  Sprite s(1, 1, 1);
  s.set(0, 0, RGBToColor16(128, 128, 128)); // widens to 128,128,128, lightness 128
  TTriplePalette p;
  p.fill(MakeTriple(0, 255, 0));
  struct Case {
    TRGBTriple at30, at31;
    uint8_t expected;
  };
  const Case cases[] = {
      // both distance 2, lightness 129 and 127: equally close, the lower index stays
      {MakeTriple(130, 128, 128), MakeTriple(126, 128, 128), 30},
      // distance 2 each, lightness 129 against 128: the later, closer one wins
      {MakeTriple(130, 128, 128), MakeTriple(127, 129, 128), 31},
      // the same pair the other way round: the earlier one is already closer
      {MakeTriple(127, 129, 128), MakeTriple(130, 128, 128), 30},
      // a smaller distance wins whatever the lightness
      {MakeTriple(131, 128, 128), MakeTriple(126, 128, 128), 31},
  };
  for (const Case &c : cases) {
    p[30] = c.at30;
    p[31] = c.at31;
    EXPECT_EQ(s.doc.FlattenFrame(s.frame(0), p, false), std::vector<uint8_t>{c.expected});
  }
}

// The fast collection (word table) and matching (memoised per word) against the
// straightforward reference, on sprites with thousands of distinct colours.
TEST(CompanionPalette, FastPathMatchesTheReferenceBitForBit) {
  std::mt19937 rng(2024);
  std::vector<uint16_t> pool;
  for (int i = 0; i < 4000; ++i)
    pool.push_back(static_cast<uint16_t>(rng()));
  // Colours on and near the fixed entries and magenta, where ties and masking matter.
  TKQF probe(1, 1);
  const TTriplePalette fixed = Build(probe, true, true, true);
  for (size_t i = 0; i < 169; ++i)
    pool.push_back(RGBToColor16(fixed[i].Red, fixed[i].Green, fixed[i].Blue));
  for (uint16_t w : {0xF81F, 0xF81E, 0xF01F, 0xF83F, 0x0000, 0xFFFF})
    pool.push_back(w);

  Sprite s(48, 40, 6);
  const size_t n = s.doc.PlaneSize();
  for (int f = 0; f < 5; ++f) {
    TKQFFrame &frame = s.frame(f);
    s.doc.AddLayers(frame, 2);
    for (size_t l = 1; l <= 3; ++l) {
      TKQFLayer &layer = frame.Layers[l];
      s.doc.EnsureLayerPlanes(layer);
      layer.Visible = (rng() % 3) != 0;
      for (size_t i = 0; i < n; ++i) {
        const uint32_t r = rng();
        layer.Pixels[i] = pool[r % pool.size()];
        layer.Alpha[i] = (r >> 20) % 4 == 0 ? 0 : static_cast<uint8_t>(1 + (r >> 24) % 255);
        if (l > 1 && (r >> 16) % 3 != 0)
          layer.Alpha[i] = 0; // upper layers mostly let the lower ones show
      }
    }
    frame.Dirty = true;
    if (f != 2) { // one frame without a side-colour plane
      frame.SideCols.assign(n, 0);
      for (size_t i = 0; i < n; ++i)
        frame.SideCols[i] = rng() % 8 == 0 ? static_cast<uint8_t>(1 + rng() % 255) : 0;
    }
  }
  // Frame 5 is untouched and not dirty: it has no composite at all.
  s.frame(5).Layers[1] = TKQFLayer{};
  s.frame(5).Dirty = false;

  for (int bits = 0; bits < 8; ++bits) {
    const bool side = bits & 1, unit = bits & 2, fall = bits & 4;
    const TTriplePalette fast = Build(s.doc, side, unit, fall);
    const TTriplePalette reference = ReferencePalette(s.doc, side, unit, fall);
    ASSERT_EQ(fast, reference) << "switches " << bits;
    TCompanionMatcher shared(fast, side);
    for (int f = 0; f < s.doc.FrameCount(); ++f) {
      const std::vector<uint8_t> expected = ReferenceFlatten(s.doc, s.frame(f), reference, side);
      ASSERT_EQ(s.doc.FlattenFrame(s.frame(f), fast, side), expected)
          << "switches " << bits << " frame " << f;
      ASSERT_EQ(shared.Flatten(s.doc, s.frame(f)), expected) << "switches " << bits << " frame " << f;
    }
  }

  // Make sure the sprite really is the hard case: thousands of distinct colours.
  std::vector<uint8_t> seen(0x10000);
  size_t distinct = 0;
  for (int f = 0; f < 5; ++f) {
    const TKQFLayer &comp = s.doc.GetLayer(s.frame(f), 0);
    for (size_t i = 0; i < n; ++i)
      if (comp.Alpha[i] != 0 && !seen[comp.Pixels[i]]++)
        ++distinct;
  }
  EXPECT_GT(distinct, 3000u);
}
