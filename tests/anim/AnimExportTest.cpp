// Animated WebP and GIF export, decoded by libwebp and giflib and compared with the
// sprite's own renders.
#include "anim/AnimExport.h"
#include "anim/AnimOptions.h"
#include "base/Error.h"
#include "support/TestSupport.h"

#include "anim/AnimTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using namespace kq;
using kqtest::DecodeGif;
using kqtest::DecodeWebP;
using kqtest::TDecoded;
namespace fs = std::filesystem;

namespace {

// The frame as the preview shows it, flattened by the textbook formula when asked.
Image Expected(TKQF &doc, int n, const TAnimOptions &o) {
  // The render follows the chosen view: side colours, z-buffer, or the composite by default.
  Image image;
  TKQFFrame &f = doc.GetFrame(n);
  if (o.View == TAnimView::SideColours)
    doc.SideViewToPNG(f, image);
  else if (o.View == TAnimView::ZBuffer)
    doc.ZBufferToPNG(f, image);
  else
    doc.CompositeToPNG(f, image);
  // Each channel is mixed with the background by alpha: red 200 at alpha 128 over background red
  // 0x33 gives 200 * 0.502 + 51 * 0.498 = 125.8, rounded to 126.
  if (o.Flatten)
    for (size_t i = 0; i < image.pixelCount(); ++i) {
      const uint32_t p = image.data()[i];
      const double a = AlphaOf(p) / 255.0;
      auto mix = [a](int c, int b) { return static_cast<uint8_t>(std::lround(c * a + b * (1 - a))); };
      // A flattened pixel is always opaque.
      image.data()[i] =
          MakeARGB(255, mix(RedOf(p), (o.Background >> 16) & 0xFF),
                   mix(GreenOf(p), (o.Background >> 8) & 0xFF), mix(BlueOf(p), o.Background & 0xFF));
    }
  return image;
}

// Every pixel of the decoded screen against the sprite pixel it enlarges.
void ExpectScreen(const Image &screen, const Image &expected, int scale, bool gif) {
  // The decoded screen must be exactly the sprite's size times the scale.
  ASSERT_EQ(screen.width(), expected.width() * scale);
  ASSERT_EQ(screen.height(), expected.height() * scale);
  int wrong = 0;
  for (int y = 0; y < screen.height(); ++y)
    for (int x = 0; x < screen.width(); ++x) {
      // Integer division maps every screen pixel to the sprite pixel it enlarges: at scale 3,
      // screen x 0 to 2 all read sprite x 0.
      const uint32_t e = expected.pixel(x / scale, y / scale);
      const uint32_t d = screen.pixel(x, y);
      bool ok;
      // GIF has one-bit transparency: alpha below 128 must come out fully transparent, and the
      // rest must match the colour with alpha forced to 255. In WebP a fully transparent pixel
      // only needs alpha 0, whatever its colour, and every other pixel must match exactly.
      if (gif)
        ok = AlphaOf(e) < 128 ? AlphaOf(d) == 0 : d == (e | 0xFF000000u);
      else
        ok = AlphaOf(e) == 0 ? AlphaOf(d) == 0 : d == e;
      // Every mismatch is counted, but only the first three are reported.
      if (!ok && ++wrong <= 3)
        ADD_FAILURE() << "pixel " << x << "," << y << ": expected " << std::hex << e << " got " << d;
    }
  EXPECT_EQ(wrong, 0);
}

struct Case {
  TAnimView View;
  int Scale;
  bool Flatten;
};

// Every view is covered, scales 1 to 3, flattened and not.
const Case kCases[] = {
    {TAnimView::Composite, 1, false},   {TAnimView::Composite, 3, false}, {TAnimView::Composite, 2, true},
    {TAnimView::SideColours, 1, false}, {TAnimView::ZBuffer, 2, false},   {TAnimView::ZBuffer, 1, true},
};

TAnimOptions Options(TAnimFormat format, const Case &c, int fps = 10) {
  TAnimOptions o;
  o.Format = format;
  o.View = c.View;
  o.Scale = c.Scale;
  o.Flatten = c.Flatten;
  // An RGB value; Expected reads its red, green and blue bytes from it.
  o.Background = 0x336699;
  o.Fps = fps;
  return o;
}

std::string Name(const Case &c) {
  return "view " + std::to_string(static_cast<int>(c.View)) + " scale " + std::to_string(c.Scale) +
         (c.Flatten ? " flattened" : "");
}

} // namespace

