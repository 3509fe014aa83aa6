// Frame timing, and the texts the command line and the dialog take.
#include "anim/AnimOptions.h"

#include <gtest/gtest.h>

using namespace kq;

// Worked through the rounding: 16 fps gives 6.25 and so 6, 8 fps gives 12.5 and so 12, 40 fps
// gives 2.5 and so 2, and 60 fps gives 1.67, which the floor of 2 keeps at 2.
TEST(AnimOptions, GifDelaysAreRoundedToHundredthsAndAtLeastTwo) {
  // fps, delay: 100 / fps to the nearest, halves to even, never below 2.
  const std::pair<int, int> table[] = {{1, 100}, {3, 33}, {7, 14}, {8, 12}, {10, 10}, {24, 4},
                                       {30, 3},  {40, 2}, {50, 2}, {60, 2}, {16, 6}};
  for (const auto &[fps, delay] : table)
    EXPECT_EQ(GifDelayCentiseconds(fps), delay) << fps;
  EXPECT_EQ(GifTimingNote(10), "");
  EXPECT_EQ(GifTimingNote(25), "");
  // A note appears only when 100 / fps is not whole: 30 fps gets 3/100 s, so it plays at 100 / 3 =
  // 33.3 fps, while 10 and 25 fps divide evenly and get none.
  EXPECT_EQ(GifTimingNote(30), "GIF keeps delays in 1/100 s: 30 fps plays at 33.3 fps (3/100 s a frame)");
  EXPECT_EQ(GifTimingNote(60), "GIF keeps delays in 1/100 s: 60 fps plays at 50 fps (2/100 s a frame)");
}

TEST(AnimOptions, WebPFramesStartAtTheNearestMillisecond) {
  EXPECT_EQ(AnimFrameStartMs(0, 30), 0);
  EXPECT_EQ(AnimFrameStartMs(1, 30), 33);
  // Frame n starts at n × 1000 / fps ms, rounded: 2000 / 30 = 66.67 gives 67.
  EXPECT_EQ(AnimFrameStartMs(2, 30), 67);
  EXPECT_EQ(AnimFrameStartMs(3, 30), 100);
  EXPECT_EQ(AnimFrameStartMs(1, 16), 63); // 62.5 rounds up
  EXPECT_EQ(AnimFrameStartMs(65535, 1), 65535000);
}

TEST(AnimOptions, NamesAndColoursAsTyped) {
  EXPECT_EQ(AnimFormatForFile("a/b.WEBP"), TAnimFormat::WebP);
  EXPECT_EQ(AnimFormatForFile("b.gif"), TAnimFormat::Gif);
  EXPECT_EQ(AnimFormatForFile("b.png"), std::nullopt);
  // A bare name with no dot has no extension, so it is not taken as a GIF.
  EXPECT_EQ(AnimFormatForFile("gif"), std::nullopt);
  EXPECT_EQ(ParseAnimView("side"), TAnimView::SideColours);
  EXPECT_EQ(ParseAnimView("zbuffer"), TAnimView::ZBuffer);
  EXPECT_EQ(ParseAnimView("Side"), std::nullopt);
  EXPECT_EQ(ParseRgbHex("FF8000"), 0xFF8000u);
  EXPECT_EQ(ParseRgbHex("#00ff7f"), 0x00FF7Fu);
  for (const char *bad : {"", "#", "FF800", "FF80000", "GG0000", "-F0000", " FF0000"})
    EXPECT_EQ(ParseRgbHex(bad), std::nullopt) << bad;
}
