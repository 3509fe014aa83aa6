#include "document/ChannelFile.h"
#include "base/Error.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <random>

using namespace kq;
using Bytes = std::vector<uint8_t>;

namespace {

TChannelFrame Box(uint16_t width, uint16_t height, Bytes pixels, Bytes z = {}) {
  TChannelFrame f;
  f.FrameWidth = width;
  f.FrameHeight = height;
  f.Pixels = std::move(pixels);
  f.ZValues = std::move(z);
  return f;
}

Bytes Repeat(size_t n, uint8_t v) {
  return Bytes(n, v);
}

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes &p : parts)
    out.insert(out.end(), p.begin(), p.end());
  return out;
}

Bytes U16(uint16_t v) {
  return {static_cast<uint8_t>(v & 0xFF), static_cast<uint8_t>(v >> 8)};
}
Bytes U32(uint32_t v) {
  return Concat({U16(static_cast<uint16_t>(v & 0xFFFF)), U16(static_cast<uint16_t>(v >> 16))});
}

// A file header with the given extension block, type letter and frame count.
Bytes Header(char type, uint16_t frames, const Bytes &extension = {}) {
  return Concat({{0xFF, 'K', 'Q', static_cast<uint8_t>(type)},
                 U16(static_cast<uint16_t>(extension.size())),
                 extension,
                 {static_cast<uint8_t>(type)},
                 U16(frames)});
}

Bytes FrameRecord(const Bytes &extra, uint16_t width, uint16_t height, const Bytes &data) {
  return Concat({U16(static_cast<uint16_t>(extra.size())), extra, U16(width), U16(height),
                 U32(static_cast<uint32_t>(data.size())), data});
}

Bytes Offset(int16_t x, int16_t y) {
  return Concat({U16(static_cast<uint16_t>(x)), U16(static_cast<uint16_t>(y))});
}

TKQ_File Load(const Bytes &bytes, bool preview = false) {
  TKQ_File file('Z');
  file.PreviewOnly = preview;
  file.LoadFromMemory(bytes, "test.kqz");
  return file;
}

// A sprite of the given type whose frames exercise every code: long transparent
// and opaque runs, literal stretches, runs past the chunk limits, odd box sizes,
// extra points, and a frame without any visible pixel.
TKQ_File Sample(char type) {
  TKQ_File file(type);
  file.Width = 301;
  file.Height = 7;
  file.AddFrames(3);
  const size_t n = size_t(file.Width) * size_t(file.Height);
  std::mt19937 rng(42);
  Bytes index(n, 0), depth(n, 0);
  for (size_t i = 0; i < n; ++i) {
    const size_t x = i % 301;
    if (x > 280)
      index[i] = 0; // long transparent stretch at the row end
    else if (x < 150)
      index[i] = 9; // runs longer than 63 and 127
    else if (x < 200)
      index[i] = static_cast<uint8_t>(rng() % 4 == 0 ? 0 : rng() % 256);
    else
      index[i] = static_cast<uint8_t>(x % 3 == 0 ? 0 : 1 + x % 24);
    depth[i] = static_cast<uint8_t>(rng());
  }
  index[0] = 0;
  file.StoreFrame(0, index, depth);
  file.StoreFrame(1, Bytes(n, 0), depth);
  Bytes dot(n, 0);
  dot[3 * 301 + 7] = 200;
  file.StoreFrame(2, dot, {});
  file.GetFrame(2).Extra = Concat({Offset(0, 0), {1, 0, 2, 0, 3, 0, 0xFA, 0xFF, 5, 0, 6, 0}});
  if (type == 'A')
    for (TChannelFrame &f : file.Frames) {
      const size_t m = f.BoxSize();
      Bytes rgb(3 * m), alpha(m);
      for (size_t i = 0; i < m; ++i) {
        rgb[3 * i] = f.Pixels[i];
        rgb[3 * i + 1] = static_cast<uint8_t>(i * 7);
        rgb[3 * i + 2] = static_cast<uint8_t>(255 - i);
        alpha[i] = f.Pixels[i] == 0 ? 0 : static_cast<uint8_t>(28 + 32 * (i % 8)); // exact levels
      }
      f.Pixels = rgb;
      f.AlphaValues = alpha;
      f.ZValues.clear();
    }
  if (type == 'S')
    for (TChannelFrame &f : file.Frames)
      for (uint8_t &v : f.Pixels)
        v = v != 0 ? 1 : 0; // what decoding gives back
  return file;
}

} // namespace

