/*
 * Tests how 16-bit colour words widen to 8-bit channels and narrow back, the rounding of ClampByte
 * and Unpremultiply, reading and writing of .p16 palette files, HSL conversion in both directions,
 * and the byte order of quads and TColor values.
 */
#include "colour/HSLUnit.h"
#include "colour/Palette16.h"
#include "colour/RGBHelper.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kq;

TEST(Palette16, WordWidensByShiftsAndNarrowsByTruncation) {
  struct Case {
    uint16_t word;
    uint8_t r, g, b;
  };
  // Widening only shifts: 5-bit red and blue move up 3 places, 6-bit green up 2, and the low bits
  // stay zero, so 0xFFFF becomes 248, 252, 248.
  for (const Case &c : {Case{0xFFFF, 248, 252, 248}, Case{0xF81F, 248, 0, 248}, Case{0x07E0, 0, 252, 0}}) {
    const TRGBTriple t = Color16ToTriple(c.word);
    EXPECT_EQ(t, MakeTriple(c.r, c.g, c.b)) << std::hex << c.word;
    const TColor col = Color16ToColor(c.word);
    // A TColor keeps red in its low byte, then green, then blue.
    EXPECT_EQ(col, TColor(c.r) | TColor(c.g) << 8 | TColor(c.b) << 16);
    EXPECT_EQ(ColorToColor16(col), c.word);
  }
  EXPECT_EQ(ColorToColor16(0x0000FF), 0xF800); // pure red as a TColor
  // Narrowing drops the low bits: 7 >> 3, 3 >> 2 and 7 >> 3 are all 0.
  EXPECT_EQ(ColorToColor16(0x070307), 0);
  EXPECT_EQ(QuadToColor16(MakeQuad(255, 0, 0, 77)), 0xF800);
  // Every one of the 65536 words survives the trip through TColor.
  for (uint32_t w = 0; w < 0x10000; ++w)
    ASSERT_EQ(ColorToColor16(Color16ToColor(static_cast<uint16_t>(w))), w);
}

TEST(Palette16, ClampByteAndUnpremultiplyRoundHalvesToEven) {
  // Halves round to even: 0.5 gives 0 and 1.5 gives 2.
  EXPECT_EQ(ClampByte(0.5), 0);
  EXPECT_EQ(ClampByte(1.5), 2);
  EXPECT_EQ(ClampByte(-3), 0);
  EXPECT_EQ(ClampByte(300), 255);
  uint8_t r = 248, g = 254, b = 0;
  // 248 x 255 / 252 = 250.95 rounds to 251; 254 x 255 / 252 = 257.02 is clamped to 255.
  Unpremultiply(r, g, b, 252);
  EXPECT_EQ(r, 251);
  EXPECT_EQ(g, 255);
  EXPECT_EQ(b, 0);
  r = 17, g = 200, b = 255;
  Unpremultiply(r, g, b, 255);
  EXPECT_EQ(r, 17);
  EXPECT_EQ(g, 200);
  EXPECT_EQ(b, 255);
}

TEST(Palette16, P16FilesShortMissingAndRoundTrip) {
  kqtest::TempDir dir;
  std::vector<uint8_t> bytes(100);
  for (size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<uint8_t>(i + 1);
  // 100 bytes fill 50 little-endian words, so bytes 1 and 2 give 0x0201, and entries 50 to 255
  // stay 0.
  kqtest::WriteAll(dir / "short.p16", bytes);
  const TPalette16 p = ReadPalette16(dir / "short.p16");
  EXPECT_EQ(p[0], 0x0201);
  EXPECT_EQ(p[49], (100 << 8) | 99);
  for (size_t i = 50; i < 256; ++i)
    ASSERT_EQ(p[i], 0);
  // A missing file gives an all-zero palette instead of throwing.
  EXPECT_EQ(ReadPalette16(dir / "missing.p16"), TPalette16{});

  TTriplePalette tri;
  for (size_t i = 0; i < 256; ++i)
    tri[i] = MakeTriple(static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 7));
  // Saving creates the missing sub folder; 256 words of 2 bytes make 512 bytes.
  SavePalette16(dir / "sub" / "x.p16", tri);
  EXPECT_EQ(std::filesystem::file_size(dir / "sub" / "x.p16"), 512u);
  const TTriplePalette back = LoadPalette16(dir / "sub" / "x.p16");
  for (size_t i = 0; i < 256; ++i)
    ASSERT_EQ(back[i], MakeTriple(tri[i].Red & 0xF8, tri[i].Green & 0xFC, tri[i].Blue & 0xF8));
}

