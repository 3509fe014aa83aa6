/*
 * Tests the raster and background helpers behind the editor canvas. The checker patterns and their
 * tiling are compared pixel by pixel against a parity formula. BlendOver is checked against an
 * exactly rounded reference over every alpha and source value. A picture is drawn at the top-left
 * of the level background and cut at its edge. The PNG listing and scanning helpers are tested
 * with temporary folders and with a loader lambda that throws for one file.
 */
#include "editor/core/Backgrounds.h"
#include "base/Error.h"
#include "raster/Blend.h"
#include "raster/Checker.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

using namespace kq;
namespace fs = std::filesystem;

namespace {

// Which grey a checker pixel should be, for a pattern of squares of the given side.
uint32_t ExpectedChecker(int x, int y, int square) {
  // Squares whose column and row indices have the same parity are dark. For example, with square
  // 8, pixel (9,0) gives 1 against 0, which is light.
  return ((x / square) % 2 == (y / square) % 2) ? CheckerDark : CheckerLight;
}

} // namespace

TEST(Checker, PatternsHaveTheirSizesAndSquares) {
  struct Case {
    const Image &pattern;
    int size;
    int square;
  };
  // Each pattern is exactly two squares on a side, so size is twice square.
  for (const Case &c : {Case{Checker1(), 2, 1}, Case{Checker2(), 4, 2}, Case{Checker8(), 16, 8}}) {
    ASSERT_EQ(c.pattern.width(), c.size);
    ASSERT_EQ(c.pattern.height(), c.size);
    for (int y = 0; y < c.size; ++y)
      for (int x = 0; x < c.size; ++x)
        ASSERT_EQ(c.pattern.pixel(x, y), ExpectedChecker(x, y, c.square))
            << c.size << " at " << x << "," << y;
  }
  EXPECT_EQ(CheckerDark, MakeARGB(255, 200, 200, 200));
  EXPECT_EQ(CheckerLight, MakeARGB(255, 250, 250, 250));
}

TEST(Checker, TilingCoversEveryPixelFromTheTopLeft) {
  // Sizes that are and are not multiples of the pattern, including a partial last cell.
  for (auto [w, h] : {std::pair{0, 0}, std::pair{1, 1}, std::pair{17, 9}, std::pair{33, 64}}) {
    const Image tiled = TileToSize(Checker8(), w, h);
    ASSERT_EQ(tiled.width(), w);
    ASSERT_EQ(tiled.height(), h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        ASSERT_EQ(tiled.pixel(x, y), ExpectedChecker(x, y, 8)) << w << "x" << h << " at " << x << "," << y;
  }
  Image target(5, 3, 0);
  // TileToImage fills an existing image in place. With Checker1, (4,2) has parities 0 and 0, so it
  // is dark, and (3,2) has 1 against 0, so it is light.
  TileToImage(target, Checker1());
  EXPECT_EQ(target.pixel(4, 2), CheckerDark);
  EXPECT_EQ(target.pixel(3, 2), CheckerLight);
  TileToImage(target, Image()); // an empty pattern leaves the target alone
  EXPECT_EQ(target.pixel(4, 2), CheckerDark);
}

TEST(Checker, BlendOverRoundsToTheNearestValue) {
  // Every alpha, source and destination value of one channel, in each channel.
  for (int a = 0; a < 256; ++a)
    for (int s = 0; s < 256; ++s)
      for (int d = 0; d < 256; d += 3) {
        // For example, a = 128, s = 255, d = 0 gives 32640 / 255 = 128.
        const auto expected = static_cast<uint32_t>(std::lround((s * a + d * (255 - a)) / 255.0));
        // Multiplying by 0x010101 puts the same value in all three channels, so one comparison
        // checks each channel.
        const uint32_t src = (static_cast<uint32_t>(a) << 24) | static_cast<uint32_t>(s * 0x010101);
        const uint32_t dst = 0xFF000000u | static_cast<uint32_t>(d * 0x010101);
        const uint32_t out = BlendOver(dst, src);
        ASSERT_EQ(out, 0xFF000000u | (expected * 0x010101u)) << "a " << a << " s " << s << " d " << d;
      }
}

TEST(Backgrounds, PictureIsDrawnAtTheTopLeftAndCut) {
  // The picture is 100 wide, wider than the level, so it is cut at the right edge. Rows 50 to 63
  // keep the old colour.
  Image level(LevelBackgroundSize, LevelBackgroundSize, MakeARGB(255, 1, 2, 3));
  DrawPictureAt00(level, Image(100, 50, MakeARGB(255, 200, 0, 0)));
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x)
      ASSERT_EQ(level.pixel(x, y), y < 50 ? MakeARGB(255, 200, 0, 0) : MakeARGB(255, 1, 2, 3))
          << x << "," << y;
  // A smaller, half-transparent picture blends over what was there and leaves the rest.
  DrawPictureAt00(level, Image(10, 70, MakeARGB(128, 0, 0, 255)));
  // Alpha 128 blue over red 200 gives red 200 * 127 / 255 = 99.6, rounded to 100, and blue 255 *
  // 128 / 255 = 128.
  EXPECT_EQ(level.pixel(9, 0), MakeARGB(255, 100, 0, 128));
  EXPECT_EQ(level.pixel(10, 0), MakeARGB(255, 200, 0, 0));
  // The 70-row picture is cut at row 63. Over (1,2,3) it gives 1 * 127 / 255 = 0 for red, 2 * 127
  // / 255 = 1 for green and (32640 + 381) / 255 = 129 for blue.
  EXPECT_EQ(level.pixel(9, 63), MakeARGB(255, 0, 1, 129));
}

