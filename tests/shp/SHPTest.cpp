#include "shp/core/SHP.h"

#include "base/Error.h"
#include "shp/ShpFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <span>

namespace kq {
namespace {

using kqtest::Bytes;

TEST(Format80, EveryCommandInOneStream) {
  const Bytes stream = {
      0x83, 1,    2, 3,     // three literal bytes
      0x20, 0x02,           // 5 bytes from 2 back, overlapping: 2 3 2 3 2
      0xFE, 3,    0, 9,     // fill 3 x 9
      0xC1, 0,    0,        // 4 bytes from position 0
      0xFF, 2,    0, 8,  0, // 2 bytes from position 8
      0xFF, 4,    0, 14, 0, // 4 bytes from position 14 while writing at 17: reads its own output
      0x80, 0x83, 7, 7,  7, // end; the rest is never read
  };
  Bytes out(24, 0);
  EXPECT_EQ(DecodeFormat80(stream, out), 21u);
  const Bytes expected = {1, 2, 3, 2, 3, 2, 3, 2, 9, 9, 9, 1, 2, 3, 2, 9, 9, 2, 9, 9, 2, 0, 0, 0};
  EXPECT_EQ(out, expected);
}

TEST(Format80, CutAtTheOutputLimitAndAtBadData) {
  struct Case {
    const char *name;
    Bytes stream;
    Bytes expected; // the 6-byte plane afterwards (guard bytes beyond stay 0xEE)
  };
  const std::vector<Case> cases = {
      {"fill overruns", {0xFE, 10, 0, 4}, {4, 4, 4, 4, 4, 4}},
      {"literal overruns", {0x88, 1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 3, 4, 5, 6}},
      {"relative copy overruns", {0x82, 1, 2, 0x70, 0x01}, {1, 2, 2, 2, 2, 2}},
      {"absolute copy overruns", {0x82, 1, 2, 0xFF, 9, 0, 0, 0}, {1, 2, 1, 2, 1, 2}},
      {"relative copy before the start", {0x81, 1, 0x00, 0x05, 0x81, 9}, {1, 0, 0, 0, 0, 0}},
      {"absolute copy outside the plane", {0x81, 1, 0xC0, 6, 0, 0x81, 9}, {1, 0, 0, 0, 0, 0}},
      {"absolute copy reaching past the plane", {0x81, 1, 0xC3, 4, 0, 0x81, 9}, {1, 0, 0, 0, 0, 0}},
      {"input ends inside a literal", {0x85, 1, 2}, {1, 2, 0, 0, 0, 0}},
      {"input ends inside a fill", {0xFE, 3, 0}, {0, 0, 0, 0, 0, 0}},
      {"empty input", {}, {0, 0, 0, 0, 0, 0}},
  };
  for (const auto &c : cases) {
    Bytes buffer(10, 0xEE);
    std::fill(buffer.begin(), buffer.begin() + 6, 0);
    DecodeFormat80(c.stream, std::span<uint8_t>(buffer.data(), 6));
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 6), c.expected) << c.name;
    EXPECT_EQ(Bytes(buffer.begin() + 6, buffer.end()), Bytes(4, 0xEE)) << c.name;
  }
}

TEST(Format40, EveryCommandOverTheBase) {
  Bytes base(16);
  for (size_t i = 0; i < base.size(); ++i)
    base[i] = static_cast<uint8_t>(0x10 + i);
  const Bytes stream = {
      0x00, 2,    0xFF,          // 2 x (base ^ 0xFF)
      0x02, 0x01, 0x02,          // base ^ 1, base ^ 2
      0x82,                      // 2 x base
      0x80, 0x02, 0x00,          // 2 x base (long form)
      0x80, 0x02, 0x80, 3,    4, // base ^ 3, base ^ 4 (long form)
      0x80, 0x02, 0xC0, 0x0F,    // 2 x (base ^ 0x0F) (long form)
      0x80, 0x00, 0x00,          // end
      0x84,                      // never read
  };
  Bytes out(16, 0);
  DecodeFormat40(stream, base, out);
  const Bytes expected = {0xEF, 0xEE, 0x13, 0x11, 0x14, 0x15, 0x16, 0x17, 0x1B, 0x1D, 0x15, 0x14, 0, 0, 0, 0};
  EXPECT_EQ(out, expected);

  // Commands running past the plane or the input are cut there.
  Bytes small(3, 0);
  DecodeFormat40(Bytes{0x00, 200, 1}, base, small);
  EXPECT_EQ(small, (Bytes{0x11, 0x10, 0x13}));
  std::fill(small.begin(), small.end(), 0);
  DecodeFormat40(Bytes{0x05, 1}, base, small);
  EXPECT_EQ(small, (Bytes{0x11, 0, 0}));
  // An empty base reads as zeros.
  DecodeFormat40(Bytes{0x83}, {}, small);
  EXPECT_EQ(small, (Bytes{0, 0, 0}));
}

