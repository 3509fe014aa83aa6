#include "document/CompanionSave.h"
#include "base/Error.h"
#include "document/ChannelFile.h"
#include "document/CompanionPalette.h"
#include "document/KQF.h"
#include "document/KQLoader.h"
#include "support/CompanionReference.h"
#include "support/FileFaults.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <random>

using namespace kq;
using kqtest::ReadAll;
using kqtest::TempDir;
using kqtest::WriteAll;
namespace fs = std::filesystem;

namespace {

constexpr uint16_t W = 12, H = 10;

// Three frames: one with colours, a side-colour mark, a z-buffer and extra points;
// one with colours only; one fully transparent.
std::unique_ptr<TKQF> MakeSprite() {
  auto doc = std::make_unique<TKQF>(W, H);
  doc->AddFrames(3);
  for (auto &f : doc->Frames) {
    doc->EnsureLayerPlanes(f->Layers[1]);
    f->Dirty = true;
  }
  TKQFFrame &f0 = doc->GetFrame(0);
  auto put = [&](TKQFFrame &f, int x, int y, uint16_t word) {
    f.Layers[1].Pixels[static_cast<size_t>(y * W + x)] = word;
    f.Layers[1].Alpha[static_cast<size_t>(y * W + x)] = 255;
  };
  put(f0, 3, 2, 0xF800);
  put(f0, 8, 6, 0x07E0);
  put(f0, 5, 4, 0xFFFF);
  f0.SideCols.assign(doc->PlaneSize(), 0);
  f0.SideCols[4 * W + 5] = 1;
  f0.ZBuffer.assign(doc->PlaneSize(), 0);
  for (size_t i = 0; i < doc->PlaneSize(); ++i)
    f0.ZBuffer[i] = static_cast<uint8_t>(i * 7 + 1);
  f0.SetExtraPoints({{1, -2, 3}, {-400, 500, 7}});
  TKQFFrame &f1 = doc->GetFrame(1);
  put(f1, 0, 0, 0x001F);
  put(f1, 11, 9, 0x1234);
  return doc;
}

std::vector<uint8_t> PaletteBytes(const TTriplePalette &p) {
  std::vector<uint8_t> out;
  for (const TRGBTriple &t : p) {
    const uint16_t w = RGBToColor16(t.Red, t.Green, t.Blue);
    out.push_back(static_cast<uint8_t>(w & 0xFF));
    out.push_back(static_cast<uint8_t>(w >> 8));
  }
  return out;
}

size_t FileCount(const fs::path &dir) {
  size_t n = 0;
  for ([[maybe_unused]] const auto &e : fs::directory_iterator(dir))
    ++n;
  return n;
}

} // namespace