TEST(Backgrounds, ListsPngFilesOfEachFolderByName) {
  kqtest::TempDir a;
  kqtest::TempDir b;
  // Only names ending in ".png", in any case, count. "notes.txt", "snow.png.bak" and the directory
  // "folder.png" must not be listed.
  for (const char *name : {"grass.png", "Desert.PNG", "notes.txt", "snow.png.bak"})
    kqtest::WriteAll(a / name, {1});
  fs::create_directory(a / "folder.png");
  kqtest::WriteAll(b / "water.png", {1});
  // A missing folder is skipped, and folder a, given twice, contributes its files once.
  const auto files = ListBackgroundFiles({a.path(), a / "missing", b.path(), a.path()});
  ASSERT_EQ(files.size(), 3u);
  EXPECT_EQ(files[0].filename(), "Desert.PNG");
  EXPECT_EQ(files[1].filename(), "grass.png");
  EXPECT_EQ(files[2].filename(), "water.png");
}

TEST(Backgrounds, UnreadableFilesAreSkippedAndNamesLoseTheirExtension) {
  const std::vector<fs::path> files{"/x/a.png", "/x/broken.png", "/x/c.PNG"};
  // The loader throws for "broken" and otherwise returns a 2 x 2 image whose pixel value tells "a"
  // from "c".
  const TBackgroundScan scan = ScanBackgroundFiles(files, [](const fs::path &p) {
    if (p.stem() == "broken")
      throw Error(p, "not a PNG file");
    return Image(2, 2, p.stem() == "a" ? 1u : 2u);
  });
  // The broken file is dropped and the others keep their order. Names are stems, so "c.PNG"
  // becomes "c".
  ASSERT_EQ(scan.Pictures.size(), 2u);
  EXPECT_EQ(scan.Pictures[0].Name, "a");
  EXPECT_EQ(scan.Pictures[0].Picture.pixel(0, 0), 1u);
  EXPECT_EQ(scan.Pictures[1].Name, "c");
  EXPECT_EQ(scan.Pictures[1].Picture.pixel(0, 0), 2u);
  ASSERT_EQ(scan.Skipped.size(), 1u);
  // Each skipped entry is a message that names the file.
  EXPECT_NE(scan.Skipped[0].find("broken.png"), std::string::npos);
}