TEST(TKQ_File, EncodesTheDocumentedExamples) {
  struct Case {
    char type;
    TChannelFrame frame;
    Bytes expected;
  };
  Bytes zRow = Repeat(301, 0);
  zRow[300] = 5;
  Bytes zDepth = Repeat(301, 0);
  zDepth[300] = 9;
  const Case cases[] = {
      {'Z', Box(301, 1, zRow, zDepth), {0, 0, 0, 0, 0, 255, 0, 45, 5, 9}},
      {'X', Box(10, 1, Repeat(10, 7)), {0x89, 7, 0x81, 7}},
      {'X', Box(3, 1, {1, 2, 3}), {0xC2, 1, 2, 0x81, 3}},
      {'S', Box(300, 1, Repeat(300, 1)), {0xFE, 0xFE, 0xB0}},
      // Four equal bytes must lie wholly inside the window: the last 5 is outside.
      {'X', Box(6, 1, {1, 2, 5, 5, 5, 5}), {0xC5, 1, 2, 5, 5, 5, 0x81, 5}},
      {'X', Box(7, 1, {1, 2, 5, 5, 5, 5, 5}), {0xC2, 1, 2, 0x84, 5, 0x81, 5}},
      // Zero runs are single bytes of at most 127; other runs chunks of 63.
      {'X', Box(300, 1, Repeat(300, 0)), {127, 127, 45, 1}},
      {'X', Box(130, 1, Repeat(130, 4)), {0x80 + 63, 4, 0x80 + 63, 4, 0x83, 4, 0x81, 4}},
      // S runs cross row ends.
      {'S', Box(5, 2, {0, 0, 1, 1, 0, 0, 0, 0, 0, 1}), {2, 0x82, 5, 0x81}},
      // Transparent runs of Z end at each row; the row table counts from the codes.
      {'Z', Box(2, 2, {0, 0, 7, 0}, {1, 2, 3, 4}), {0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 7, 3, 0, 1}},
  };
  for (const Case &c : cases) {
    TKQ_File file(c.type);
    EXPECT_EQ(file.EncodeFrame(c.frame), c.expected) << c.type << " " << c.frame.FrameWidth;
    TChannelFrame back = c.frame;
    file.DecodeFrame(back, c.expected);
    EXPECT_EQ(back.Pixels, c.frame.Pixels);
  }

  // Literals come in chunks of 63.
  Bytes literal(200);
  for (size_t i = 0; i < literal.size(); ++i)
    literal[i] = static_cast<uint8_t>(i + 1);
  const Bytes coded = TKQ_File('X').EncodeFrame(Box(200, 1, literal));
  ASSERT_EQ(coded.size(), 200u + 4 + 1); // 63 + 63 + 63 + 10 literals, then one run of 1
  EXPECT_EQ(coded[0], 0xC0 + 63);
  EXPECT_EQ(coded[64], 0xC0 + 63);
  EXPECT_EQ(coded[192], 0xC0 + 10);
  EXPECT_EQ(coded[203], 0x81);
}

TEST(TKQ_File, TypeADecodesLevelsAndRuns) {
  // Run byte 0 is 128 transparent pixels; level 8 is alpha 252, level 0 wraps to 252 too.
  TKQ_File file('A');
  TChannelFrame f = Box(131, 1, {});
  file.DecodeFrame(f, Bytes{0x00, 0x88, 0xFF, 0xFF, 0x81, 0x00, 0xF8, 0x80, 0x1F, 0x00});
  ASSERT_EQ(f.AlphaValues.size(), 131u);
  ASSERT_EQ(f.Pixels.size(), 3u * 131);
  for (size_t i = 0; i < 128; ++i)
    ASSERT_EQ(f.AlphaValues[i], 0) << i;
  EXPECT_EQ(f.AlphaValues[128], 252);
  EXPECT_EQ(f.AlphaValues[129], 28);
  EXPECT_EQ(f.AlphaValues[130], 252);
  // 0xFFFF widens to 248, 252, 248 and is divided by 252 / 255.
  EXPECT_EQ(Bytes(f.Pixels.begin() + 3 * 128, f.Pixels.begin() + 3 * 129), (Bytes{251, 255, 251}));
  // Red 0xF8 >> 3 = 31 at alpha 28 clamps to 255; blue 31 << 3 = 248 at alpha 252 gives 251.
  EXPECT_EQ(Bytes(f.Pixels.begin() + 3 * 129, f.Pixels.begin() + 3 * 130), (Bytes{255, 0, 0}));
  EXPECT_EQ(Bytes(f.Pixels.begin() + 3 * 130, f.Pixels.end()), (Bytes{0, 0, 251}));
}

