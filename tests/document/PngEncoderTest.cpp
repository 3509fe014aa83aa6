// The libdeflate PNG writer, read back with libpng.
#include "document/PngEncoder.h"

#include "base/Error.h"
#include "document/PngIO.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>

using namespace kq;

namespace {

// Pictures whose rows suit different filters: noise, smooth gradients (Sub, Up,
// Average, Paeth win on different rows), flat areas and transparency with colours
// kept under alpha 0.
Image Picture(int width, int height, unsigned seed) {
  // Seeding with seed makes each picture reproducible, so a failing size and level rebuild the
  // same pixels.
  std::mt19937 rng(seed);
  Image image(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint32_t p = 0;
      // Rows go in bands of three, and the seed shifts which band comes first: with seed 3, rows 0
      // to 2 give (0 + 3) % 5 = 3 (invisible pixels) and rows 3 to 5 give 4 (flat halves).
      switch ((y / 3 + seed) % 5) {
      case 0:
        // A whole random word, so alpha is random as well as colour.
        p = static_cast<uint32_t>(rng());
        break;
      case 1:
        // The casts wrap, so gradients repeat across wide pictures: at x = 100, red is 300 mod 256
        // = 44.
        p = MakeARGB(255, static_cast<uint8_t>(x * 3), static_cast<uint8_t>(y * 5),
                     static_cast<uint8_t>(x + y));
        break;
      case 2:
        p = MakeARGB(static_cast<uint8_t>(x * 7 + y), static_cast<uint8_t>(200 - x),
                     static_cast<uint8_t>(y * y), static_cast<uint8_t>(x * y));
        break;
      case 3:
        p = MakeARGB(0, static_cast<uint8_t>(rng()), 17, 99); // invisible, colour kept
        break;
      default:
        // With width 1, width / 2 is 0, so every pixel takes the half-transparent colour.
        p = x < width / 2 ? 0xFF00FF00u : 0x80102030u;
        break;
      }
      image.setPixel(x, y, p);
    }
  return image;
}

uint32_t Be32(const std::vector<uint8_t> &b, size_t at) {
  // Reads a big-endian 32-bit value, the way PNG stores lengths and sizes; callers keep at + 3
  // inside the vector.
  return uint32_t{b[at]} << 24 | uint32_t{b[at + 1]} << 16 | uint32_t{b[at + 2]} << 8 | b[at + 3];
}

// Chunk types in order, with a check that each chunk lies inside the file.
std::vector<std::string> Chunks(const std::vector<uint8_t> &png) {
  std::vector<std::string> types;
  // Chunks start after the 8-byte signature.
  size_t at = 8;
  // Each chunk has 12 fixed bytes around its data: 4 of length, 4 of type and 4 of CRC.
  while (at + 12 <= png.size()) {
    const size_t length = Be32(png, at);
    types.emplace_back(png.begin() + static_cast<ptrdiff_t>(at + 4),
                       png.begin() + static_cast<ptrdiff_t>(at + 8));
    at += 12 + length;
  }
  // A length that runs past the end, or trailing bytes too few for a chunk, leaves at unequal to
  // the size, so only chunks that fill the file exactly pass.
  EXPECT_EQ(at, png.size());
  return types;
}

TEST(PngEncoder, LibpngReadsBackEveryPixelAtEveryLevelAndFilter) {
  const std::pair<int, int> sizes[] = {{1, 1}, {1, 9}, {9, 1}, {2, 2}, {37, 23}, {256, 64}};
  for (const auto &[w, h] : sizes)
    for (const int level : {1, 6, 9, 12})
      for (const TPngRowFilter filter :
           {TPngRowFilter::None, TPngRowFilter::Magnitude, TPngRowFilter::Entropy}) {
        // The seed mixes size and level, so each combination starts its bands differently.
        const Image image = Picture(w, h, static_cast<unsigned>(w * 31 + h + level));
        const std::vector<uint8_t> png = EncodePng(image, {level, filter});
        // Exact equality, which includes alpha and the colours kept under alpha 0.
        EXPECT_EQ(LoadPngFromMemory(png, "encoded.png"), image) << w << " x " << h << " level " << level;
      }
}

TEST(PngEncoder, AlwaysEightBitRgbaNotInterlaced) {
  const std::vector<uint8_t> png = EncodePng(Picture(300, 5, 3));
  // 33 bytes are the 8-byte signature, the 8-byte IHDR header, 13 data bytes and the 4-byte CRC.
  ASSERT_GE(png.size(), 33u);
  const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  EXPECT_TRUE(std::equal(signature, signature + 8, png.begin()));
  EXPECT_EQ(Be32(png, 8), 13u);
  EXPECT_EQ(std::string(png.begin() + 12, png.begin() + 16), "IHDR");
  EXPECT_EQ(Be32(png, 16), 300u);
  EXPECT_EQ(Be32(png, 20), 5u);
  EXPECT_EQ(png[24], 8); // bits per channel
  EXPECT_EQ(png[25], 6); // RGBA
  // Compression, filter and interlace bytes: as unsigned bytes, their sum is 0 only if each is 0.
  EXPECT_EQ(png[26] + png[27] + png[28], 0);
  EXPECT_EQ(Chunks(png), (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
}

TEST(PngEncoder, ImageDataSplitOverManyChunks) {
  const Image image = Picture(64, 64, 5);
  TPngEncoderOptions options;
  // A 100-byte cap forces the compressed data over many IDAT chunks.
  options.MaxChunkBytes = 100;
  const std::vector<uint8_t> png = EncodePng(image, options);
  const std::vector<std::string> chunks = Chunks(png);
  EXPECT_GT(chunks.size(), 10u);
  EXPECT_EQ(chunks.front(), "IHDR");
  EXPECT_EQ(chunks.back(), "IEND");
  // Every chunk between the first and the last must be an IDAT.
  EXPECT_EQ(std::set<std::string>(chunks.begin() + 1, chunks.end() - 1), std::set<std::string>{"IDAT"});
  EXPECT_EQ(LoadPngFromMemory(png, "chunks.png"), image);
}

TEST(PngEncoder, FiltersChosenPerRowMakeSmoothPicturesSmaller) {
  Image smooth(128, 128);
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x)
      smooth.setPixel(x, y,
                      MakeARGB(255, static_cast<uint8_t>(x * 2 + y), static_cast<uint8_t>(y * 3 - x),
                               static_cast<uint8_t>((x * y) / 64)));
  const size_t none = EncodePng(smooth, {6, TPngRowFilter::None}).size();
  const size_t entropy = EncodePng(smooth, {6, TPngRowFilter::Entropy}).size();
  EXPECT_LT(EncodePng(smooth, {6, TPngRowFilter::Magnitude}).size(), none);
  EXPECT_LT(entropy, none);
  // On this picture, Smallest is expected to give exactly the size of the Entropy result.
  EXPECT_EQ(EncodePng(smooth, {6, TPngRowFilter::Smallest}).size(), entropy);
  // Flat-coloured art with repeats deflates best unfiltered: Smallest keeps that.
  Image flat(64, 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x)
      flat.setPixel(x, y,
                    ((x / 3 + y / 5) % 4 == 0) ? 0xFF204080u
                    : (x * 7 + y) % 11 == 0    ? 0xFFE0C000u
                                               : 0u);
  // Smallest must match the better of None and Entropy, whichever that is.
  EXPECT_EQ(EncodePng(flat, {6, TPngRowFilter::Smallest}).size(),
            std::min(EncodePng(flat, {6, TPngRowFilter::None}).size(),
                     EncodePng(flat, {6, TPngRowFilter::Entropy}).size()));
}

TEST(PngEncoder, AnEmptyPictureIsRefused) {
  // A default-constructed Image is the empty picture, and EncodePng throws Error for it.
  EXPECT_THROW(EncodePng(Image()), Error);
}

} // namespace