TEST(HSLUnit, LightnessMatchesSinglePrecisionRounding) {
  // (255 + 0) / 2 = 127.5 gives 128 and (1 + 0) / 2 = 0.5 gives 1, so these halves round up,
  // unlike those of ClampByte.
  EXPECT_EQ(LightnessOf(MakeQuad(255, 0, 0, 0)), 128);
  EXPECT_EQ(LightnessOf(MakeQuad(1, 0, 0, 0)), 1);
  EXPECT_EQ(LightnessOf(MakeQuad(101, 0, 0, 0)), 51);
  EXPECT_EQ(LightnessOf(MakeQuad(248, 252, 248, 0)), 250);
  EXPECT_EQ(LightnessOf(MakeQuad(0, 0, 0, 0)), 0);
  EXPECT_EQ(LightnessOf(MakeQuad(255, 255, 255, 0)), 255);
  // The alpha byte plays no part.
  EXPECT_EQ(LightnessOf(MakeQuad(101, 0, 0, 200)), 51);
}

TEST(HSLUnit, ConversionsBothWays) {
  const THSL grey = QuadToHSL(MakeQuad(90, 90, 90, 0));
  EXPECT_EQ(grey.Hue, 0.0f);
  EXPECT_EQ(grey.Saturation, 0.0f);
  const THSL green = QuadToHSL(MakeQuad(0, 255, 0, 0));
  EXPECT_FLOAT_EQ(green.Hue, 1.0f / 3.0f);
  EXPECT_FLOAT_EQ(green.Saturation, 1.0f);
  EXPECT_FLOAT_EQ(green.Lightness, 0.5f);
  // Hue runs from 0 to 1 here, as the green hue of 1/3 above shows.
  EXPECT_EQ(HSLToRGB(0, 1, 0.5f), MakeTriple(255, 0, 0));
  EXPECT_EQ(HSLToRGB(0, 0, 1), MakeTriple(255, 255, 255));
  // Round trip of saturated colours lands within one step per channel.
  for (int c = 0; c < 256; c += 15) {
    const TQuad q = MakeQuad(static_cast<uint8_t>(c), 40, 200, 0);
    const TRGBTriple t = HSLToTriple(QuadToHSL(q));
    EXPECT_NEAR(t.Red, c, 1);
    EXPECT_NEAR(t.Green, 40, 1);
    EXPECT_NEAR(t.Blue, 200, 1);
  }
}

TEST(RGBHelper, QuadPacking) {
  // A quad packs alpha into the top byte, then red, green and blue.
  EXPECT_EQ(MakeQuad(255, 0, 255, 255), 0xFFFF00FFu);
  EXPECT_EQ(QuadNoAlpha(0xFFFF00FFu), 0x00FF00FFu);
  EXPECT_EQ(SetQuadAlpha(0x12, 0xFFFF00FFu), 0x12FF00FFu);
  EXPECT_EQ(QuadToTriple(0x00112233u), MakeTriple(0x11, 0x22, 0x33));
  // A TColor holds the channels in the opposite order to a quad, with red in the low byte.
  EXPECT_EQ(ColorToTriple(0x00332211u), MakeTriple(0x11, 0x22, 0x33));
}
