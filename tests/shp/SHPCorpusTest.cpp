// Real game files: every one loads, and a few render exactly as they did when their
// pictures were checked by eye.
#include "shp/core/SHP.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>

namespace kq {
namespace {

namespace fs = std::filesystem;

// 64-bit FNV-1a: each byte is XORed into the hash, which is then multiplied by the FNV prime.
// Passing the running hash back in lets calls chain over several buffers, and the result depends
// on their order.
uint64_t Fnv1a(uint64_t hash, const void *data, size_t size) {
  const auto *bytes = static_cast<const uint8_t *>(data);
  for (size_t i = 0; i < size; ++i) {
    hash ^= bytes[i];
    hash *= 0x100000001B3ull;
  }
  return hash;
}

// Hash of every frame's colour, opacity and side mask planes.
uint64_t RenderHash(TSHP &shp) {
  // Starts from the FNV-1a offset basis. Frames go in index order, and each frame adds colour,
  // then opacity, then side mask, so a change in any plane, or a swap of two frames, gives another
  // hash.
  uint64_t hash = 0xCBF29CE484222325ull;
  for (int f = 0; f < shp.FrameCount(); ++f) {
    const auto &rgb = shp.GetFrameRGB(f);
    const auto &opacity = shp.GetFrameOpacity(f);
    const auto &side = shp.GetFrameSideMask(f);
    hash = Fnv1a(hash, rgb.data(), rgb.size() * sizeof(TRGBTriple));
    hash = Fnv1a(hash, opacity.data(), opacity.size());
    hash = Fnv1a(hash, side.data(), side.size());
  }
  return hash;
}

// What a listed file must give after ChoosePalette: its SHPType, frame count, guessed game and
// kind, chosen palette and render hash.
struct Expected {
  int layout;
  int frames;
  TSHPGame game;
  TSHPPaletteKind kind;
  const char *palette; // relative to the palette folder; "" = none found
  uint64_t hash;
};

TEST(SHPCorpus, EveryFileLoadsAndKnownFilesRenderAsBefore) {
  const fs::path corpus = kqtest::CorpusDir();
  if (corpus.empty())
    GTEST_SKIP() << "no corpus folder";
  using G = TSHPGame;
  using K = TSHPPaletteKind;
  const std::map<std::string, Expected> expected = {
      {"OpenRA/mods/cnc/bits/fact.shp",
       {1, 49, G::TiberianDawn, K::Building, "TD/temperat.pal", 0xf5cff88f4bc34348ull}},
      {"OpenRA/mods/ra/bits/harvhalf.shp",
       {1, 96, G::TiberianDawn, K::Building, "TD/temperat.pal", 0x3f1d5e0a7bad1a03ull}},
      {"OpenRA/mods/ra/bits/desert/v19.des",
       {1, 29, G::TiberianDawn, K::Building, "TD/desert.pal", 0x3b23086cce5b0fdcull}},
      {"OpenRA/mods/cnc/bits/mouse2.shp",
       {1, 178, G::TiberianDawn, K::Unit, "TD/temperat.pal", 0x5655214574eabacbull}},
      {"OpenRA/mods/ts/bits/flameall.shp",
       {2, 152, G::RedAlert2, K::Unit, "RA2/unittem.pal", 0x985a4b053402cbe9ull}},
      {"OpenRA/mods/ra/bits/fapwicon.shp",
       {2, 1, G::TiberianSun, K::Cameo, "TS/cameo.pal", 0x19ab0e18c56514e5ull}},
      {"ra2/mods/ra2/bits/cameos/acnsicon.shp",
       {2, 1, G::RedAlert2, K::Cameo, "RA2/cameo.pal", 0x16b71cf816a88934ull}},
      {"ra2/mods/ra2/bits/structures/gaweth.shp",
       {2, 6, G::RedAlert2, K::Building, "RA2/unittem.pal", 0x351af062d66f4ca9ull}},
      {"ra2/mods/ra2/bits/projectiles/zbomb.shp",
       {2, 32, G::TiberianSun, K::Animation, "TS/anim.pal", 0x17a41d622999939bull}},
      {"Romanovs-Vengeance/mods/rv/bits/vehicles/reapercab.shp",
       {2, 234, G::TiberianSun, K::Building, "", 0xd9d603150f8736acull}},
  };
  const fs::path palettes = corpus / "palette";
  int files = 0;
  std::set<std::string> found;
  for (const auto &entry : fs::recursive_directory_iterator(corpus / "shp")) {
    if (!entry.is_regular_file())
      continue;
    ++files;
    const std::string name = fs::relative(entry.path(), corpus / "shp").generic_string();
    TSHP shp;
    ASSERT_NO_THROW(shp.LoadFromFile(entry.path())) << name;
    EXPECT_NE(shp.SHPType, 0) << name;
    EXPECT_GT(shp.FrameCount(), 0) << name;
    // Runs for every file, not just the listed ones, so choosing a palette must not throw anywhere
    // in the corpus.
    shp.ChoosePalette(palettes);
    const auto it = expected.find(name);
    if (it == expected.end())
      continue;
    found.insert(name);
    const Expected &e = it->second;
    EXPECT_EQ(shp.SHPType, e.layout) << name;
    EXPECT_EQ(shp.FrameCount(), e.frames) << name;
    EXPECT_EQ(shp.Game, e.game) << name;
    EXPECT_EQ(shp.PaletteKind, e.kind) << name;
    // An empty PaletteFileName becomes "", which matches entries whose palette was not found.
    const std::string palette =
        shp.PaletteFileName.empty() ? "" : fs::relative(shp.PaletteFileName, palettes).generic_string();
    EXPECT_EQ(palette, e.palette) << name;
    const uint64_t hash = RenderHash(shp);
    // On a mismatch the new hash is printed in hex, in the form the table above uses.
    EXPECT_EQ(hash, e.hash) << name << std::hex << " renders to 0x" << hash;
  }
  // A floor on the file count, so a nearly empty corpus folder cannot pass.
  EXPECT_GE(files, 20);
  // Every table entry must have been met, so a listed file that is renamed or missing fails
  // instead of going unchecked.
  for (const auto &[name, e] : expected)
    EXPECT_TRUE(found.count(name)) << name << " is missing from " << corpus.string();
}

} // namespace
} // namespace kq
