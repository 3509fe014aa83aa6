// PNG series export and import.
#include "document/PngSeries.h"
#include "base/Error.h"
#include "document/KQF.h"
#include "document/PngIO.h"
#include "support/FileFaults.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace kq;
namespace fs = std::filesystem;
using kqtest::ReadAll;
using kqtest::TempDir;

namespace {

// 4 x 2 frames, each pixel with its own colour and alpha; frame 0 has side colours
// and depth, frame 1 neither, frame 2 two layers.
std::unique_ptr<TKQF> SampleDoc() {
  auto doc = std::make_unique<TKQF>(4, 2);
  doc->AddFrames(3);
  for (int n = 0; n < 3; ++n) {
    TKQFFrame &f = doc->GetFrame(n);
    TKQFLayer &l = f.Layers[1];
    doc->EnsureLayerPlanes(l);
    for (size_t i = 0; i < 8; ++i) {
      l.Pixels[i] = static_cast<uint16_t>(0x1234 * (i + 1) + n);
      l.Alpha[i] = static_cast<uint8_t>(i * 36 + n); // 0 .. 252, one transparent pixel
    }
    f.Dirty = true;
  }
  TKQFFrame &f0 = doc->GetFrame(0);
  f0.SideCols = {0, 1, 0, 255, 7, 0, 0, 0};
  f0.ZBuffer = {0, 7, 8, 15, 100, 201, 254, 255};
  TKQFFrame &f2 = doc->GetFrame(2);
  doc->AddLayers(f2, 1);
  doc->EnsureLayerPlanes(f2.Layers[2]);
  f2.Layers[2].Pixels[3] = 0xFFFF;
  f2.Layers[2].Alpha[3] = 1;
  return doc;
}

uint32_t Argb(uint8_t a, uint8_t r, uint8_t g, uint8_t b) {
  return MakeARGB(a, r, g, b);
}

TEST(PngSeries, NamesOfASeries) {
  EXPECT_EQ(PadFrameNumber(0), "0000");
  EXPECT_EQ(PadFrameNumber(42), "0042");
  EXPECT_EQ(PadFrameNumber(9999), "9999");
  EXPECT_EQ(PadFrameNumber(10000), "10000");
  const auto base = SeriesBase(fs::path("dir") / "tank0003.png");
  EXPECT_EQ(fs::path(base), fs::path("dir") / "tank");
  EXPECT_EQ(SeriesFileName(base, 12, "s"), fs::path("dir") / "tank0012s.png");
  EXPECT_EQ(SeriesFileName(base, 12345, "z"), fs::path("dir") / "tank12345z.png");
  EXPECT_EQ(SeriesFileName(SeriesBase(fs::path("d") / "0000.png"), 1), fs::path("d") / "0001.png");
  EXPECT_THROW(SeriesBase(fs::path("dir") / "a.png"), Error);
}

TEST(PngSeries, ExportWritesThreeExactImagesPerFrame) {
  TempDir dir;
  auto doc = SampleDoc();
  std::vector<int> progress;
  ExportPngSeries(*doc, dir / "tank0000.png", [&](int done, int total) {
    EXPECT_EQ(total, 3);
    progress.push_back(done);
  });
  EXPECT_EQ(progress, (std::vector<int>{1, 2, 3}));
  size_t files = 0;
  for (const auto &entry : fs::directory_iterator(dir.path())) {
    ++files;
    EXPECT_EQ(entry.path().extension(), ".png") << entry.path();
  }
  EXPECT_EQ(files, 9u);

  TKQFFrame &f0 = doc->GetFrame(0);
  const Image colour = LoadPng(dir / "tank0000.png");
  const Image side = LoadPng(dir / "tank0000s.png");
  const Image depth = LoadPng(dir / "tank0000z.png");
  ASSERT_EQ(colour.width(), 4);
  ASSERT_EQ(colour.height(), 2);
  for (size_t i = 0; i < 8; ++i) {
    const uint16_t w = f0.Layers[1].Pixels[i];
    const uint8_t a = f0.Layers[1].Alpha[i];
    const uint8_t z = f0.ZBuffer[i];
    const int x = static_cast<int>(i % 4), y = static_cast<int>(i / 4);
    // Widened by shifts, the colour of the transparent pixel kept as it is.
    EXPECT_EQ(colour.pixel(x, y), Argb(a, Red16(w), Green16(w), Blue16(w))) << i;
    EXPECT_EQ(side.pixel(x, y), f0.SideCols[i] != 0 ? Argb(a, 0, 255, 0) : Argb(a, 0, 0, 0)) << i;
    EXPECT_EQ(depth.pixel(x, y), Argb(a, z & 0xF8, z & 0xFC, z & 0xF8)) << i;
  }
  // Without side colours and depth both images are black with the composite's alpha,
  // which a visible upper layer raised to 255.
  const Image side2 = LoadPng(dir / "tank0002s.png");
  const Image depth2 = LoadPng(dir / "tank0002z.png");
  EXPECT_EQ(side2.pixel(3, 0), Argb(255, 0, 0, 0));
  EXPECT_EQ(depth2.pixel(2, 0), Argb(72 + 2, 0, 0, 0));
  EXPECT_EQ(LoadPng(dir / "tank0002.png").pixel(3, 0), Argb(255, 248, 252, 248));
}

TEST(PngSeries, FailedExportLeavesExistingFilesAsTheyWere) {
  TempDir dir;
  auto doc = SampleDoc();
  kqtest::WriteAll(dir / "tank0000.png", {'o', 'l', 'd'});
  fs::create_directory(dir / "tank0001z.png"); // cannot be replaced by a file
  EXPECT_THROW(ExportPngSeries(*doc, dir / "tank0000.png"), Error);
  EXPECT_EQ(ReadAll(dir / "tank0000.png"), (std::vector<uint8_t>{'o', 'l', 'd'}));
  size_t entries = 0;
  for ([[maybe_unused]] const auto &entry : fs::directory_iterator(dir.path()))
    ++entries;
  EXPECT_EQ(entries, 2u); // no new image, no temporary file left behind

  // One image cannot replace its old version after others have: they are put back.
  fs::remove(dir / "tank0001z.png");
  kqtest::WriteAll(dir / "tank0001z.png", {'z'});
  {
    kqtest::FailStep fail(TFileStep::Rename, "tank0001z.png", EROFS);
    EXPECT_THROW(ExportPngSeries(*doc, dir / "tank0000.png"), IoError);
  }
  EXPECT_EQ(ReadAll(dir / "tank0000.png"), (std::vector<uint8_t>{'o', 'l', 'd'}));
  EXPECT_EQ(ReadAll(dir / "tank0001z.png"), (std::vector<uint8_t>{'z'}));
  entries = 0;
  for ([[maybe_unused]] const auto &entry : fs::directory_iterator(dir.path()))
    ++entries;
  EXPECT_EQ(entries, 2u);
}

TEST(PngSeries, ImportBlendsTowardWhiteAndReadsMasksExactly) {
  TempDir dir;
  // Colour: the blend of each channel is (c a + 255 (255 - a) + 127) div 255.
  struct Px {
    uint32_t in;
    uint16_t colour;
  };
  const std::vector<Px> pixels = {
      {Argb(255, 200, 100, 50), RGBToColor16(200, 100, 50)}, {Argb(0, 10, 20, 30), 0xFFFF},
      {Argb(128, 0, 0, 0), RGBToColor16(127, 127, 127)},     // 255 * 127 / 255 = 127
      {Argb(1, 255, 0, 0), RGBToColor16(255, 254, 254)},     // (0 + 64770 + 127) div 255 = 254
      {Argb(200, 100, 50, 255), RGBToColor16(133, 94, 255)}, // (20000 + 14025 + 127) div 255 = 133
      {Argb(101, 14, 14, 14), RGBToColor16(160, 160, 160)},  // 159.5: rounding crosses a 5-bit step
  };
  Image colour(6, 1);
  for (size_t i = 0; i < pixels.size(); ++i)
    colour.setPixel(static_cast<int>(i), 0, pixels[i].in);
  SavePng(colour, dir / "s0000.png");
  Image side(6, 1);
  side.setPixel(0, 0, Argb(0, 0, 255, 0));   // exact green, alpha ignored
  side.setPixel(1, 0, Argb(255, 0, 254, 0)); // green 254 marks nothing
  side.setPixel(2, 0, Argb(255, 1, 255, 0));
  side.setPixel(3, 0, Argb(255, 0, 255, 0));
  SavePng(side, dir / "s0000s.png");
  Image depth(6, 1);
  for (int x = 0; x < 6; ++x)
    depth.setPixel(x, 0, Argb(static_cast<uint8_t>(x * 50), static_cast<uint8_t>(x * 40 + 3), 9, 9));
  SavePng(depth, dir / "s0000z.png");
  SavePng(colour, dir / "s0001.png"); // no side or depth image for frame 1

  auto doc = ImportPngSeries(dir / "s0000.png");
  ASSERT_EQ(doc->FrameCount(), 2);
  EXPECT_EQ(doc->Width, 6);
  EXPECT_EQ(doc->Height, 1);
  EXPECT_EQ(doc->FileName, "Untitled");
  TKQFFrame &f0 = doc->GetFrame(0);
  EXPECT_TRUE(f0.Dirty);
  EXPECT_EQ(f0.LayerCount(), 1);
  for (size_t i = 0; i < pixels.size(); ++i) {
    EXPECT_EQ(f0.Layers[1].Pixels[i], pixels[i].colour) << i;
    EXPECT_EQ(f0.Layers[1].Alpha[i], AlphaOf(pixels[i].in)) << i;
  }
  EXPECT_EQ(f0.SideCols, (std::vector<uint8_t>{255, 0, 0, 255, 0, 0}));
  EXPECT_EQ(f0.ZBuffer, (std::vector<uint8_t>{3, 43, 83, 123, 163, 203}));
  EXPECT_TRUE(doc->GetFrame(1).SideCols.empty());
  EXPECT_TRUE(doc->GetFrame(1).ZBuffer.empty());
}

TEST(PngSeries, ExportThenImportGivesTheCompositeBack) {
  TempDir dir;
  auto doc = SampleDoc();
  ExportPngSeries(*doc, dir / "hero0000.png");
  auto back = ImportPngSeries(dir / "hero0000.png");
  ASSERT_EQ(back->FrameCount(), 3);
  for (int n = 0; n < 3; ++n) {
    TKQFFrame &a = doc->GetFrame(n);
    TKQFFrame &b = back->GetFrame(n);
    const TKQFLayer &composite = doc->GetLayer(a, 0);
    EXPECT_EQ(b.Layers[1].Alpha, composite.Alpha) << n;
    for (size_t i = 0; i < 8; ++i) {
      if (composite.Alpha[i] == 255) {
        EXPECT_EQ(b.Layers[1].Pixels[i], composite.Pixels[i]) << n << "/" << i;
      }
    }
    // Every frame gets both planes back, black where the sprite had none.
    ASSERT_EQ(b.ZBuffer.size(), 8u);
    ASSERT_EQ(b.SideCols.size(), 8u);
    for (size_t i = 0; i < 8; ++i) {
      EXPECT_EQ(b.SideCols[i], !a.SideCols.empty() && a.SideCols[i] != 0 ? 255 : 0);
      EXPECT_EQ(b.ZBuffer[i], a.ZBuffer.empty() ? 0 : a.ZBuffer[i] & 0xF8);
    }
  }
}

TEST(PngSeries, ImportStopsAtTheFirstGapAndChecksSizes) {
  TempDir dir;
  const Image small(3, 2, Argb(255, 1, 2, 3));
  const Image large(4, 2, Argb(255, 1, 2, 3));
  for (int n : {0, 1, 2, 3, 4, 6})
    SavePng(small, dir / ("t" + PadFrameNumber(n) + ".png"));
  EXPECT_EQ(ImportPngSeries(dir / "t0000.png")->FrameCount(), 5);
  EXPECT_EQ(ImportPngSeries(dir / "t0003.png")->FrameCount(), 5);

  // The frame size is the chosen file's: with 0003 larger, 0000 is the odd one.
  SavePng(large, dir / "t0003.png");
  try {
    ImportPngSeries(dir / "t0003.png");
    FAIL() << "no error";
  } catch (const Error &e) {
    EXPECT_NE(std::string(e.what()).find("t0000.png: is 3 x 2 pixels"), std::string::npos) << e.what();
  }
  SavePng(small, dir / "t0003.png");
  SavePng(large, dir / "t0002z.png");
  EXPECT_THROW(ImportPngSeries(dir / "t0000.png"), Error);
  fs::remove(dir / "t0002z.png");

  // A folder named like a file of the series is no file of it: the series ends before
  // a folder in the place of a frame, and a folder in the place of a mask is no mask.
  fs::create_directory(dir / "t0002s.png");
  fs::create_directory(dir / "t0005.png");
  const auto withFolders = ImportPngSeries(dir / "t0000.png");
  EXPECT_EQ(withFolders->FrameCount(), 5);
  EXPECT_TRUE(withFolders->GetFrame(2).SideCols.empty());

  // A series without its 0000 file.
  fs::rename(dir / "t0000.png", dir / "u0001.png");
  try {
    ImportPngSeries(dir / "u0001.png");
    FAIL() << "no error";
  } catch (const Error &e) {
    EXPECT_NE(std::string(e.what()).find("u0000.png"), std::string::npos) << e.what();
  }
}

} // namespace
