#include "shp/core/GamePalettes.h"

#include "base/Error.h"
#include "shp/ShpFixtures.h"
#include "shp/core/SHP.h"

#include <gtest/gtest.h>

namespace kq {
namespace {

using kqtest::Bytes;
namespace fs = std::filesystem;

TEST(GamePalettes, TheaterComesFromTheExactExtension) {
  const std::vector<std::pair<const char *, TSHPTheater>> cases = {
      {"a.shp", TSHPTheater::Default},  {"a.SHP", TSHPTheater::Default},   {"a.des", TSHPTheater::Desert},
      {"a.DES", TSHPTheater::Default},  {"a.tem", TSHPTheater::Temperate}, {"a.sno", TSHPTheater::Snow},
      {"a.urb", TSHPTheater::Urban},    {"a.lun", TSHPTheater::Lunar},     {"a.ubn", TSHPTheater::NewUrban},
      {"a.int", TSHPTheater::Interior}, {"a.win", TSHPTheater::Winter},    {"a.xyz", TSHPTheater::Default},
      {"noext", TSHPTheater::Default},
  };
  for (const auto &[name, theater] : cases)
    EXPECT_EQ(TheaterFromExtension(name), theater) << name;
  EXPECT_EQ(SHPPaletteKindNames[2], "Building (IsoSnow)");
  EXPECT_EQ(SHPTheaterNames[6], "New Urban");
  EXPECT_EQ(SHPGameNames[3], "Red Alert 2");
}

TEST(GamePalettes, PalFilesAreSixBitRedGreenBlue) {
  kqtest::TempDir tmp;
  Bytes pal(768, 0);
  pal[0] = 63;
  pal[1] = 32;
  pal[2] = 1;
  pal[3] = 64; // out of range: times 4 kept to 8 bits
  kqtest::WriteAll(tmp / "full.pal", pal);
  TTriplePalette palette{};
  ReadGamePalette(tmp / "full.pal", palette);
  EXPECT_EQ(palette[0], (TRGBTriple{4, 128, 252}));
  EXPECT_EQ(palette[1].Red, 0);

  // A short file replaces only the whole entries it holds.
  kqtest::WriteAll(tmp / "short.pal", {10, 20, 30, 1, 2, 3, 9});
  TTriplePalette kept;
  kept.fill({7, 8, 9});
  ReadGamePalette(tmp / "short.pal", kept);
  EXPECT_EQ(kept[0], (TRGBTriple{120, 80, 40}));
  EXPECT_EQ(kept[1], (TRGBTriple{12, 8, 4}));
  EXPECT_EQ(kept[2], (TRGBTriple{7, 8, 9}));
  EXPECT_EQ(kept[255], (TRGBTriple{7, 8, 9}));
  EXPECT_THROW(ReadGamePalette(tmp / "missing.pal", kept), Error);
}

// A palette folder in which every file has its own colour (red = 6-bit value).
class ChoosePaletteTest : public ::testing::Test {
protected:
  void SetUp() override {
    const std::vector<std::pair<const char *, uint8_t>> files = {
        {"TD/temperat.pal", 1}, {"TD/desert.pal", 2},   {"TS/cameo.pal", 3},   {"TS/unittem.pal", 4},
        {"RA2/cameo.pal", 5},   {"RA2/unittem.pal", 6}, {"RA2/isosno.pal", 7},
    };
    for (const auto &[name, red] : files)
      kqtest::WritePal(folder() / name, red, 0, 0);
  }
  fs::path folder() const { return tmp.path() / "palette"; }

  // Loads the bytes under the name, chooses from the folder and tells which file.
  std::string Choose(TSHP &shp, const Bytes &bytes, const std::string &name) {
    kqtest::WriteAll(tmp / name, bytes);
    shp.LoadFromFile(tmp / name);
    shp.PaletteFolder = folder();
    shp.ChoosePalette(folder());
    return shp.PaletteFileName.empty() ? std::string()
                                       : fs::relative(shp.PaletteFileName, folder()).generic_string();
  }

