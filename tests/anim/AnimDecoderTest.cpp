// The preview's player against the libraries' own decoders, and on damaged bytes.
#include "anim/AnimDecoder.h"
#include "anim/AnimExport.h"
#include "base/Error.h"

#include "anim/AnimTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace kq;

namespace {

// What opening and playing bytes to the end says: "" when every frame plays, else the
// error's message.
std::string PlayAll(const std::vector<uint8_t> &bytes) {
  try {
    TAnimDecoder player(bytes);
    Image screen;
    int duration = 0;
    while (player.Next(screen, duration))
      if (screen.width() != player.Width() || screen.height() != player.Height())
        return "a frame of the wrong size";
    return "";
  } catch (const Error &e) {
    return e.what();
  }
}

// The smallest GIF: a screen of width x height and one transparent 1 x 1 frame, 35 bytes.
std::vector<uint8_t> TinyGif(uint16_t width, uint16_t height) {
  std::vector<uint8_t> gif = {'G', 'I',  'F', '8', '9', 'a', 0, 0, 0, 0, 0x80, 0, 0, 0,    0,    0, 255, 255,
                              255, 0x2C, 0,   0,   0,   0,   1, 0, 1, 0, 0,    2, 2, 0x44, 0x01, 0, 0x3B};
  gif[6] = static_cast<uint8_t>(width);
  gif[7] = static_cast<uint8_t>(width >> 8);
  gif[8] = static_cast<uint8_t>(height);
  gif[9] = static_cast<uint8_t>(height >> 8);
  return gif;
}

// A WebP of ours with the canvas its VP8X chunk announces changed: still a valid file,
// its frames lying in the corner of a larger, empty canvas.
std::vector<uint8_t> WebPWithCanvas(int width, int height) {
  auto doc = kqtest::WalkingSquare();
  std::vector<uint8_t> webp = EncodeAnimation(*doc, TAnimOptions{});
  EXPECT_EQ(std::string(webp.begin() + 12, webp.begin() + 16), "VP8X");
  for (int i = 0; i < 3; ++i) {
    webp[24 + i] = static_cast<uint8_t>((width - 1) >> (8 * i));
    webp[27 + i] = static_cast<uint8_t>((height - 1) >> (8 * i));
  }
  return webp;
}

} // namespace

TEST(AnimDecoder, PlaysWhatTheLibrariesDecodeAndStartsAgainOnRewind) {
  auto doc = kqtest::WalkingSquare();
  for (TAnimFormat format : {TAnimFormat::WebP, TAnimFormat::Gif}) {
    TAnimOptions o;
    o.Format = format;
    o.Scale = 2;
    const std::vector<uint8_t> bytes = EncodeAnimation(*doc, o);
    const kqtest::TDecoded reference =
        format == TAnimFormat::Gif ? kqtest::DecodeGif(bytes) : kqtest::DecodeWebP(bytes);
    TAnimDecoder player(bytes);
    EXPECT_EQ(player.Width(), 40);
    EXPECT_EQ(player.Height(), 24);
    for (int round = 0; round < 2; ++round) {
      Image screen;
      int duration = 0;
      for (const kqtest::TDecodedFrame &f : reference.Frames) {
        ASSERT_TRUE(player.Next(screen, duration));
        EXPECT_EQ(duration, f.DurationMs);
        EXPECT_TRUE(screen == f.Screen);
      }
      EXPECT_FALSE(player.Next(screen, duration));
      player.Rewind();
    }
  }
}