TEST(TKQ_File, TypeAWriterScalesEachChannelByTheAlphaLevel) {
  TKQ_File file('A');
  file.AddFrames(1);
  TChannelFrame &f = file.GetFrame(0);
  std::mt19937 rng(7);
  const size_t n = 4000;
  f.FrameWidth = static_cast<uint16_t>(n);
  f.FrameHeight = 1;
  f.Pixels.resize(3 * n);
  f.AlphaValues.resize(n);
  for (size_t i = 0; i < n; ++i) {
    for (int c = 0; c < 3; ++c)
      f.Pixels[3 * i + c] = static_cast<uint8_t>(rng());
    f.AlphaValues[i] = static_cast<uint8_t>(i < 256 ? i : rng());
  }
  TKQ_File back = Load(file.SaveToBytes());
  const TChannelFrame &g = back.GetFrame(0);
  for (size_t i = 0; i < n; ++i) {
    const int a = f.AlphaValues[i];
    if (a == 0) {
      EXPECT_EQ(g.AlphaValues[i], 0);
      continue;
    }
    // Faint pixels keep the faintest level rather than reading back nearly opaque.
    const int level = std::max(1, (a + 4) >> 5);
    ASSERT_EQ(g.AlphaValues[i], 32 * level - 4) << "alpha " << a;
    if (a < 188)
      continue; // few stored values are left for each channel at low alphas
    for (int c = 0; c < 3; ++c) {
      const int step = c == 1 ? 4 : 8; // the widened 6- and 5-bit channels
      const int tolerance = step * 255 / g.AlphaValues[i] / 2 + 1;
      EXPECT_LE(std::abs(g.Pixels[3 * i + c] - f.Pixels[3 * i + c]), tolerance)
          << "pixel " << i << " channel " << c << " alpha " << a;
    }
  }
  // White stays white at any opaque-enough level (multiplying the whole word would not).
  TKQ_File white('A');
  white.AddFrames(1);
  white.GetFrame(0) = Box(1, 1, {255, 255, 255});
  for (uint8_t a : {124, 128, 200, 255}) {
    white.GetFrame(0).AlphaValues = {a};
    const TKQ_File w = Load(white.SaveToBytes());
    for (int c = 0; c < 3; ++c)
      EXPECT_GE(w.GetFrame(0).Pixels[c], 247) << int(a);
  }
}

TEST(TKQ_File, EveryTypeRoundTripsThroughAFile) {
  kqtest::TempDir dir;
  for (char type : {'Z', 'X', 'S', 'A'}) {
    SCOPED_TRACE(type);
    TKQ_File file = Sample(type);
    if (type == 'A') // colours as the format holds them: the first pass quantises
      file = Load(file.SaveToBytes());
    const auto path = dir / (std::string("sub/sprite.") + type);
    file.SaveToFile(path);
    const Bytes bytes = kqtest::ReadAll(path);
    ASSERT_GE(bytes.size(), 9u);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 9),
              Concat({{0xFF, 'K', static_cast<uint8_t>(type == 'Z' ? '.' : 'Q'), static_cast<uint8_t>(type),
                       0, 0, static_cast<uint8_t>(type)},
                      U16(3)}));

    TKQ_File back('X');
    back.LoadFromFile(path);
    EXPECT_EQ(back.ChannelType, type);
    ASSERT_EQ(back.FrameCount(), 3);
    for (int i = 0; i < 3; ++i) {
      const TChannelFrame &a = file.GetFrame(i);
      const TChannelFrame &b = back.GetFrame(i);
      EXPECT_EQ(b.X, a.X);
      EXPECT_EQ(b.Y, a.Y);
      EXPECT_EQ(b.FrameWidth, a.FrameWidth);
      EXPECT_EQ(b.FrameHeight, a.FrameHeight);
      EXPECT_EQ(b.Extra, a.Extra);
      EXPECT_EQ(b.Pixels, a.Pixels) << "frame " << i;
      EXPECT_EQ(b.AlphaValues, a.AlphaValues);
      if (type != 'Z') {
        EXPECT_TRUE(b.ZValues.empty());
        continue;
      }
      for (size_t k = 0; k < a.Pixels.size(); ++k) // depth is stored for visible pixels only
        if (b.ZValues[k] != (a.Pixels[k] == 0 || a.ZValues.empty() ? 0 : a.ZValues[k]))
          FAIL() << "depth of pixel " << k << " of frame " << i;
    }
    // Boxes come back where they were on the 301 x 7 canvas (which grows to even sides).
    EXPECT_EQ(back.Width, 302);
    EXPECT_EQ(back.Height, 8);
  }
}