TEST(AnimExport, WebPFramesEqualTheRendersWhereverAlphaIsAboveZero) {
  for (const Case &c : kCases) {
    SCOPED_TRACE(Name(c));
    auto doc = kqtest::WalkingSquare();
    const TAnimOptions o = Options(TAnimFormat::WebP, c, 30);
    const TDecoded decoded = DecodeWebP(EncodeAnimation(*doc, o));
    // With the default options the loop count is 0; PlaysOnceWhenAsked gets 1 instead.
    EXPECT_EQ(decoded.LoopCount, 0);
    for (int n = 0; n < doc->FrameCount(); ++n) {
      SCOPED_TRACE("frame " + std::to_string(n));
      // At 30 fps the frames start at 0, 33, 67, 100, ... ms.
      const auto *shown = kqtest::FrameAt(decoded, static_cast<int>(std::lround(1000.0 * n / 30)));
      ASSERT_NE(shown, nullptr);
      ExpectScreen(shown->Screen, Expected(*doc, n, o), c.Scale, false);
    }
    // Six frames at 30 fps end at 6000 / 30 = 200 ms, even where equal frames were merged.
    EXPECT_EQ(decoded.Frames.back().StartMs + decoded.Frames.back().DurationMs, 200);
  }
}

TEST(AnimExport, FramesEqualToTheOneBeforeLengthenIt) {
  auto doc = kqtest::WalkingSquare(); // frames 2 and 3 are equal
  for (TAnimFormat format : {TAnimFormat::WebP, TAnimFormat::Gif}) {
    TAnimOptions o;
    o.Format = format;
    std::vector<uint8_t> bytes;
    // The export is driven step by step, its sink appending every block of bytes in order.
    TAnimExport job(
        *doc, o, [&](const uint8_t *d, size_t n) { bytes.insert(bytes.end(), d, d + n); }, "x");
    while (!job.Done())
      job.Step();
    const TDecoded decoded = format == TAnimFormat::Gif ? DecodeGif(bytes) : DecodeWebP(bytes);
    // The sprite's six frames give five written frames, since 2 and 3 merge into one.
    ASSERT_EQ(decoded.Frames.size(), 5u);
    EXPECT_EQ(job.FramesWritten(), 5);
    EXPECT_EQ(decoded.Frames[2].StartMs, 200);
    // At the default rate of 100 ms a frame, the merged frame starts at 200 ms and lasts 200.
    EXPECT_EQ(decoded.Frames[2].DurationMs, 200);
    EXPECT_EQ(decoded.Frames[3].StartMs, 400);
  }
}

TEST(AnimExport, GifFramesEqualTheRendersWithAlphaThresholded) {
  for (const Case &c : kCases) {
    SCOPED_TRACE(Name(c));
    auto doc = kqtest::WalkingSquare();
    const TAnimOptions o = Options(TAnimFormat::Gif, c);
    const TDecoded decoded = DecodeGif(EncodeAnimation(*doc, o));
    EXPECT_EQ(decoded.LoopCount, 0);
    ASSERT_FALSE(decoded.Frames.empty());
    for (int n = 0; n < doc->FrameCount(); ++n) {
      SCOPED_TRACE("frame " + std::to_string(n));
      // Options uses 10 fps here, so sprite frame n shows at n * 100 ms.
      const auto *shown = kqtest::FrameAt(decoded, n * 100);
      ASSERT_NE(shown, nullptr);
      ExpectScreen(shown->Screen, Expected(*doc, n, o), c.Scale, true);
    }
    // Looping shows the first frame again as it was.
    ExpectScreen(decoded.SecondRound, Expected(*doc, 0, o), c.Scale, true);
  }
}