TEST(AnimDecoder, DamagedBytesGiveAnErrorOrFewerFrames) {
  auto doc = kqtest::WalkingSquare();
  EXPECT_THROW(TAnimDecoder(std::vector<uint8_t>{'P', 'N', 'G'}), Error);
  EXPECT_THROW(TAnimDecoder(std::vector<uint8_t>{}), Error);
  // Found by fuzzing: a GIF ending right after a frame's colour table, where giflib fails
  // without an error code of its own.
  const std::vector<uint8_t> endsInAFrame = {
      0x47, 0x49, 0x46, 0x38, 0x37, 0x61, 0x05, 0x00, 0x03, 0x00, 0x81, 0x00, 0x00, 0x5a, 0x2f, 0x5a,
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x2c, 0x00, 0x00, 0x00, 0x00, 0x05, 0x00,
      0x03, 0x00, 0x81, 0x00, 0x08, 0x00, 0x21, 0x08, 0xd1, 0x48, 0xb0, 0x60, 0x40, 0x00, 0x3b};
  EXPECT_EQ(PlayAll(endsInAFrame), "GIF: cannot read a frame: the data is damaged");
  for (TAnimFormat format : {TAnimFormat::WebP, TAnimFormat::Gif}) {
    TAnimOptions o;
    o.Format = format;
    const std::vector<uint8_t> bytes = EncodeAnimation(*doc, o);
    for (size_t cut : {size_t{8}, size_t{13}, size_t{40}, bytes.size() / 2, bytes.size() - 1}) {
      SCOPED_TRACE(cut);
      std::vector<uint8_t> part(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(cut));
      try {
        TAnimDecoder player(part);
        Image screen;
        int duration = 0;
        int frames = 0;
        while (player.Next(screen, duration))
          ++frames;
        EXPECT_LT(frames, 5);
      } catch (const Error &) {
      }
    }
    // Bytes changed in the middle.
    std::vector<uint8_t> mangled = bytes;
    for (size_t i = 30; i < mangled.size(); i += 7)
      mangled[i] = static_cast<uint8_t>(mangled[i] * 31 + 7);
    try {
      TAnimDecoder player(mangled);
      Image screen;
      int duration = 0;
      while (player.Next(screen, duration))
        EXPECT_EQ(screen.width(), player.Width());
    } catch (const Error &) {
    }
  }
}