TEST(TKQ_File, StoreFrameCropsToTheVisibleBox) {
  TKQ_File file('Z');
  file.Width = 9;
  file.Height = 5;
  file.AddFrames(2);
  Bytes index(45, 0), depth(45);
  for (size_t i = 0; i < 45; ++i)
    depth[i] = static_cast<uint8_t>(i);
  index[1 * 9 + 6] = 3;
  index[3 * 9 + 2] = 4;
  file.StoreFrame(0, index, depth);
  const TChannelFrame &f = file.GetFrame(0);
  EXPECT_EQ(f.FrameWidth, 5);
  EXPECT_EQ(f.FrameHeight, 3);
  EXPECT_EQ(f.X, 2 - 4);
  EXPECT_EQ(f.Y, 1 - 2);
  EXPECT_EQ(f.Pixels, (Bytes{0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0}));
  EXPECT_EQ(f.ZValues, (Bytes{11, 12, 13, 14, 15, 20, 21, 22, 23, 24, 29, 30, 31, 32, 33}));
  EXPECT_EQ(f.Extra, Bytes(4, 0));

  // Nothing visible: the whole canvas, placed at minus half its size.
  file.StoreFrame(1, Bytes(45, 0), {});
  const TChannelFrame &e = file.GetFrame(1);
  EXPECT_EQ(e.FrameWidth, 9);
  EXPECT_EQ(e.FrameHeight, 5);
  EXPECT_EQ(e.X, -4);
  EXPECT_EQ(e.Y, -2);
  EXPECT_TRUE(e.ZValues.empty());
  EXPECT_EQ(file.EncodeFrame(e),
            Concat({U32(0), U32(2), U32(4), U32(6), U32(8), {0, 9, 0, 9, 0, 9, 0, 9, 0, 9}}));

  // Writing puts the offsets into the extra blocks.
  const TKQ_File back = Load(file.SaveToBytes());
  EXPECT_EQ(back.GetFrame(0).Extra, Offset(-2, -1));
  EXPECT_EQ(back.GetFrame(1).Extra, Offset(-4, -2));
  EXPECT_EQ(back.Width, 10); // 9 rounded up to even
  EXPECT_EQ(back.Height, 6);

  EXPECT_THROW(file.StoreFrame(0, Bytes(44, 0), {}), Error);
  EXPECT_THROW(file.StoreFrame(2, index, {}), Error);
}