TEST(AnimExport, GifFramesAreCroppedAndClearedWhereTheSpriteTurnsTransparent) {
  auto doc = kqtest::WalkingSquare();
  TAnimOptions o;
  o.Format = TAnimFormat::Gif;
  o.Scale = 2;
  const TDecoded decoded = DecodeGif(EncodeAnimation(*doc, o));
  ASSERT_EQ(decoded.Rects.size(), 5u);
  EXPECT_EQ(decoded.Rects[0].Width, 40); // the first frame is whole
  EXPECT_EQ(decoded.Rects[0].Height, 24);
  // Later frames cover what changed only (the square's old and new place, and what a
  // clearing took away), in whole scaled pixels.
  int area = 0;
  for (size_t k = 1; k < decoded.Rects.size(); ++k) {
    // Every later rectangle is smaller than the whole 40 x 24 screen.
    EXPECT_LT(decoded.Rects[k].Width * decoded.Rects[k].Height, 40 * 24) << k;
    // With scale 2, an even left edge and width mean each rectangle covers whole sprite pixels.
    EXPECT_EQ(decoded.Rects[k].Left % 2, 0);
    EXPECT_EQ(decoded.Rects[k].Width % 2, 0);
    area += decoded.Rects[k].Width * decoded.Rects[k].Height;
  }
  // The four later rectangles cover less than half of four whole screens, 1920 pixels.
  EXPECT_LT(area, 4 * 40 * 24 / 2);
  // The square leaves transparency behind: the frames before are cleared, not kept.
  EXPECT_EQ(decoded.Disposals[0], DISPOSE_BACKGROUND);
  // The palette is the sprite's colours and one transparent index, in a table of 64.
  EXPECT_EQ(decoded.ColourCount, 64);
}

TEST(AnimExport, PlaysOnceWhenAsked) {
  auto doc = kqtest::WalkingSquare();
  TAnimOptions o;
  o.LoopForever = false;
  // 1 is the WebP loop count for one pass; the GIF decoder reports -1 when there is no loop block.
  EXPECT_EQ(DecodeWebP(EncodeAnimation(*doc, o)).LoopCount, 1);
  o.Format = TAnimFormat::Gif;
  // No NETSCAPE2.0 block: players show the frames once.
  EXPECT_EQ(DecodeGif(EncodeAnimation(*doc, o)).LoopCount, -1);
}

TEST(AnimExport, GifReducesManyColoursToOnePaletteOf255) {
  // 1600 colours over two frames, a transparent hole in the middle.
  auto doc = kqtest::DrawnSprite(40, 40, 2, [](int n, int x, int y, uint16_t &colour, uint8_t &alpha) {
    // Red and green follow x and y in steps of 6, and blue tells the two frames apart (0 and 200).
    colour =
        RGBToColor16(static_cast<uint8_t>(x * 6), static_cast<uint8_t>(y * 6), static_cast<uint8_t>(n * 200));
    // The pixels with x and y from 16 to 24, 9 x 9 = 81 of them, are transparent.
    alpha = (x > 15 && x < 25 && y > 15 && y < 25) ? 0 : 255;
  });
  TAnimOptions o;
  o.Format = TAnimFormat::Gif;
  std::vector<uint8_t> bytes;
  TAnimExport job(
      *doc, o, [&](const uint8_t *d, size_t n) { bytes.insert(bytes.end(), d, d + n); }, "x");
  while (!job.Done())
    job.Step();
  // The octree folds whole nodes, so it may end a little under the limit.
  EXPECT_LE(job.PaletteSize(), 255);
  EXPECT_GE(job.PaletteSize(), 240);
  EXPECT_TRUE(job.ColoursReduced());
  const TDecoded decoded = DecodeGif(bytes);
  ASSERT_EQ(decoded.Frames.size(), 2u);
  // 255 colours and the transparent index need the full table of 256.
  EXPECT_EQ(decoded.ColourCount, 256);
  for (int n = 0; n < 2; ++n) {
    const Image expected = Expected(*doc, n, o);
    std::set<uint32_t> shown;
    double error = 0;
    for (size_t i = 0; i < expected.pixelCount(); ++i) {
      const uint32_t e = expected.data()[i], d = decoded.Frames[static_cast<size_t>(n)].Screen.data()[i];
      // The sprite's alpha is only 0 or 255 here, so alpha must come out exactly equal.
      ASSERT_EQ(AlphaOf(d), AlphaOf(e));
      if (AlphaOf(e) == 0)
        continue;
      shown.insert(d);
      error +=
          std::abs(RedOf(d) - RedOf(e)) + std::abs(GreenOf(d) - GreenOf(e)) + std::abs(BlueOf(d) - BlueOf(e));
    }
    EXPECT_LE(shown.size(), 255u);
    // Near colours, not just any: well under a tenth of the range on average.
    EXPECT_LT(error / static_cast<double>(expected.pixelCount()), 25.0);
  }
}