TEST(AnimDecoder, RefusesAScreenTheFileCannotFillOrThatIsPastTheLimitBeforeAllocatingIt) {
  // Found by fuzzing: 62 bytes of GIF announcing a screen of 11788 x 2560 pixels, whose
  // screens took over 500 MB.
  const std::vector<uint8_t> found = {
      0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x0c, 0x2e, 0x00, 0x0a, 0x00, 0xf1, 0x01, 0x00, 0x00, 0x00,
      0x7b, 0x7b, 0x00, 0xff, 0xff, 0xff, 0x00, 0x00, 0x00, 0x00, 0x21, 0xff, 0x0b, 0x4e, 0x45, 0x47,
      0x49, 0x46, 0x38, 0x39, 0x61, 0x0c, 0x00, 0x02, 0x00, 0xf1, 0x01, 0x54, 0x53, 0x43, 0x41, 0x50,
      0x45, 0x32, 0x2e, 0x30, 0x03, 0x01, 0x00, 0x00, 0x00, 0x00, 0x7b, 0x21, 0x7b, 0x00};
  EXPECT_NE(PlayAll(found).find("11788 x 2560"), std::string::npos) << PlayAll(found);
  // Found by fuzzing: 334 bytes of WebP with a canvas of 1900554 x 8 pixels, a few rows of
  // millions of pixels whose screens took the fuzzer past 512 MB.
  const std::vector<uint8_t> wide = {
      0x52, 0x49, 0x46, 0x46, 0x46, 0x01, 0x00, 0x00, 0x57, 0x45, 0x42, 0x50, 0x56, 0x50, 0x38, 0x58, 0x0a,
      0x00, 0x00, 0x00, 0x12, 0x00, 0x00, 0x00, 0x09, 0x00, 0x1d, 0x07, 0x00, 0x00, 0x41, 0x4e, 0x49, 0x4d,
      0x06, 0x00, 0x00, 0x00, 0x26, 0x00, 0x00, 0x00, 0x01, 0x00, 0x41, 0x4e, 0x4d, 0x46, 0x42, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x09, 0x00, 0x00, 0x07, 0x00, 0x00, 0x28, 0x00, 0x00, 0x03,
      0x56, 0x50, 0x38, 0x4c, 0x29, 0x00, 0x00, 0x00, 0x2f, 0x09, 0xc0, 0x01, 0x10, 0x17, 0x20, 0x10, 0x48,
      0xda, 0x1f, 0x7a, 0x8d, 0xf9, 0x1f, 0x64, 0x01, 0x41, 0xd1, 0x73, 0xa6, 0x07, 0xcc, 0x1d, 0x0c, 0xb2,
      0x8d, 0xd4, 0xbb, 0x7f, 0x7f, 0x90, 0x17, 0x7d, 0x85, 0x88, 0xfe, 0x07, 0xee, 0x03, 0x0b, 0x00, 0x41,
      0x4e, 0x4d, 0x46, 0x40, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x07,
      0x00, 0x00, 0x28, 0x00, 0x00, 0x03, 0x56, 0x50, 0x38, 0x4c, 0x27, 0x00, 0x00, 0x00, 0x2f, 0x08, 0xc0,
      0x01, 0x10, 0x17, 0x20, 0x10, 0x48, 0xd2, 0xd9, 0x1f, 0x70, 0x8d, 0x19, 0x1e, 0x64, 0x01, 0x41, 0xd1,
      0x73, 0xa6, 0x07, 0xcc, 0x1d, 0x08, 0x04, 0x21, 0xe2, 0xff, 0x10, 0x4f, 0x5d, 0x88, 0xe8, 0x7f, 0x60,
      0x3d, 0x20, 0x00, 0x41, 0x4e, 0x4d, 0x46, 0x42, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x05, 0x00, 0x00, 0x07, 0x00, 0x00, 0x28, 0x00, 0x00, 0x03, 0x56, 0x50, 0x38, 0x4c, 0x2a, 0x00, 0x00,
      0x00, 0x2f, 0x05, 0xc0, 0x01, 0x10, 0x17, 0x20, 0x10, 0x48, 0x52, 0xdc, 0x1f, 0x66, 0x8d, 0x39, 0x1c,
      0x64, 0x01, 0x41, 0xd1, 0x73, 0xa6, 0x07, 0xcc, 0x1d, 0x0c, 0xb2, 0x8d, 0xd4, 0xbb, 0x7f, 0x7f, 0x90,
      0x07, 0x7d, 0x86, 0x88, 0xfe, 0x07, 0xf7, 0x60, 0x01, 0x41, 0x4e, 0x4d, 0x46, 0x3e, 0x00, 0x00, 0x00,
      0x00, 0x0a, 0x00, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x07, 0x00, 0x00, 0x28, 0x00, 0x00, 0x02, 0x56,
      0x50, 0x38, 0x4c, 0x26, 0x00, 0x00, 0x00, 0x2f, 0x04, 0xc0, 0x01, 0x10, 0x17, 0x20, 0x10, 0x48, 0xd2,
      0x9e, 0x7e, 0x8d, 0x59, 0x1a, 0x64, 0x01, 0x41, 0xd1, 0x73, 0xa6, 0x07, 0xcc, 0x1d, 0x08, 0x04, 0x21,
      0xe2, 0xff, 0x10, 0x47, 0x7d, 0x88, 0xe8, 0x7f, 0xb0, 0x3e, 0x02};
  EXPECT_EQ(PlayAll(wide), "WebP: the picture's size 1900554 x 8 cannot be shown");

  // Each byte of a GIF paints at most 4096 * 8 / 12 pixels: 35 bytes at most 95573.
  const struct {
    std::vector<uint8_t> Bytes;
    const char *Says; // "" when it plays
  } cases[] = {
      {TinyGif(1, 1), ""},
      {TinyGif(309, 309), ""}, // 95481 pixels
      {TinyGif(310, 309), "a screen of 310 x 309 pixels is more than the file's 35 bytes can paint"},
      {TinyGif(2000, 2000), "more than the file's 35 bytes can paint"},
      {TinyGif(65535, 65535), "the picture's size 65535 x 65535 cannot be shown"},
      // A few bytes of WebP can describe an empty canvas of any size: only the limit holds.
      {WebPWithCanvas(1000, 900), ""},
      {WebPWithCanvas(2048, 2048), ""},
      {WebPWithCanvas(2049, 2048), "the picture's size 2049 x 2048 cannot be shown"},
      {WebPWithCanvas(16384, 16384), "the picture's size 16384 x 16384 cannot be shown"},
      {WebPWithCanvas(1900554, 12), "the picture's size 1900554 x 12 cannot be shown"},
  };
  for (const auto &c : cases) {
    const std::string said = PlayAll(c.Bytes);
    if (*c.Says == '\0')
      EXPECT_EQ(said, "");
    else
      EXPECT_NE(said.find(c.Says), std::string::npos) << said;
  }
}

TEST(AnimDecoder, PlaysALargeEmptySpriteExportedInEitherFormat) {
  // The GIF's first frame covers the whole screen, so its data always backs the screen.
  auto doc = kqtest::DrawnSprite(1024, 1024, 2, [](int, int, int, uint16_t &, uint8_t &) {});
  for (TAnimFormat format : {TAnimFormat::WebP, TAnimFormat::Gif}) {
    TAnimOptions o;
    o.Format = format;
    const std::vector<uint8_t> bytes = EncodeAnimation(*doc, o);
    EXPECT_EQ(PlayAll(bytes), "") << bytes.size() << " bytes";
  }
}