TEST(CompanionSave, KqzHoldsBoxesDepthsExtrasAndItsPalette) {
  TempDir dir;
  auto doc = MakeSprite();
  const fs::path target = dir / "sprite.kqz";
  SaveCompanionFile(*doc, target, true, false, false);

  // The preview's in-memory build is the file, byte for byte.
  TCompanionFile built = BuildCompanionFile(*doc, 'Z', true, false, false);
  EXPECT_EQ(ReadAll(target), built.File.SaveToBytes());
  EXPECT_EQ(ReadAll(dir / "sprite.p16"), PaletteBytes(built.Palette));
  EXPECT_EQ(FileCount(dir.path()), 2u); // no temporary files left behind

  TTriplePalette palette;
  doc->BuildCompanionPalette(true, false, false, palette);
  EXPECT_EQ(palette, built.Palette);
  const std::vector<uint8_t> flat0 = doc->FlattenFrame(doc->GetFrame(0), palette, true);

  TKQ_File file('X');
  file.LoadFromFile(target);
  ASSERT_EQ(file.ChannelType, 'Z');
  ASSERT_EQ(file.FrameCount(), 3);
  const TChannelFrame &f0 = file.GetFrame(0);
  EXPECT_EQ(f0.X, 3 - W / 2);
  EXPECT_EQ(f0.Y, 2 - H / 2);
  ASSERT_EQ(f0.FrameWidth, 6);
  ASSERT_EQ(f0.FrameHeight, 5);
  for (int j = 0; j < 5; ++j)
    for (int i = 0; i < 6; ++i) {
      const size_t canvas = static_cast<size_t>((2 + j) * W + 3 + i), box = static_cast<size_t>(j * 6 + i);
      EXPECT_EQ(f0.Pixels[box], flat0[canvas]);
      // Depth travels with the visible pixels only.
      EXPECT_EQ(f0.ZValues[box], flat0[canvas] != 0 ? doc->GetFrame(0).ZBuffer[canvas] : 0);
    }
  EXPECT_EQ(f0.Pixels[2 * 6 + 2], 24); // the white side-colour pixel
  // Extra block: the offset, then the frame's points unchanged.
  ASSERT_EQ(f0.ExtraSize(), 4 + 12);
  EXPECT_EQ(std::vector<uint8_t>(f0.Extra.begin() + 4, f0.Extra.end()), doc->GetFrame(0).ExtraData);

  const TChannelFrame &f1 = file.GetFrame(1); // no z-buffer: depth 0; no points: 4 bytes
  EXPECT_EQ(f1.FrameWidth, W);
  EXPECT_EQ(f1.FrameHeight, H);
  EXPECT_EQ(f1.ExtraSize(), 4);
  EXPECT_EQ(f1.ZValues, std::vector<uint8_t>(W * H, 0));

  const TChannelFrame &f2 = file.GetFrame(2); // transparent: the whole canvas
  EXPECT_EQ(f2.X, -W / 2);
  EXPECT_EQ(f2.Y, -H / 2);
  EXPECT_EQ(f2.Pixels, std::vector<uint8_t>(W * H, 0));

  // Opened again, the sprite shows the reduced colours where it was opaque.
  auto back = LoadSpriteFile(target, false);
  ASSERT_EQ(back->FrameCount(), 3);
  TKQFFrame &b0 = back->GetFrame(0);
  const TKQFLayer &c0 = back->GetLayer(b0, 0);
  EXPECT_EQ(c0.Pixels[2 * W + 3], 0xF800);
  EXPECT_EQ(c0.Alpha[2 * W + 3], 255);
  EXPECT_EQ(c0.Alpha[0], 0);
  EXPECT_NE(b0.SideCols[4 * W + 5], 0);
  EXPECT_EQ(b0.ExtraData, doc->GetFrame(0).ExtraData);
}

TEST(CompanionSave, TypeAndPaletteFollowTheExtension) {
  struct Case {
    const char *name;
    char type;
    const char *palette; // nullptr: no palette file
  };
  const Case cases[] = {
      {"a.kqz", 'Z', "a.p16"}, {"b.KQX", 'X', "b.p16"}, {"c.kqs", 'S', nullptr},
      {"d", 'Z', "d.p16"},     {"e.png", 'Z', "e.p16"}, {"sub/dir/f.kqx", 'X', "sub/dir/f.p16"},
  };
  for (const Case &c : cases) {
    TempDir dir;
    auto doc = MakeSprite();
    SaveCompanionFile(*doc, dir / c.name, true, true, true);
    const std::vector<uint8_t> bytes = ReadAll(dir / c.name);
    ASSERT_GE(bytes.size(), 7u) << c.name;
    EXPECT_EQ(bytes[6], c.type) << c.name;
    EXPECT_EQ(bytes, BuildCompanionFile(*doc, c.type, true, true, true).File.SaveToBytes()) << c.name;
    const size_t files = c.palette != nullptr ? 2 : 1;
    EXPECT_EQ(FileCount((dir / c.name).parent_path()), files) << c.name;
    if (c.palette != nullptr) {
      EXPECT_EQ(ReadAll(dir / c.palette).size(), 512u) << c.name;
    }
  }
}

