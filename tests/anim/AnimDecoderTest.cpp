// The preview's player against the libraries' own decoders, and on damaged bytes.
#include "anim/AnimDecoder.h"
#include "anim/AnimExport.h"
#include "base/Error.h"

#include "anim/AnimTestSupport.h"

#include <gtest/gtest.h>

using namespace kq;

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