TEST(SHPReader, TiberianDawnBaseFrameRules) {
  const Bytes f80 = {0x88, 1, 2, 3, 4, 5, 6, 7, 8, 0x80};
  const std::vector<kqtest::TDFrame> frames = {
      {0x20, -1, f80},                      // 0x20 on frame 0: Format80
      {0x20, -1, {0x01, 0x10, 0x87}},       // over frame 1 - 1 = 0
      {0x40, 0, {0x88}},                    // over frame 0, named by its data offset
      {0x40, -1, {0xFE, 8, 0, 5, 0x80}},    // reference matches no frame: Format80
      {0x10, -1, {0x88, 1, 1, 1, 1, 1, 1}}, // unknown format: blank, 0 x 0
  };
  TSHP shp;
  shp.LoadFromMemory(kqtest::MakeTD(4, 2, frames));
  ASSERT_EQ(shp.SHPType, 1);
  EXPECT_EQ(shp.Game, TSHPGame::TiberianDawn);
  ASSERT_EQ(shp.FrameCount(), 5);
  EXPECT_EQ(shp.Frames[0].Pixels, (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(shp.Frames[1].Pixels, (Bytes{17, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(shp.Frames[2].Pixels, (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(shp.Frames[3].Pixels, Bytes(8, 5));
  EXPECT_EQ(shp.Frames[4].FrameWidth, 0);
  EXPECT_EQ(shp.Frames[4].FrameHeight, 0);
  EXPECT_EQ(shp.GetFrameOpacity(4), Bytes(8, 0));
  for (int f = 0; f < 4; ++f) {
    EXPECT_EQ(shp.Frames[static_cast<size_t>(f)].FrameWidth, 4);
    EXPECT_EQ(shp.Frames[static_cast<size_t>(f)].FrameHeight, 2);
  }

  // The end of the frame data may also sit in entry n + 1.
  TSHP other;
  other.LoadFromMemory(kqtest::MakeTD(4, 2, {frames[0]}, true));
  EXPECT_EQ(other.SHPType, 1);
  EXPECT_EQ(other.Frames[0].Pixels, (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST(SHPReader, CompressedInputRunsToTheEndOfTheFileData) {
  // A 3 x 2 frame of six one-byte literal copies: its stream is longer than the frame.
  const Bytes data = {0x81, 1, 0x81, 2, 0x81, 3, 0x81, 4, 0x81, 5, 0x81, 6, 0x80};
  TSHP shp;
  shp.LoadFromMemory(kqtest::MakeTD(3, 2, {{0x80, -1, data}}));
  ASSERT_EQ(shp.FrameCount(), 1);
  EXPECT_EQ(shp.Frames[0].Pixels, (Bytes{1, 2, 3, 4, 5, 6}));
}

TEST(SHPReader, TiberianSunRowsZeroRunsAndClipping) {
  Bytes runs;
  for (const Bytes &line : {Bytes{7, 0, 2, 8}, Bytes{9, 0, 6}, Bytes{4, 0}}) {
    const Bytes l = kqtest::ZeroRunLine(line);
    runs.insert(runs.end(), l.begin(), l.end());
  }
  const std::vector<kqtest::TSFrame> frames = {
      {1, 1, 3, 2, 1, true, {1, 2, 3, 4, 5, 6}},          // raw rows
      {0, 0, 6, 3, 3, true, runs},                        // zero-run lines
      {0, 0, 6, 5, 3, false, {}},                         // data offset 0
      {4, 3, 4, 3, 0, true, {1, 2, 3, 4, 5, 6, 7, 8, 9}}, // leaves the canvas; data runs short
  };
  TSHP shp;
  shp.LoadFromMemory(kqtest::MakeTS(6, 5, frames));
  ASSERT_EQ(shp.SHPType, 2);
  EXPECT_EQ(shp.Game, TSHPGame::TiberianSun);
  ASSERT_EQ(shp.FrameCount(), 4);
  const Bytes raw = {0, 0, 0, 0, 0, 0, //
                     0, 1, 2, 3, 0, 0, //
                     0, 4, 5, 6, 0, 0, //
                     0, 0, 0, 0, 0, 0, //
                     0, 0, 0, 0, 0, 0};
  EXPECT_EQ(shp.Frames[0].Pixels, raw);
  const Bytes zeroRuns = {7, 0, 0, 8, 0, 0, //
                          9, 0, 0, 0, 0, 0, //
                          4, 0, 0, 0, 0, 0, //
                          0, 0, 0, 0, 0, 0, //
                          0, 0, 0, 0, 0, 0};
  EXPECT_EQ(shp.Frames[1].Pixels, zeroRuns);

  EXPECT_TRUE(shp.Frames[2].Pixels.empty());
  EXPECT_EQ(shp.GetFrameOpacity(2), Bytes(30, 0));
  const auto &rgb = shp.GetFrameRGB(2);
  EXPECT_TRUE(std::all_of(rgb.begin(), rgb.end(), [](TRGBTriple t) { return t == TSHP::BackgroundColour; }));

  const TSHPFrame &clipped = shp.Frames[3];
  EXPECT_EQ(clipped.X, 4);
  EXPECT_EQ(clipped.Y, 3);
  EXPECT_EQ(clipped.FrameWidth, 2);
  EXPECT_EQ(clipped.FrameHeight, 2);
  const Bytes clippedPixels = {0, 0, 0, 0, 0, 0, //
                               0, 0, 0, 0, 0, 0, //
                               0, 0, 0, 0, 0, 0, //
                               0, 0, 0, 0, 1, 2, //
                               0, 0, 0, 0, 5, 6};
  EXPECT_EQ(clipped.Pixels, clippedPixels);
  EXPECT_EQ(shp.GetFrameOpacity(3)[29], 255);
}

TEST(SHPReader, OneFrameOnAnEmptyCanvasAndUnknownData) {
  Bytes blank = kqtest::MakeTS(0, 5, {{0, 0, 4, 4, 0, false, {}}});
  TSHP shp;
  shp.LoadFromMemory(blank);
  EXPECT_EQ(shp.SHPType, 2);
  EXPECT_EQ(shp.FrameCount(), 1);
  EXPECT_EQ(shp.Width, 0);
  EXPECT_EQ(shp.Height, 0);
  EXPECT_TRUE(shp.GetFrameRGB(0).empty());
  EXPECT_TRUE(shp.GetFrameOpacity(0).empty());
  EXPECT_THROW(shp.GetFrameRGB(1), Error);

  for (const Bytes &junk : {Bytes{}, Bytes{1, 2, 3}, Bytes(40, 0x41), Bytes(14, 0)}) {
    TSHP none;
    none.LoadFromMemory(junk);
    EXPECT_EQ(none.SHPType, 0);
    EXPECT_EQ(none.FrameCount(), 0);
  }
}

TEST(SHPReader, ForgedSizesAreRefusedBeforeAllocating) {
  // 65535 x 65535 pixels in 2 frames from a file of a few bytes.
  Bytes file = kqtest::MakeTS(65535, 65535, {{0, 0, 1, 1, 0, true, {1}}, {0, 0, 1, 1, 0, true, {2}}});
  TSHP shp;
  EXPECT_THROW(shp.LoadFromMemory(file, "big.shp"), Error);
  // Found by fuzzing: three frames without data on a 65286 x 65281 canvas, which would
  // still render into canvas-sized planes.
  const Bytes emptyFrames = {
      0x00, 0x00, 0x06, 0xff, 0x01, 0xff, 0x03, 0x00, 0xff, 0x00, 0x00, 0x00, 0x6b, 0x6b, 0x6b, 0x6b,
      0x6b, 0x6b, 0x6b, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x60, 0xb0, 0x00, 0x02, 0xec, 0xf0, 0x00, 0x00, 0x00, 0xb0,
      0x00, 0x02, 0xec, 0xf0, 0x00, 0x00, 0x00, 0x00, 0x68, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x06, 0x00, 0x29, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x72, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x06, 0x00, 0x07, 0x00, 0x02, 0x08, 0x09};
  EXPECT_THROW(shp.LoadFromMemory(emptyFrames, "fuzz.shp"), Error);
  shp.MaxPixelBytes = 1000;
  EXPECT_THROW(
      shp.LoadFromMemory(kqtest::MakeTS(20, 20, std::vector<kqtest::TSFrame>(3, {0, 0, 1, 1, 0, false, {}}))),
      Error);
  EXPECT_THROW(shp.LoadFromMemory(kqtest::MakeTS(40, 40, {{0, 0, 1, 1, 0, true, {1}}})), Error);
}

TEST(SHPReader, TrailerGivesPaletteGameAndKind) {
  // 64 x 48 with one frame would be guessed a cameo; the trailer says Red Alert animation.
  Bytes file = kqtest::MakeTS(64, 48, {{0, 0, 2, 1, 0, true, {5, 0}}});
  kqtest::AddTrailer(file, 1, 0);
  TSHP shp;
  shp.LoadFromMemory(file);
  EXPECT_TRUE(shp.HasTrailer);
  EXPECT_EQ(shp.Game, TSHPGame::RedAlert);
  EXPECT_EQ(shp.PaletteKind, TSHPPaletteKind::Animation);
  EXPECT_EQ(shp.GetFrameRGB(0)[0], (TRGBTriple{5, 5, 5}));
  EXPECT_EQ(shp.GetFrameRGB(0)[1], TSHP::BackgroundColour);

  // Bytes outside the enumerations leave the layout's game and the default kind.
  Bytes odd = kqtest::MakeTS(64, 48, {{0, 0, 2, 1, 0, true, {5, 0}}});
  kqtest::AddTrailer(odd, 9, 200);
  shp.LoadFromMemory(odd);
  EXPECT_TRUE(shp.HasTrailer);
  EXPECT_EQ(shp.Game, TSHPGame::TiberianSun);
  EXPECT_EQ(shp.PaletteKind, TSHPPaletteKind::Unit);

  // Tiberian Dawn layout: the table's end entry counts the trailer too.
  Bytes td = kqtest::MakeTD(2, 1, {{0x80, -1, {0x82, 7, 0, 0x80}}});
  kqtest::AddTrailer(td, 1, 1);
  const unsigned size = static_cast<unsigned>(td.size());
  td[14 + 8] = static_cast<uint8_t>(size);
  td[14 + 9] = static_cast<uint8_t>(size >> 8);
  td[14 + 10] = static_cast<uint8_t>(size >> 16);
  shp.LoadFromMemory(td);
  EXPECT_EQ(shp.SHPType, 1);
  EXPECT_TRUE(shp.HasTrailer);
  EXPECT_EQ(shp.Game, TSHPGame::RedAlert);
  EXPECT_EQ(shp.PaletteKind, TSHPPaletteKind::Building);
  EXPECT_EQ(shp.GetFrameRGB(0)[0], (TRGBTriple{7, 7, 7}));
}

TEST(SHPRender, IndicesZeroAndSideColoursInEveryLayout) {
  Bytes literal = {0x80 | 40};
  for (int v = 0; v < 40; ++v)
    literal.push_back(static_cast<uint8_t>(v));
  literal.push_back(0x80);
  Bytes row(literal.begin() + 1, literal.end() - 1);
  TSHP td;
  td.LoadFromMemory(kqtest::MakeTD(40, 1, {{0x80, -1, literal}}));
  TSHP ts;
  ts.LoadFromMemory(kqtest::MakeTS(40, 1, {{0, 0, 40, 1, 0, true, row}}));
  for (TSHP *shp : {&td, &ts}) {
    const auto &rgb = shp->GetFrameRGB(0);
    const auto &opacity = shp->GetFrameOpacity(0);
    const auto &side = shp->GetFrameSideMask(0);
    ASSERT_EQ(rgb.size(), 40u);
    EXPECT_EQ(rgb[0], TSHP::BackgroundColour);
    EXPECT_EQ(opacity[0], 0);
    for (size_t v = 1; v < 40; ++v) {
      EXPECT_EQ(opacity[v], 255);
      EXPECT_EQ(side[v], v >= 16 && v <= 31 ? 255 : 0) << v;
    }
    // The grey ramp of a fresh object: entry 1 black, entry k = (k - 1) * 255 / 254.
    EXPECT_EQ(rgb[1], (TRGBTriple{0, 0, 0}));
    EXPECT_EQ(rgb[39], (TRGBTriple{38, 38, 38}));
  }
  EXPECT_EQ(td.Palette[255], (TRGBTriple{255, 255, 255}));
  EXPECT_EQ(td.Palette[128], (TRGBTriple{127, 127, 127}));
}

} // namespace
} // namespace kq