TEST(TKQ_File, ReaderFollowsTheRecordLayout) {
  // Extension block skipped; lower-case type letter; a frame with width 0 and a stray
  // data size carries no data bytes; a frame without extra block sits at 0, 0.
  const Bytes bytes =
      Concat({Header('x', 3, {9, 9, 9}), FrameRecord(Offset(-60, 2), 100, 1, {0x80 + 63, 5, 0x80 + 37, 5}),
              Concat({U16(0), U16(0), U16(5), U32(1000)}), // no data bytes follow
              FrameRecord(Concat({Offset(1, -3), {7, 7}}), 2, 1, {0xC2, 8, 9})});
  const TKQ_File f = Load(bytes);
  EXPECT_EQ(f.ChannelType, 'X');
  ASSERT_EQ(f.FrameCount(), 3);
  EXPECT_EQ(f.GetFrame(0).X, -60);
  EXPECT_EQ(f.GetFrame(0).Pixels, Repeat(100, 5));
  EXPECT_EQ(f.GetFrame(1).FrameHeight, 5);
  EXPECT_TRUE(f.GetFrame(1).Pixels.empty());
  EXPECT_EQ(f.GetFrame(1).X, 0);
  EXPECT_EQ(f.GetFrame(2).Extra, (Bytes{1, 0, 0xFD, 0xFF, 7, 7}));
  EXPECT_EQ(f.GetFrame(2).Y, -3);
  EXPECT_EQ(f.GetFrame(2).Pixels, (Bytes{8, 9}));
  // 100 wide at X = -60 needs 120.
  EXPECT_EQ(f.Width, 120);

  const TKQ_File preview = Load(Concat({bytes, {0xDE, 0xAD}}), true);
  EXPECT_EQ(preview.FrameCount(), 1);
  EXPECT_EQ(preview.Width, 120);
}

TEST(TKQ_File, CanvasSizeFromBoxesAndOffsets) {
  struct Case {
    std::vector<std::array<int, 4>> frames; // X, Y, width, height
    int width, height;
  };
  const Case cases[] = {
      {{}, 0, 0},
      {{{-60, 0, 100, 1}}, 120, 2},
      {{{-3, -2, 5, 3}}, 6, 4},
      {{{0, 0, 3, 3}}, 6, 6}, // box right of and below the centre
      {{{-10, -1, 2, 2}, {4, 0, 1, 1}}, 20, 2},
      {{{-5, -20, 3, 7}, {-1, -1, 9, 1}}, 16, 40},
      {{{-32768, 32767, 65535, 65535}}, 65536, 196604},
  };
  for (const Case &c : cases) {
    TKQ_File file('X');
    for (const auto &b : c.frames) {
      TChannelFrame f;
      f.X = static_cast<int16_t>(b[0]);
      f.Y = static_cast<int16_t>(b[1]);
      f.FrameWidth = static_cast<uint16_t>(b[2]);
      f.FrameHeight = static_cast<uint16_t>(b[3]);
      file.Frames.push_back(f);
    }
    file.ComputeCanvasSize();
    EXPECT_EQ(file.Width, c.width);
    EXPECT_EQ(file.Height, c.height);
    // Every box lies on the canvas.
    for (const TChannelFrame &f : file.Frames) {
      EXPECT_GE(file.Width / 2 + f.X, 0);
      EXPECT_LE(file.Width / 2 + f.X + f.FrameWidth, file.Width);
      EXPECT_GE(file.Height / 2 + f.Y, 0);
      EXPECT_LE(file.Height / 2 + f.Y + f.FrameHeight, file.Height);
    }
  }
}