TEST(AnimExport, BadInputIsRefusedAndNothingIsWritten) {
  kqtest::TempDir dir;
  auto doc = kqtest::WalkingSquare();
  // An 8 x 8 document with no frames.
  TKQF empty(8, 8);
  struct Bad {
    TKQF *Doc;
    int Fps, Scale;
    TAnimFormat Format;
    const char *Says;
  };
  // A frame rate of 0 or 61 and a scale of 0 or 9 are outside the accepted ranges; each message
  // must name the problem and the file.
  const Bad cases[] = {
      {doc.get(), 0, 1, TAnimFormat::WebP, "frame rate"}, {doc.get(), 61, 1, TAnimFormat::Gif, "frame rate"},
      {doc.get(), 10, 0, TAnimFormat::WebP, "scale"},     {doc.get(), 10, 9, TAnimFormat::Gif, "scale"},
      {&empty, 10, 1, TAnimFormat::WebP, "no frames"},
  };
  for (const Bad &b : cases) {
    TAnimOptions o;
    o.Fps = b.Fps;
    o.Scale = b.Scale;
    o.Format = b.Format;
    try {
      // Every case writes to out.webp, the GIF cases too; only the message is checked.
      ExportAnimation(*b.Doc, o, dir / "out.webp");
      ADD_FAILURE() << b.Says << ": no error";
    } catch (const Error &e) {
      EXPECT_NE(std::string(e.what()).find(b.Says), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("out.webp"), std::string::npos) << e.what();
    }
  }
  // Too large for WebP once scaled, fine as a GIF.
  TKQF wide(4000, 1);
  wide.AddFrames(1);
  TAnimOptions o;
  o.Scale = 5;
  EXPECT_THROW(ExportAnimation(wide, o, dir / "out.webp"), Error);
  EXPECT_TRUE(fs::is_empty(dir.path()));
  o.Format = TAnimFormat::Gif;
  // The same options are only checked here, for a GIF name; nothing is written.
  EXPECT_NO_THROW(CheckAnimExport(wide, o, "wide.gif"));

  // A folder that cannot be made: its parent is a file.
  kqtest::WriteAll(dir / "file", {1});
  EXPECT_THROW(ExportAnimation(*doc, TAnimOptions{}, dir / "file" / "out.webp"), Error);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(AnimExport, AFailureOrAStopLeavesTheOldFileAsItWas) {
  kqtest::TempDir dir;
  auto doc = kqtest::WalkingSquare();
  const fs::path out = dir / "walk.gif";
  kqtest::WriteAll(out, {'o', 'l', 'd'});
  struct Stop {};
  TAnimOptions o;
  o.Format = TAnimFormat::Gif;
  // The progress callback throws on step 8; the exception comes out of ExportAnimation unchanged,
  // the old bytes stay, and no other file is left beside them.
  EXPECT_THROW(ExportAnimation(*doc, o, out,
                               [](int done, int) {
                                 if (done == 8)
                                   throw Stop{};
                               }),
               Stop);
  EXPECT_EQ(kqtest::ReadAll(out), (std::vector<uint8_t>{'o', 'l', 'd'}));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);

  int calls = 0;
  // The progress callback is called once per step, done counting 1 to 12 with total 12 every time.
  ExportAnimation(*doc, o, out, [&](int done, int total) {
    ++calls;
    EXPECT_EQ(total, 12); // two passes over six frames
    EXPECT_EQ(done, calls);
  });
  // The new file replaced the old one: five frames once the equal ones are merged.
  EXPECT_EQ(DecodeGif(kqtest::ReadAll(out)).Frames.size(), 5u);
}