  static Bytes TSFrames(unsigned width, unsigned height, unsigned count) {
    return kqtest::MakeTS(width, height, std::vector<kqtest::TSFrame>(count, {0, 0, 1, 1, 0, true, {7}}));
  }

  kqtest::TempDir tmp;
};

TEST_F(ChoosePaletteTest, TiberianDawnLayoutGoesByTheater) {
  const Bytes building = kqtest::MakeTD(48, 48, {{0x80, -1, {0xFE, 0, 9, 7, 0x80}}});
  const Bytes animation = kqtest::MakeTD(5, 3, {{0x80, -1, {0x81, 7, 0x80}}});
  TSHP shp;
  EXPECT_EQ(Choose(shp, building, "a.des"), "TD/desert.pal");
  EXPECT_EQ(shp.Theater, TSHPTheater::Desert);
  EXPECT_EQ(shp.Game, TSHPGame::TiberianDawn);
  EXPECT_EQ(shp.PaletteKind, TSHPPaletteKind::Building);
  EXPECT_EQ(shp.GetFrameRGB(0)[0], (TRGBTriple{0, 0, 8}));
  TSHP other;
  EXPECT_EQ(Choose(other, animation, "b.shp"), "TD/temperat.pal");
  EXPECT_EQ(other.PaletteKind, TSHPPaletteKind::Animation);
  TSHP capitals;
  EXPECT_EQ(Choose(capitals, building, "c.DES"), "TD/temperat.pal");
}

TEST_F(ChoosePaletteTest, CameoSizes) {
  TSHP ra2;
  EXPECT_EQ(Choose(ra2, TSFrames(60, 48, 1), "cameo60.shp"), "RA2/cameo.pal");
  EXPECT_EQ(ra2.Game, TSHPGame::RedAlert2);
  EXPECT_EQ(ra2.PaletteKind, TSHPPaletteKind::Cameo);
  TSHP ts;
  EXPECT_EQ(Choose(ts, TSFrames(64, 48, 1), "cameo64.shp"), "TS/cameo.pal");
  EXPECT_EQ(ts.Game, TSHPGame::TiberianSun);
  EXPECT_EQ(ts.PaletteKind, TSHPPaletteKind::Cameo);
}

TEST_F(ChoosePaletteTest, EightFrameBuildingRendersItsFourthFrameWithTheIsometricPalette) {
  const Bytes bytes = kqtest::MakeTS(50, 50, std::vector<kqtest::TSFrame>(8, {0, 0, 2, 1, 0, true, {7, 0}}));
  TSHP shp;
  EXPECT_EQ(Choose(shp, bytes, "bldg.shp"), "RA2/unittem.pal");
  EXPECT_EQ(shp.Game, TSHPGame::RedAlert2);
  EXPECT_EQ(shp.PaletteKind, TSHPPaletteKind::BuildingIsoSnow);
  EXPECT_EQ(shp.GetFrameRGB(2)[0], (TRGBTriple{0, 0, 24}));
  EXPECT_EQ(shp.GetFrameRGB(3)[0], (TRGBTriple{0, 0, 28}));
  // The isometric palette is taken unchanged: index 0 does not give the background colour.
  EXPECT_EQ(shp.GetFrameRGB(3)[1], (TRGBTriple{0, 0, 28}));
  EXPECT_EQ(shp.GetFrameOpacity(3)[1], 0);

  // Without the file the fourth frame cannot be shown; once it is there, it can.
  TSHP missing;
  Choose(missing, bytes, "bldg.shp");
  fs::remove(folder() / "RA2/isosno.pal");
  EXPECT_THROW(missing.GetFrameRGB(3), Error);
  kqtest::WritePal(folder() / "RA2/isosno.pal", 9, 0, 0);
  EXPECT_EQ(missing.GetFrameRGB(3)[0], (TRGBTriple{0, 0, 36}));
}

TEST_F(ChoosePaletteTest, FrameCountsOfASmallSprite) {
  struct Case {
    unsigned frames;
    TSHPPaletteKind kind;
    const char *palette;
  };
  // No TS/anim.pal in this folder: animations fall back to unittem.pal.
  const std::vector<Case> cases = {
      {64, TSHPPaletteKind::Unit, "TS/unittem.pal"},
      {65, TSHPPaletteKind::Animation, "TS/unittem.pal"},
      {2, TSHPPaletteKind::Unit, "TS/unittem.pal"},
  };
  for (const auto &c : cases) {
    TSHP shp;
    // Frames without data: the pixel tests of the refinement find nothing.
    const Bytes bytes =
        kqtest::MakeTS(30, 30, std::vector<kqtest::TSFrame>(c.frames, {0, 0, 1, 1, 0, false, {}}));
    EXPECT_EQ(Choose(shp, bytes, "small.shp"), c.palette) << c.frames;
    EXPECT_EQ(shp.Game, TSHPGame::TiberianSun) << c.frames;
    EXPECT_EQ(shp.PaletteKind, c.kind) << c.frames;
  }
}

TEST_F(ChoosePaletteTest, RefinementFromPixelContents) {
  // Index 12 in frame 0 of a unit makes it Red Alert 2.
  TSHP unit;
  EXPECT_EQ(Choose(unit, kqtest::MakeTS(30, 30, std::vector<kqtest::TSFrame>(2, {0, 0, 1, 1, 0, true, {12}})),
                   "unit.shp"),
            "RA2/unittem.pal");
  EXPECT_EQ(unit.Game, TSHPGame::RedAlert2);
  // Index 1 in the middle frame of an animation makes it a building.
  std::vector<kqtest::TSFrame> frames(5, {0, 0, 1, 1, 0, true, {3}});
  frames[2].Data = {1};
  TSHP anim;
  Choose(anim, kqtest::MakeTS(30, 30, frames), "anim.shp");
  EXPECT_EQ(anim.PaletteKind, TSHPPaletteKind::Building);
}

TEST_F(ChoosePaletteTest, FolderSeparatorsAndMissingFiles) {
  const Bytes bytes = TSFrames(64, 48, 1);
  for (const std::string end : {"", "/", "\\"}) {
    TSHP shp;
    kqtest::WriteAll(tmp / "c.shp", bytes);
    shp.LoadFromFile(tmp / "c.shp");
    shp.ChoosePalette(folder().string() + end);
    EXPECT_EQ(shp.GetFrameRGB(0)[0], (TRGBTriple{0, 0, 12})) << end;
  }

  // Red Alert (from a trailer) has no files here: the trailer's palette stays.
  Bytes withTrailer = bytes;
  kqtest::AddTrailer(withTrailer, 1, 6);
  TSHP shp;
  EXPECT_EQ(Choose(shp, withTrailer, "t.shp"), "");
  EXPECT_EQ(shp.GetFrameRGB(0)[0], (TRGBTriple{7, 7, 7}));
  // The same file in Tiberian Sun takes the folder's palette over the trailer's.
  Bytes tsTrailer = bytes;
  kqtest::AddTrailer(tsTrailer, 2, 5);
  EXPECT_EQ(Choose(shp, tsTrailer, "t.shp"), "TS/cameo.pal");
  // A fresh object without any palette file keeps its grey ramp.
  TSHP grey;
  kqtest::WriteAll(tmp / "g.shp", bytes);
  grey.LoadFromFile(tmp / "g.shp");
  grey.ChoosePalette(tmp / "nowhere");
  EXPECT_EQ(grey.GetFrameRGB(0)[0], (TRGBTriple{6, 6, 6}));
}

TEST_F(ChoosePaletteTest, LoadingAPaletteRendersAgain) {
  TSHP shp;
  kqtest::WriteAll(tmp / "c.shp", TSFrames(64, 48, 1));
  shp.LoadFromFile(tmp / "c.shp");
  EXPECT_EQ(shp.GetFrameRGB(0)[0], (TRGBTriple{6, 6, 6}));
  shp.LoadPalette(folder() / "RA2/cameo.pal");
  EXPECT_EQ(shp.GetFrameRGB(0)[0], (TRGBTriple{0, 0, 20}));
}

} // namespace
} // namespace kq