TEST(TKQ_File, ExpandsBoxesOntoTheCanvas) {
  TPalette16 palette{};
  TTriplePalette triples{};
  for (int i = 0; i < 256; ++i) {
    palette[i] = static_cast<uint16_t>(1000 + i);
    triples[i] = TRGBTriple{static_cast<uint8_t>(i), 1, 2};
  }
  TKQ_File z('Z');
  z.AddFrames(1);
  TChannelFrame &f = z.GetFrame(0) = Box(2, 2, {0, 24, 25, 1}, {9, 8, 7, 6});
  f.X = -1;
  f.Y = 0;
  z.Width = 4;
  z.Height = 3;
  // Canvas columns 1-2, rows 1-2.
  EXPECT_EQ(z.ExpandColors16(0, palette),
            (std::vector<uint16_t>{1000, 1000, 1000, 1000, 1000, 1000, 1024, 1000, 1000, 1025, 1001, 1000}));
  EXPECT_EQ(z.ExpandColors24(0, triples)[9], (TRGBTriple{25, 1, 2}));
  EXPECT_EQ(z.ExpandAlpha(0), (Bytes{0, 0, 0, 0, 0, 0, 255, 0, 0, 255, 255, 0}));
  EXPECT_EQ(z.ExpandSideCols(0), (Bytes{0, 0, 0, 0, 0, 0, 255, 0, 0, 0, 255, 0}));
  EXPECT_EQ(z.ExpandZBuffer(0), (Bytes{0, 0, 0, 0, 0, 9, 8, 0, 0, 7, 6, 0}));

  // A box reaching past the canvas (a caller's smaller canvas) is clipped.
  z.Width = 2;
  z.Height = 2;
  EXPECT_EQ(z.ExpandZBuffer(0), (Bytes{0, 0, 9, 8}));

  TKQ_File s('S');
  s.Frames.push_back(Box(2, 1, {1, 0}));
  s.Frames[0].X = -1; // on a 2 x 2 canvas: row 1
  s.ComputeCanvasSize();
  EXPECT_EQ(s.ExpandAlpha(0), (Bytes{0, 0, 127, 0}));
  EXPECT_EQ(s.ExpandZBuffer(0), Bytes(4, 0));

  TKQ_File a('A');
  TChannelFrame af = Box(2, 1, {248, 0, 8, 1, 2, 3});
  af.AlphaValues = {60, 0};
  af.X = -1;
  a.Frames.push_back(af);
  a.ComputeCanvasSize();
  EXPECT_EQ(a.ExpandColors16(0, palette)[2], RGBToColor16(248, 0, 8));
  EXPECT_EQ(a.ExpandColors24(0, triples)[2], (TRGBTriple{8, 0, 248}));
  EXPECT_EQ(a.ExpandAlpha(0), (Bytes{0, 0, 60, 0}));
  EXPECT_EQ(a.ExpandSideCols(0), Bytes(4, 0));
}

TEST(TKQ_File, WriterKeepsOffsetsAndExtraPoints) {
  TKQ_File file('X');
  file.AddFrames(3);
  file.GetFrame(0) = Box(1, 1, {5});
  file.GetFrame(0).X = 3; // moved without an extra block: it gets one to hold the offset
  file.GetFrame(1) = Box(1, 1, {5});
  file.GetFrame(1).Extra = {0xAA}; // too short for the offset
  file.GetFrame(2) = Box(1, 1, {5});
  const TKQ_File back = Load(file.SaveToBytes());
  EXPECT_EQ(back.GetFrame(0).X, 3);
  EXPECT_EQ(back.GetFrame(0).Extra, Offset(3, 0));
  EXPECT_EQ(back.GetFrame(1).Extra, Offset(0, 0));
  EXPECT_TRUE(back.GetFrame(2).Extra.empty());

  // A box read without data (and so without planes) is written back the same way.
  const Bytes noData = Concat({Header('A', 1), FrameRecord(Offset(-3, -2), 32776, 2821, {})});
  TKQ_File empty = Load(noData);
  EXPECT_TRUE(empty.GetFrame(0).Pixels.empty());
  EXPECT_EQ(empty.SaveToBytes(), noData);

  TKQ_File bad('X');
  bad.Frames.push_back(Box(2, 2, {1, 2, 3})); // plane does not match its box
  EXPECT_THROW(bad.SaveToBytes(), Error);
  TKQ_File unknown('Q');
  EXPECT_THROW(unknown.SaveToBytes(), Error);
}

TEST(TKQ_File, DamagedDataLeavesTheRestZero) {
  const Bytes bytes = Concat({Header('X', 2),
                              // a literal of 63 announced, 2 bytes present
                              FrameRecord({}, 6, 1, {0xC0 + 63, 1, 2}),
                              // a run reaching past the box end
                              FrameRecord({}, 3, 1, {0x80 + 50, 4})});
  const TKQ_File f = Load(bytes);
  EXPECT_EQ(f.GetFrame(0).Pixels, (Bytes{1, 2, 0, 0, 0, 0}));
  EXPECT_EQ(f.GetFrame(1).Pixels, (Bytes{4, 4, 4}));

  // Z: data shorter than its row table decodes nothing; an odd last byte is ignored.
  const TKQ_File z = Load(Concat({Header('Z', 2), FrameRecord({}, 1, 3, {0, 0, 0, 0, 0}),
                                  FrameRecord({}, 2, 1, Concat({U32(0), {7, 1, 9}}))}));
  EXPECT_EQ(z.GetFrame(0).Pixels, Bytes(3, 0));
  EXPECT_EQ(z.GetFrame(1).Pixels, (Bytes{7, 0}));
  EXPECT_EQ(z.GetFrame(1).ZValues, (Bytes{1, 0}));

  // An unknown type reads its records but leaves the planes zero.
  const TKQ_File q = Load(Concat({Header('Q', 1), FrameRecord({}, 2, 1, {0xC2, 1, 2})}));
  EXPECT_EQ(q.ChannelType, 'Q');
  EXPECT_EQ(q.GetFrame(0).Pixels, Bytes(2, 0));
}

