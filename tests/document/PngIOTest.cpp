/*
 * Builds PNG fixtures byte by byte with zlib and checks the loader and saver against them. Chunk
 * frames data with its length, type and CRC. PackRow packs one row of samples at a bit depth.
 * MakePng lays rows out plainly or in Adam7 passes, each row behind a filter byte of 0, and wraps
 * the compressed rows in IHDR, any extra chunks, IDAT and IEND. The tests check that every colour
 * type and depth loads as straight ARGB, that SavePng writes 8-bit RGBA that reads back exactly,
 * and that broken, cut or oversized files throw an Error naming the file.
 */
#include "document/PngIO.h"
#include "base/Error.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <functional>

using namespace kq;
using Bytes = std::vector<uint8_t>;

namespace {

// A minimal PNG writer for fixtures of every colour type, bit depth and interlacing.
// Sized once and filled by index: growing the vector piecewise here makes GCC 12 at -O3
// warn (-Wstringop-overflow) about the inlined reallocations.
Bytes Chunk(const char *type, const Bytes &data) {
  const size_t n = data.size();
  // n + 12 bytes: 4 of length, 4 of type, the data and 4 of CRC.
  Bytes out(n + 12);
  auto putBe32 = [&](size_t at, uint32_t v) {
    // Big-endian, the most significant byte first.
    for (size_t i = 0; i < 4; ++i)
      out[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
  };
  putBe32(0, static_cast<uint32_t>(n));
  // Only the first four characters of type are copied, so type must have at least four.
  for (size_t i = 0; i < 4; ++i)
    out[4 + i] = static_cast<uint8_t>(type[i]);
  std::copy(data.begin(), data.end(), out.begin() + 8);
  // The CRC covers type and data but not the length: it starts at offset 4 and takes n + 4 bytes.
  putBe32(n + 8, static_cast<uint32_t>(crc32(0, out.data() + 4, static_cast<uInt>(n + 4))));
  return out;
}

Bytes Be32(uint32_t v) {
  return {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
          static_cast<uint8_t>(v)};
}

using Samples = std::function<std::vector<uint16_t>(uint32_t x, uint32_t y)>;

Bytes PackRow(const std::vector<uint16_t> &samples, int depth) {
  Bytes out;
  // 16-bit samples go high byte first.
  if (depth == 16) {
    for (uint16_t s : samples) {
      out.push_back(static_cast<uint8_t>(s >> 8));
      out.push_back(static_cast<uint8_t>(s));
    }
  } else if (depth == 8) {
    // At depth 8, only the low byte of each sample is kept.
    for (uint16_t s : samples)
      out.push_back(static_cast<uint8_t>(s));
  } else {
    int used = 0;
    uint8_t acc = 0;
    for (uint16_t s : samples) {
      // Smaller depths fill each byte from its most significant bit: at depth 2, samples 1, 2, 3,
      // 0 shift by 6, 4, 2, 0 and give 64 + 32 + 12 = 108. A sample must fit in depth bits, or it
      // spills into its neighbours.
      acc = static_cast<uint8_t>(acc | (s << (8 - depth - used)));
      used += depth;
      if (used == 8) {
        out.push_back(acc);
        acc = 0;
        used = 0;
      }
    }
    // A last byte that is only partly used keeps zero low bits: 13 one-bit pixels take 2 bytes.
    if (used != 0)
      out.push_back(acc);
  }
  return out;
}

Bytes MakePng(uint32_t width, uint32_t height, int depth, int colourType, const Samples &samples,
              bool interlaced = false, const Bytes &chunksBeforeData = {}) {
  // Gives the filtered rows of one pass, covering the pixels at x0 + k dx in the rows y0 + k dy.
  auto pass = [&](uint32_t x0, uint32_t y0, uint32_t dx, uint32_t dy) {
    Bytes raw;
    for (uint32_t y = y0; y < height; y += dy) {
      std::vector<uint16_t> row;
      for (uint32_t x = x0; x < width; x += dx)
        for (uint16_t s : samples(x, y))
          row.push_back(s);
      // An empty row means the pass has no columns here (width <= x0) or the samples are empty, so
      // the whole pass stays empty and gets no filter bytes.
      if (row.empty())
        break;
      raw.push_back(0); // filter type none
      const Bytes packed = PackRow(row, depth);
      raw.insert(raw.end(), packed.begin(), packed.end());
    }
    return raw;
  };
  Bytes raw;
  if (!interlaced) {
    raw = pass(0, 0, 1, 1);
  } else {
    // Each entry gives x start, y start, x step and y step for one of the seven Adam7 passes.
    const uint32_t adam7[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                  {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    for (const auto &p : adam7) {
      const Bytes part = pass(p[0], p[1], p[2], p[3]);
      raw.insert(raw.end(), part.begin(), part.end());
    }
  }
  // compressBound sizes the buffer for the worst case; compress sets size to the real length,
  // which resize keeps.
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  Bytes packed(size);
  compress(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size()));
  packed.resize(size);

  Bytes ihdr = Be32(width);
  const Bytes h = Be32(height);
  ihdr.insert(ihdr.end(), h.begin(), h.end());
  // Bit depth and colour type, then compression 0 and filter 0, then the interlace flag.
  ihdr.insert(ihdr.end(), {static_cast<uint8_t>(depth), static_cast<uint8_t>(colourType), 0, 0,
                           static_cast<uint8_t>(interlaced ? 1 : 0)});
  Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // chunksBeforeData is already framed and goes in raw between IHDR and IDAT; when empty, it adds
  // nothing.
  for (const Bytes &c : {Chunk("IHDR", ihdr), chunksBeforeData, Chunk("IDAT", packed), Chunk("IEND", {})})
    out.insert(out.end(), c.begin(), c.end());
  return out;
}

} // namespace

TEST(PngIO, LoadsEveryColourTypeAndDepthAsStraightArgb) {
  // Four RGB entries matching rgbaColours. Their alphas come from the tRNS added in the loop.
  const Bytes palette = Chunk("PLTE", {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255});
  // The palette tRNS gives entries 0 and 1 alphas 0 and 128; entries past it stay opaque.
  const uint32_t rgbaColours[4] = {MakeARGB(0, 0, 0, 0), MakeARGB(128, 255, 0, 0), MakeARGB(255, 0, 255, 0),
                                   MakeARGB(255, 0, 0, 255)};
  struct Case {
    const char *name;
    int depth;
    int colourType;
    bool interlaced;
    Bytes chunks;
    Samples samples;
    std::function<uint32_t(uint32_t, uint32_t)> expected;
  };
  // Grey expands to an opaque pixel with three equal channels.
  auto grey = [](int v) {
    return MakeARGB(255, static_cast<uint8_t>(v), static_cast<uint8_t>(v), static_cast<uint8_t>(v));
  };
  const Case cases[] = {
      {"palette 4-bit with tRNS", 4, 3, false, Bytes(),
       [](uint32_t x, uint32_t y) { return std::vector<uint16_t>{static_cast<uint16_t>((x + y) % 4)}; },
       [&](uint32_t x, uint32_t y) { return rgbaColours[(x + y) % 4]; }},
      {"palette 2-bit interlaced", 2, 3, true, Bytes(),
       [](uint32_t x, uint32_t y) { return std::vector<uint16_t>{static_cast<uint16_t>((x * y) % 4)}; },
       [&](uint32_t x, uint32_t y) { return rgbaColours[(x * y) % 4]; }},
      {"grey 1-bit",
       1,
       0,
       false,
       {},
       [](uint32_t x, uint32_t) { return std::vector<uint16_t>{static_cast<uint16_t>(x & 1)}; },
       [&](uint32_t x, uint32_t) { return grey((x & 1) * 255); }},
      {"grey 2-bit",
       2,
       0,
       false,
       {},
       [](uint32_t x, uint32_t y) { return std::vector<uint16_t>{static_cast<uint16_t>((x + y) % 4)}; },
       [&](uint32_t x, uint32_t y) { return grey(((x + y) % 4) * 85); }},
      {"grey 4-bit interlaced",
       4,
       0,
       true,
       {},
       [](uint32_t x, uint32_t y) { return std::vector<uint16_t>{static_cast<uint16_t>((x + 3 * y) % 16)}; },
       [&](uint32_t x, uint32_t y) { return grey(((x + 3 * y) % 16) * 17); }},
      {"grey 16-bit with tRNS", 16, 0, false, Chunk("tRNS", {0x12, 0x34}),
       [](uint32_t x, uint32_t y) {
         // Diagonal pixels carry the tRNS grey and load fully transparent with its high byte 0x12.
         // Elsewhere x * 257 * 9 has equal high and low bytes, so x = 12 gives 27756 = 0x6C6C and
         // grey 108.
         return std::vector<uint16_t>{static_cast<uint16_t>(x == y ? 0x1234 : x * 257 * 9)};
       },
       [&](uint32_t x, uint32_t y) { return x == y ? MakeARGB(0, 0x12, 0x12, 0x12) : grey(x * 9); }},
      {"grey and alpha 8-bit",
       8,
       4,
       false,
       {},
       [](uint32_t x, uint32_t y) {
         // Grey then alpha in the file; the expected ARGB puts alpha first.
         return std::vector<uint16_t>{static_cast<uint16_t>(x * 10), static_cast<uint16_t>(y * 20)};
       },
       [](uint32_t x, uint32_t y) {
         return MakeARGB(static_cast<uint8_t>(y * 20), static_cast<uint8_t>(x * 10),
                         static_cast<uint8_t>(x * 10), static_cast<uint8_t>(x * 10));
       }},
      {"grey and alpha 16-bit interlaced",
       16,
       4,
       true,
       {},
       [](uint32_t x, uint32_t y) {
         // 65535 - y * 257 equals (255 - y) * 257, so alpha narrows to 255 - y.
         return std::vector<uint16_t>{static_cast<uint16_t>(x * 257), static_cast<uint16_t>(65535 - y * 257)};
       },
       [](uint32_t x, uint32_t y) {
         return MakeARGB(static_cast<uint8_t>(255 - y), static_cast<uint8_t>(x), static_cast<uint8_t>(x),
                         static_cast<uint8_t>(x));
       }},
      {"RGB 8-bit with tRNS", 8, 2, false, Chunk("tRNS", {0, 1, 0, 2, 0, 3}),
       [](uint32_t x, uint32_t y) {
         // Column 2 matches the tRNS colour 1, 2, 3 and loads with alpha 0; every other pixel is
         // opaque.
         return x == 2 ? std::vector<uint16_t>{1, 2, 3}
                       : std::vector<uint16_t>{static_cast<uint16_t>(x), static_cast<uint16_t>(y), 200};
       },
       [](uint32_t x, uint32_t y) {
         return x == 2 ? MakeARGB(0, 1, 2, 3)
                       : MakeARGB(255, static_cast<uint8_t>(x), static_cast<uint8_t>(y), 200);
       }},
      {"RGB 16-bit interlaced",
       16,
       2,
       true,
       {},
       [](uint32_t x, uint32_t y) {
         return std::vector<uint16_t>{static_cast<uint16_t>(x * 257), static_cast<uint16_t>(y * 257), 0xFFFF};
       },
       [](uint32_t x, uint32_t y) {
         return MakeARGB(255, static_cast<uint8_t>(x), static_cast<uint8_t>(y), 255);
       }},
      {"RGBA 8-bit interlaced",
       8,
       6,
       true,
       {},
       [](uint32_t x, uint32_t y) {
         // The file order is R, G, B, A; the expected value moves alpha (x * y, at most 120) to
         // the front.
         return std::vector<uint16_t>{static_cast<uint16_t>(x), static_cast<uint16_t>(y),
                                      static_cast<uint16_t>(x ^ y), static_cast<uint16_t>(x * y)};
       },
       [](uint32_t x, uint32_t y) {
         return MakeARGB(static_cast<uint8_t>(x * y), static_cast<uint8_t>(x), static_cast<uint8_t>(y),
                         static_cast<uint8_t>(x ^ y));
       }},
      {"RGBA 16-bit",
       16,
       6,
       false,
       {},
       [](uint32_t x, uint32_t y) {
         // Alpha 0x8080 narrows to 128.
         return std::vector<uint16_t>{static_cast<uint16_t>(x * 257), 0, static_cast<uint16_t>(y * 257),
                                      static_cast<uint16_t>(0x8080)};
       },
       [](uint32_t x, uint32_t y) {
         return MakeARGB(128, static_cast<uint8_t>(x), 0, static_cast<uint8_t>(y));
       }},
  };
  const Bytes paletteTrns = Chunk("tRNS", {0, 128});
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const bool isPalette = c.colourType == 3;
    Bytes chunks = c.chunks;
    // Palette cases swap their empty chunks for PLTE followed by tRNS.
    if (isPalette) {
      chunks = palette;
      chunks.insert(chunks.end(), paletteTrns.begin(), paletteTrns.end());
    }
    const uint32_t width = 13, height = 11; // partial blocks in every interlace pass
    const Image image = LoadPngFromMemory(
        MakePng(width, height, c.depth, c.colourType, c.samples, c.interlaced, chunks), c.name);
    ASSERT_EQ(image.width(), 13);
    ASSERT_EQ(image.height(), 11);
    for (uint32_t y = 0; y < height; ++y)
      for (uint32_t x = 0; x < width; ++x)
        ASSERT_EQ(image.pixel(static_cast<int>(x), static_cast<int>(y)), c.expected(x, y)) << x << "," << y;
  }
}

TEST(PngIO, SavesRgbaThatLoadsBackExactly) {
  Image image(300, 7);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      image.setPixel(x, y,
                     MakeARGB(static_cast<uint8_t>(x * y), static_cast<uint8_t>(x),
                              static_cast<uint8_t>(y * 30), static_cast<uint8_t>(x < 100 ? 7 : x ^ y)));
  kqtest::TempDir dir;
  // The folders on this path do not exist yet, and the save is expected to create them.
  const auto path = dir / "deep/folder/picture.png";
  SavePng(image, path);
  // 8-bit RGBA, not interlaced.
  const Bytes bytes = kqtest::ReadAll(path);
  ASSERT_GT(bytes.size(), 33u);
  // Bytes 24, 25 and 28 of the file are the IHDR bit depth, colour type and interlace flag.
  EXPECT_EQ(bytes[24], 8);
  EXPECT_EQ(bytes[25], 6);
  EXPECT_EQ(bytes[28], 0);
  EXPECT_EQ(LoadPng(path), image); // colours under alpha 0 too
  // A failed save leaves the old file alone.
  EXPECT_THROW(SavePng(Image(), path), Error);
  EXPECT_EQ(LoadPng(path), image);
}

TEST(PngIO, DamagedOrAbsurdFilesFailWithTheirName) {
  // Passes only if the message carries both the file name followed by ": " and the expected part.
  auto expectError = [](const Bytes &bytes, const std::string &part) {
    try {
      LoadPngFromMemory(bytes, "bad.png");
      ADD_FAILURE() << "no error for " << part;
    } catch (const Error &e) {
      EXPECT_NE(std::string(e.what()).find("bad.png: "), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(part), std::string::npos) << e.what();
    }
  };
  expectError({}, "not a PNG");
  // A GIF signature fails the PNG signature check.
  expectError({'G', 'I', 'F', '8', '9', 'a', 0, 0, 0}, "not a PNG");
  auto flat = [](uint32_t, uint32_t) { return std::vector<uint16_t>{0}; };
  // Sizes are refused before anything is allocated.
  expectError(MakePng(100000, 1, 1, 0, flat), "larger than this program opens");
  // The samples are empty, so the file holds no rows and the refusal comes from the header.
  expectError(MakePng(20000, 20000, 1, 0, [](uint32_t, uint32_t) { return std::vector<uint16_t>{}; }),
              "larger than this program opens");
  // Found by fuzzing: the IHDR of a 1078263808 x 543227904 RGB picture made libpng
  // allocate its row buffer before the size was checked.
  Bytes huge = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  const Bytes hugeHeader = Chunk("IHDR", {0x40, 0x45, 0, 0, 0x20, 0x61, 0, 0, 16, 2, 0, 0, 0});
  huge.insert(huge.end(), hugeHeader.begin(), hugeHeader.end());
  huge.insert(huge.end(), {0, 0, 0, 4, 'I', 'D', 'A', 'T', 0x78, 0x60, 0x82});
  expectError(huge, "larger than this program opens");
  Bytes hollow = MakePng(1, 1, 8, 6, [](uint32_t, uint32_t) { return std::vector<uint16_t>{1, 2, 3, 4}; });
  // Offset 18 is the third byte of the width, so width 1 becomes 0x4001, and the unchanged CRC no
  // longer matches.
  hollow[16 + 2] = 0x40; // a changed width that the IHDR's CRC no longer matches
  expectError(hollow, "damaged PNG");

  // The IHDR of a 60000 x 4000 picture with a tiny IDAT: refused by the deflate bound.
  Bytes ihdr = Be32(60000);
  const Bytes h = Be32(4000);
  ihdr.insert(ihdr.end(), h.begin(), h.end());
  // 8 bits per channel, RGBA, not interlaced.
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
  Bytes tiny = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  for (const Bytes &c :
       {Chunk("IHDR", ihdr), Chunk("IDAT", {0x78, 0x9C, 3, 0, 0, 0, 0, 1}), Chunk("IEND", {})})
    tiny.insert(tiny.end(), c.begin(), c.end());
  expectError(tiny, "cannot hold a picture of 60000 x 4000");

  // Cut anywhere: an error, or (past the image data) the whole picture.
  const Bytes good = MakePng(
      13, 11, 8, 6,
      [](uint32_t x, uint32_t y) {
        return std::vector<uint16_t>{static_cast<uint16_t>(x), static_cast<uint16_t>(y), 7, 200};
      },
      true);
  const Image whole = LoadPngFromMemory(good, "good.png");
  // Every prefix must either throw Error or load the whole picture; only Error is caught, so any
  // other exception fails the test.
  for (size_t cut = 0; cut < good.size(); ++cut) {
    try {
      const Image part =
          LoadPngFromMemory(Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut)), "cut.png");
      EXPECT_EQ(part, whole) << "cut at " << cut;
    } catch (const Error &) {
    }
  }
  // A path that cannot be opened also throws Error.
  EXPECT_THROW(LoadPng("/nonexistent/picture.png"), Error);
}