TEST(CompanionSave, AFailedSaveLeavesTheOldPair) {
  TempDir dir;
  auto doc = MakeSprite();
  const std::vector<uint8_t> oldCompanion = {1, 2, 3}, oldPalette = {4, 5};

  // The palette cannot be written: the old companion file stays, nothing is left over.
  WriteAll(dir / "p.kqz", oldCompanion);
  fs::create_directory(dir / "p.p16");
  EXPECT_THROW(SaveCompanionFile(*doc, dir / "p.kqz", true, false, false), Error);
  EXPECT_EQ(ReadAll(dir / "p.kqz"), oldCompanion);
  EXPECT_EQ(FileCount(dir.path()), 2u);

  // The companion file cannot be written: the old palette stays.
  fs::create_directory(dir / "c.kqz");
  WriteAll(dir / "c.p16", oldPalette);
  EXPECT_THROW(SaveCompanionFile(*doc, dir / "c.kqz", true, false, false), Error);
  EXPECT_EQ(ReadAll(dir / "c.p16"), oldPalette);
  EXPECT_EQ(FileCount(dir.path()), 4u);

  // The palette cannot take its place once the companion file has: that one is put back.
  WriteAll(dir / "r.kqz", oldCompanion);
  WriteAll(dir / "r.p16", oldPalette);
  {
    kqtest::FailStep fail(TFileStep::Rename, "r.p16", EROFS);
    EXPECT_THROW(SaveCompanionFile(*doc, dir / "r.kqz", true, false, false), IoError);
  }
  EXPECT_EQ(ReadAll(dir / "r.kqz"), oldCompanion);
  EXPECT_EQ(ReadAll(dir / "r.p16"), oldPalette);
  EXPECT_EQ(FileCount(dir.path()), 6u);

  // A companion file named like its own palette would be overwritten by it.
  try {
    SaveCompanionFile(*doc, dir / "q.P16", true, false, false);
    FAIL() << "saved over its own palette";
  } catch (const Error &e) {
    EXPECT_NE(std::string(e.what()).find("q.P16"), std::string::npos) << e.what();
  }

  // Extra data that no longer fits the 16-bit block size once the offset is added.
  doc->GetFrame(1).ExtraData.assign(65532, 0);
  try {
    SaveCompanionFile(*doc, dir / "x.kqx", true, false, false);
    FAIL() << "an oversized extra block was written";
  } catch (const Error &e) {
    EXPECT_NE(std::string(e.what()).find("x.kqx"), std::string::npos) << e.what();
  }
  EXPECT_FALSE(fs::exists(dir / "x.kqx"));
  EXPECT_FALSE(fs::exists(dir / "x.p16"));
  EXPECT_FALSE(fs::exists(dir / "q.P16"));
  EXPECT_EQ(FileCount(dir.path()), 6u);
}

// The whole save against its step-by-step reference: same companion and palette bytes.
TEST(CompanionSave, MatchesTheReferenceSaveForEveryTypeAndSwitch) {
  std::mt19937 rng(99);
  std::vector<uint16_t> pool(3000);
  for (auto &w : pool)
    w = static_cast<uint16_t>(rng());
  TKQF doc(41, 30);
  doc.AddFrames(4);
  const size_t n = doc.PlaneSize();
  for (int f = 0; f < 4; ++f) {
    TKQFFrame &frame = doc.GetFrame(f);
    doc.EnsureLayerPlanes(frame.Layers[1]);
    for (size_t i = 0; i < n; ++i) {
      const uint32_t r = rng();
      frame.Layers[1].Pixels[i] = pool[r % pool.size()];
      frame.Layers[1].Alpha[i] = (r >> 16) % 5 == 0 ? 0 : 255;
    }
    frame.Dirty = true;
    if (f != 1) {
      frame.SideCols.assign(n, 0);
      for (size_t i = 0; i < n; i += 1 + rng() % 9)
        frame.SideCols[i] = 1;
    }
    if (f != 2) {
      frame.ZBuffer.resize(n);
      for (auto &z : frame.ZBuffer)
        z = static_cast<uint8_t>(rng());
    }
    if (f == 3)
      frame.SetExtraPoints({{5, 6, 7}});
  }
  TempDir dir;
  // Every switch combination for .kqz; the type only changes the code, so .kqx and
  // .kqs need one combination each (the one the shadow save uses, and all on).
  const std::pair<const char *, int> runs[] = {{"s.kqz", 0}, {"s.kqz", 1}, {"s.kqz", 2}, {"s.kqz", 3},
                                               {"s.kqz", 4}, {"s.kqz", 5}, {"s.kqz", 6}, {"s.kqz", 7},
                                               {"s.kqx", 7}, {"s.kqs", 1}};
  for (const auto &[name, bits] : runs) {
    const bool side = bits & 1, unit = bits & 2, fall = bits & 4;
    kqtest::ReferenceSaveCompanionFile(doc, dir / ("ref-" + std::string(name)), side, unit, fall);
    SaveCompanionFile(doc, dir / name, side, unit, fall);
    ASSERT_EQ(ReadAll(dir / name), ReadAll(dir / ("ref-" + std::string(name)))) << name << " " << bits;
    if (std::string(name) != "s.kqs") {
      ASSERT_EQ(ReadAll(dir / "s.p16"), ReadAll(dir / "ref-s.p16")) << name << " " << bits;
    }
  }
}