TEST(TKQ_File, TruncatedOrImpossibleFilesFailWithTheFileAndFrame) {
  for (char type : {'Z', 'X', 'S', 'A'}) {
    TKQ_File file = Sample(type);
    const Bytes bytes = file.SaveToBytes();
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
      const Bytes part(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
      TKQ_File f('Z');
      ASSERT_THROW(f.LoadFromMemory(part, "cut.kqz"), Error) << type << " cut at " << cut;
    }
  }
  try {
    Load(Concat({Header('X', 2), FrameRecord({}, 1, 1, {0x81, 1}), U16(0), U16(4), U16(4), U32(3), {1}}));
    FAIL();
  } catch (const Error &e) {
    EXPECT_NE(std::string(e.what()).find("test.kqz"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("frame 1"), std::string::npos) << e.what();
  }

  // A box larger than its data can describe is refused before its planes exist; one
  // at exactly 128 pixels per byte is read.
  try {
    Load(Concat({Header('Z', 1), FrameRecord({}, 65535, 65535, {0, 0, 0, 0, 0, 255})}));
    FAIL();
  } catch (const Error &e) {
    EXPECT_NE(std::string(e.what()).find("frame 0: its box of 65535 x 65535"), std::string::npos) << e.what();
  }
  const TKQ_File a = Load(Concat({Header('A', 1), FrameRecord({}, 128, 1, {0})}));
  EXPECT_EQ(a.GetFrame(0).AlphaValues, Bytes(128, 0));
  EXPECT_THROW(Load(Concat({Header('A', 1), FrameRecord({}, 129, 1, {0})})), Error);

  // A failed read leaves the object as it was.
  TKQ_File keep = Sample('X');
  EXPECT_THROW(keep.LoadFromMemory(Bytes{0xFF, 'K'}, "short.kqx"), Error);
  EXPECT_EQ(keep.FrameCount(), 3);
  EXPECT_THROW(keep.LoadFromFile("/nonexistent/folder/x.kqx"), Error);
}

TEST(TKQ_File, RandomBytesNeverCrash) {
  std::mt19937 rng(1234);
  const Bytes seed = Sample('Z').SaveToBytes();
  for (int round = 0; round < 3000; ++round) {
    Bytes bytes = seed;
    if (round % 3 == 0) {
      bytes.resize(rng() % 64);
      for (uint8_t &b : bytes)
        b = static_cast<uint8_t>(rng());
    } else {
      for (int k = 0; k < 1 + round % 7; ++k)
        bytes[rng() % bytes.size()] = static_cast<uint8_t>(rng());
      bytes[6] = "ZXSA"[round % 4];
    }
    TKQ_File f('Z');
    try {
      f.LoadFromMemory(bytes, "random.kqz");
    } catch (const Error &) {
      continue;
    }
    for (int i = 0; i < f.FrameCount() && uint64_t(f.Width) * uint64_t(f.Height) < 1000000; ++i) {
      EXPECT_EQ(f.ExpandAlpha(i).size(), size_t(f.Width) * size_t(f.Height));
      f.ExpandSideCols(i);
    }
  }
}

TEST(TKQ_File, TypeFromTheTargetName) {
  EXPECT_EQ(TKQ_File::TypeForFileName("a/b.kqs"), 'S');
  EXPECT_EQ(TKQ_File::TypeForFileName("a/b.KQX"), 'X');
  EXPECT_EQ(TKQ_File::TypeForFileName("a/b.kqz"), 'Z');
  EXPECT_EQ(TKQ_File::TypeForFileName("a/b.png"), 'Z');
  EXPECT_EQ(TKQ_File::TypeForFileName("a/b"), 'Z');
  EXPECT_EQ(TKQ_File('s').ChannelType, 'S');
}
