// The SHP export: real game files through import and export back to their own
// indices, the palette the reader will choose, shadows and the refusals.
#include "shp/core/ShpExport.h"

#include "base/Error.h"
#include "base/FileIO.h"
#include "document/ChannelFile.h"
#include "document/KQF.h"
#include "document/KQLoader.h"
#include "shp/EngineLoader.h"
#include "shp/core/SHP.h"
#include "shp/core/ShpImport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace kq {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

std::vector<fs::path> CorpusShps(const fs::path &corpus) {
  std::vector<fs::path> files;
  for (const auto &entry : fs::recursive_directory_iterator(corpus / "shp"))
    if (entry.is_regular_file())
      files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

// An SHP file imported, all frames mapped, onto a blank companion sprite of its canvas
// and frame count, with the palette the import chose (anim.pal of TS where it found
// none: a grey ramp is no file to export with).
struct TImported {
  TSHPImport Import;
  fs::path Palette;
};

void ImportOntoBlank(const fs::path &shp, const fs::path &palettes, const kqtest::TempDir &dir,
                     TImported &out) {
  TSHP original;
  original.LoadFromFile(shp);
  TKQ_File blank('Z');
  blank.Width = original.Width;
  blank.Height = original.Height;
  blank.AddFrames(original.FrameCount());
  const Bytes zeros(static_cast<size_t>(original.Width) * static_cast<size_t>(original.Height), 0);
  for (int f = 0; f < original.FrameCount(); ++f)
    blank.StoreFrame(f, zeros, zeros);
  const fs::path target = dir / (shp.stem().string() + ".kqz");
  blank.SaveToFile(target);
  out.Import.PaletteFolder = palettes;
  out.Import.PrepareImport(shp, target);
  TSHP &loaded = *out.Import.ImportSHP;
  out.Palette = loaded.PaletteFileName;
  if (out.Palette.empty()) {
    out.Palette = palettes / "TS" / "anim.pal";
    loaded.LoadPalette(out.Palette);
  }
  const int n = loaded.FrameCount();
  out.Import.ImportFrames({0, n, 0, n});
}

uint16_t Word565(const TTriplePalette &palette, uint8_t index) {
  const TRGBTriple &c = palette[index];
  return RGBToColor16(c.Red, c.Green, c.Blue);
}

TEST(ShpExportCorpus, EveryFileComesBackInItsLayoutWithItsOwnIndices) {
  const fs::path corpus = kqtest::CorpusDir();
  if (corpus.empty())
    GTEST_SKIP() << "no corpus folder";
  const fs::path palettes = corpus / "palette";
  uint64_t originalTD = 0, exportedTD = 0, originalTS = 0, exportedTS = 0;
  int files = 0;
  for (const fs::path &shp : CorpusShps(corpus)) {
    SCOPED_TRACE(shp.string());
    kqtest::TempDir dir;
    TImported imported;
    ImportOntoBlank(shp, palettes, dir, imported);
    const TSHP &original = *imported.Import.ImportSHP;
    const TKQF &sprite = *imported.Import.ImportSprite;
    // The companion canvas is even: an odd SHP canvas grew by one.
    EXPECT_EQ(sprite.Width, original.Width + original.Width % 2);
    EXPECT_EQ(sprite.Height, original.Height + original.Height % 2);

    // Exported back over a copy of the file, the sprite named as the import names it:
    // the layout is the file's own, and so is the palette the reader chose for it (where
    // it found one; else the one the import was made with).
    const fs::path copy = dir / shp.filename();
    fs::copy_file(shp, copy);
    const fs::path spriteFile = dir / (shp.stem().string() + ".kqf");
    TShpExportOptions options;
    options.Defaults = FindShpExportDefaults(spriteFile, copy, palettes);
    ASSERT_EQ(options.Defaults.Source, TShpExportDefaults::TSource::ReplacedFile);
    EXPECT_EQ(options.Defaults.Layout, static_cast<TShpLayout>(original.SHPType));
    if (options.Defaults.Palette.File.empty())
      options.PaletteFile = imported.Palette;
    else
      EXPECT_EQ(options.Defaults.Palette.File, imported.Palette);
    // The same defaults to another name, from the file beside the sprite.
    const TShpExportDefaults beside = FindShpExportDefaults(spriteFile, dir / "other.shp", palettes);
    EXPECT_EQ(beside.Source, TShpExportDefaults::TSource::FileBesideSprite);
    EXPECT_EQ(beside.Layout, options.Defaults.Layout);
    EXPECT_EQ(beside.Palette.File, options.Defaults.Palette.File);
    const TShpExport exported = PrepareShpExport(sprite, nullptr, copy, options);
    EXPECT_EQ(exported.Palette.File, imported.Palette);
    TSHP back;
    back.LoadFromMemory(exported.Bytes);
    ASSERT_EQ(back.SHPType, original.SHPType);
    ASSERT_EQ(back.FrameCount(), original.FrameCount());
    ASSERT_EQ(back.Width, sprite.Width);
    ASSERT_EQ(back.Height, sprite.Height);
    // The engine's loaders take the file and see the same indices as our reader.
    try {
      const kqtest::TEngineShp engine = kqtest::EngineLoadShp(exported.Bytes);
      ASSERT_EQ(engine.Frames.size(), back.Frames.size());
      for (size_t f = 0; f < back.Frames.size(); ++f) {
        const Bytes &ours = back.Frames[f].Pixels;
        EXPECT_TRUE(ours.empty() ? std::all_of(engine.Frames[f].begin(), engine.Frames[f].end(),
                                               [](uint8_t v) { return v == 0; })
                                 : engine.Frames[f] == ours)
            << "frame " << f;
      }
    } catch (const kqtest::TEngineRefusal &e) {
      ADD_FAILURE() << "the engine refuses the export: " << e.what();
    }

    const size_t left = static_cast<size_t>((sprite.Width - original.Width) / 2);
    const size_t top = static_cast<size_t>((sprite.Height - original.Height) / 2);
    int sameWord = 0;
    for (int f = 0; f < original.FrameCount(); ++f) {
      // The reader shows the fourth frame of an isometric building in its own palette.
      const TTriplePalette &palette = f == 3 && !exported.Palette.IsoFile.empty()
                                          ? exported.Palette.IsoColours
                                          : exported.Palette.Colours;
      const TSHPFrame &from = original.Frames[static_cast<size_t>(f)];
      const TSHPFrame &to = back.Frames[static_cast<size_t>(f)];
      for (size_t y = 0; y < static_cast<size_t>(back.Height); ++y) {
        for (size_t x = 0; x < static_cast<size_t>(back.Width); ++x) {
          const bool inside = x >= left && y >= top && x - left < static_cast<size_t>(original.Width) &&
                              y - top < static_cast<size_t>(original.Height);
          const size_t at = (y - top) * static_cast<size_t>(original.Width) + (x - left);
          const uint8_t was = inside && !from.Pixels.empty() ? from.Pixels[at] : 0;
          const uint8_t is = to.Pixels.empty() ? 0 : to.Pixels[y * static_cast<size_t>(back.Width) + x];
          if (was == is)
            continue;
          // Only another entry of the same 16-bit colour and side range may stand in.
          const bool side = was >= 16 && was <= 31;
          ASSERT_TRUE(was != 0 && is != 0 && Word565(palette, was) == Word565(palette, is) &&
                      side == (is >= 16 && is <= 31))
              << "frame " << f << " at " << x << ", " << y << ": " << int(was) << " became " << int(is);
          ++sameWord;
        }
      }
    }
    const uint64_t size = fs::file_size(shp);
    (original.SHPType == 1 ? originalTD : originalTS) += size;
    (original.SHPType == 1 ? exportedTD : exportedTS) += exported.Bytes.size();
    ++files;
  }
  EXPECT_EQ(files, 23);
  // Over the corpus: each layout's exports against its originals.
  EXPECT_LE(exportedTS, originalTS);
  EXPECT_LE(exportedTD * 4, originalTD * 5);
}

// A sprite of frames w x h: frame f holds colour c (opaque) at (x, y) for each given
// pixel, plus side marks where asked.
struct TPixel {
  int Frame, X, Y;
  uint16_t Colour;
  bool Side = false;
};

std::unique_ptr<TKQF> MakeSprite(int w, int h, int frames, const std::vector<TPixel> &pixels,
                                 uint8_t alpha = 255) {
  auto sprite = std::make_unique<TKQF>(static_cast<uint16_t>(w), static_cast<uint16_t>(h));
  sprite->FileName = "sprite.kqf";
  sprite->AddFrames(frames);
  for (int f = 0; f < frames; ++f) {
    TKQFFrame &frame = sprite->GetFrame(f);
    sprite->EnsureLayerPlanes(frame.Layers[1]);
    frame.SideCols.assign(sprite->PlaneSize(), 0);
  }
  for (const TPixel &p : pixels) {
    TKQFFrame &frame = sprite->GetFrame(p.Frame);
    const size_t at = static_cast<size_t>(p.Y) * static_cast<size_t>(w) + static_cast<size_t>(p.X);
    frame.Layers[1].Pixels[at] = p.Colour;
    frame.Layers[1].Alpha[at] = alpha;
    frame.SideCols[at] = p.Side ? 255 : 0;
  }
  return sprite;
}

// A 6-bit game palette whose 256 colours reduce to 256 different 16-bit words: entry i
// has red i mod 32 and green i div 32 in the reduced channels, and blue as given.
Bytes DistinctPalette(uint8_t blue) {
  Bytes pal(768);
  for (size_t i = 0; i < 256; ++i) {
    pal[3 * i] = static_cast<uint8_t>((i & 31) * 2);
    pal[3 * i + 1] = static_cast<uint8_t>((i >> 5) * 8);
    pal[3 * i + 2] = blue;
  }
  return pal;
}

// A palette folder holding the named files (one subfolder per game).
fs::path PaletteFolder(const kqtest::TempDir &dir, const std::vector<std::string> &files) {
  const fs::path folder = dir / "palette";
  uint8_t blue = 0;
  for (const auto &name : files) {
    fs::create_directories((folder / name).parent_path());
    kqtest::WriteAll(folder / name, DistinctPalette(blue));
    blue = static_cast<uint8_t>(blue + 9);
  }
  return folder;
}

TEST(ShpExport, TheAutomaticPaletteIsTheOneTheReaderChoosesForTheFile) {
  kqtest::TempDir dir;
  const fs::path folder = PaletteFolder(dir, {"TD/temperat.pal", "TD/desert.pal", "TS/cameo.pal",
                                              "RA2/cameo.pal", "RA2/unittem.pal", "RA2/isosno.pal"});
  struct Case {
    int Width, Height, Frames;
    std::optional<TShpLayout> Layout;
    const char *Out;
    const char *Palette; // under the folder
    const char *IsoPalette = "";
  };
  const std::vector<Case> cases = {
      {60, 48, 1, TShpLayout::TiberianSun, "cameo.shp", "RA2/cameo.pal"}, // a Red Alert 2 cameo
      {64, 48, 1, TShpLayout::TiberianSun, "cameo.shp", "TS/cameo.pal"},  // a Tiberian Sun cameo
      {50, 50, 8, TShpLayout::TiberianSun, "tower.shp", "RA2/unittem.pal",
       "RA2/isosno.pal"},                                                // an 8-frame Red Alert 2 building
      {30, 30, 6, TShpLayout::TiberianDawn, "hut.des", "TD/desert.pal"}, // the theater by extension
      {30, 30, 6, TShpLayout::TiberianDawn, "hut.shp", "TD/temperat.pal"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.Out) + " " + c.Palette);
    const auto sprite = MakeSprite(c.Width, c.Height, c.Frames, {{0, 3, 4, RGBToColor16(200, 40, 40)}});
    TShpExportOptions options;
    options.Layout = c.Layout;
    options.PaletteFolder = folder;
    const fs::path out = dir / c.Out;
    const TShpExport exported = PrepareShpExport(*sprite, nullptr, out, options);
    EXPECT_TRUE(exported.Palette.Automatic);
    EXPECT_EQ(exported.Palette.File, folder / c.Palette);
    EXPECT_EQ(exported.Palette.IsoFile, *c.IsoPalette ? folder / c.IsoPalette : fs::path());
    WriteShpExport(exported, out);
    TSHP back;
    back.LoadFromFile(out);
    back.ChoosePalette(folder);
    EXPECT_EQ(back.PaletteFileName, exported.Palette.File);
    EXPECT_EQ(back.Game, exported.Palette.Game);
    EXPECT_EQ(back.PaletteKind, exported.Palette.Kind);
  }
}

TEST(ShpExport, TheLayoutAndPaletteDefaultToTheFileReplacedElseToTheOneTheSpriteCameFrom) {
  kqtest::TempDir dir;
  const fs::path folder = PaletteFolder(dir, {"TD/temperat.pal", "TD/desert.pal", "TS/unittem.pal"});
  // A Tiberian Dawn file of 6 frames 48 x 48 (the reader takes it for a Building and
  // reads it with temperat.pal), and a sprite of the same size and count.
  TShpIndexFrames frames;
  frames.Width = 48;
  frames.Height = 48;
  frames.Frames.assign(6, Bytes(48 * 48, 0));
  frames.Frames[0][49] = 40;
  kqtest::WriteAll(dir / "hut.shp", WriteShp(frames, TShpLayout::TiberianDawn));
  kqtest::WriteAll(dir / "old.shp", {7, 7, 7});
  const auto sprite = MakeSprite(48, 48, 6, {{0, 3, 4, RGBToColor16(200, 40, 40)}});
  using S = TShpExportDefaults::TSource;
  struct Case {
    const char *Sprite, *Out;
    S Source;
    const char *Why;
  };
  kqtest::WriteAll(dir / "hut.import", Bytes{'0', ',', '1', ',', '0', ',', '1'});
  const Case cases[] = {
      {"hut.kqf", "hut.shp", S::ReplacedFile, "hut.shp is the file being replaced"},
      {"elsewhere.kqf", "hut.shp", S::ReplacedFile, "hut.shp is the file being replaced"},
      {"hut.kqf", "new.des", S::FileBesideSprite,
       "the sprite was imported from hut.shp (hut.import lies beside it)"},
      // A file that is no SHP is passed over.
      {"hut.kqf", "old.shp", S::FileBesideSprite,
       "the sprite was imported from hut.shp (hut.import lies beside it)"},
      {"elsewhere.kqf", "old.shp", S::None, ""},
      {"elsewhere.kqf", "new.shp", S::None, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.Sprite) + " to " + c.Out);
    const TShpExportDefaults found = FindShpExportDefaults(dir / c.Sprite, dir / c.Out, folder);
    EXPECT_EQ(found.Source, c.Source);
    EXPECT_EQ(found.Why, c.Why);
    if (c.Source == S::None)
      continue;
    EXPECT_EQ(found.ShpFile, dir / "hut.shp");
    EXPECT_EQ(found.Layout, TShpLayout::TiberianDawn);
    // The palette the reader chooses for hut.shp, not for the output's name.
    EXPECT_EQ(found.Palette.File, folder / "TD/temperat.pal");
    EXPECT_EQ(found.Palette.ChosenFor, dir / "hut.shp");
    EXPECT_EQ(found.Palette.Kind, TSHPPaletteKind::Building);
  }
  // Without the list the file beside is still the sprite's; any case of extension.
  fs::remove(dir / "hut.import");
  fs::rename(dir / "hut.shp", dir / "hut.TEM");
  const std::string why = FindShpExportDefaults(dir / "hut.kqf", dir / "new.shp", folder).Why;
#ifdef _WIN32
  // Windows finds the file under any case of the name asked for.
  EXPECT_TRUE(why == "hut.TEM lies beside the sprite under its name" ||
              why == "hut.tem lies beside the sprite under its name")
      << why;
#else
  EXPECT_EQ(why, "hut.TEM lies beside the sprite under its name");
#endif

  // An export with the defaults: their layout and palette when neither is given.
  TShpExportOptions options;
  options.PaletteFolder = folder;
  options.Defaults = FindShpExportDefaults(dir / "hut.kqf", dir / "new.des", folder);
  TShpExport exported = PrepareShpExport(*sprite, nullptr, dir / "new.des", options);
  EXPECT_EQ(exported.Layout, TShpLayout::TiberianDawn);
  EXPECT_EQ(exported.Palette.File, folder / "TD/temperat.pal");
  EXPECT_FALSE(exported.Palette.Automatic);
  // Another layout given: the defaults' palette is not that layout's, the reader's
  // choice for the name is taken.
  options.Layout = TShpLayout::TiberianSun;
  exported = PrepareShpExport(*sprite, nullptr, dir / "new.des", options);
  EXPECT_EQ(exported.Palette.File, folder / "TS/unittem.pal");
  EXPECT_TRUE(exported.Palette.Automatic);
  // Neither given nor found: no layout, and the export says so.
  options = {};
  options.PaletteFolder = folder;
  EXPECT_EQ(ShpExportLayout(options, false), std::nullopt);
  EXPECT_THROW(PrepareShpExport(*sprite, nullptr, dir / "new.shp", options), Error);
  // Shadows are written in one layout only; a palette of a game's folder tells it.
  EXPECT_EQ(ShpExportLayout(options, true), TShpLayout::TiberianSun);
  options.PaletteFile = folder / "TD/desert.pal";
  EXPECT_EQ(ShpExportLayout(options, false), TShpLayout::TiberianDawn);
  options.PaletteFile = dir / "elsewhere.pal";
  EXPECT_EQ(ShpExportLayout(options, false), std::nullopt);
}

TEST(ShpExport, APaletteFoundOnlyThroughTheIndicesIsFoundByMappingWithIt) {
  // A Tiberian Sun unit reads as Red Alert 2 when its first frame holds index 12; this
  // folder has no Tiberian Sun unit palette, so only that way leads to a palette.
  kqtest::TempDir dir;
  const fs::path folder = PaletteFolder(dir, {"TS/anim.pal", "RA2/unittem.pal"});
  const TTriplePalette unittem = ReadExportPalette(folder / "RA2" / "unittem.pal");
  const TRGBTriple c12 = unittem[12];
  // 64 frames of 30 x 30: a unit by its frame count.
  auto sprite = MakeSprite(30, 30, 64, {{0, 5, 5, RGBToColor16(c12.Red, c12.Green, c12.Blue)}});
  TShpExportOptions options;
  options.Layout = TShpLayout::TiberianSun;
  options.PaletteFolder = folder;
  const TShpExport exported = PrepareShpExport(*sprite, nullptr, dir / "unit.shp", options);
  EXPECT_EQ(exported.Palette.File, folder / "RA2" / "unittem.pal");
  EXPECT_EQ(exported.Palette.Game, TSHPGame::RedAlert2);

  // Without index 12 nothing leads to a palette the reader would choose.
  sprite = MakeSprite(30, 30, 64, {{0, 5, 5, RGBToColor16(250, 250, 0)}});
  try {
    PrepareShpExport(*sprite, nullptr, dir / "unit.shp", options);
    ADD_FAILURE() << "no palette, yet exported";
  } catch (const Error &e) {
    EXPECT_NE(std::string(e.what()).find("no palette for unit.shp (a Tiberian Sun Unit file"),
              std::string::npos)
        << e.what();
  }
}

TEST(ShpExport, ShadowFramesFollowAsIndexOneCentredOnTheCanvas) {
  kqtest::TempDir dir;
  const auto sprite = MakeSprite(10, 8, 2, {{0, 1, 1, 0xF800}, {1, 2, 2, 0x07E0, true}});
  // A shadow companion file 12 x 6 (its canvas is even): pixels at (0, 0) and (11, 5)
  // of frame 1, alpha 127 once opened as a document.
  TKQ_File kqs('S');
  kqs.Width = 12;
  kqs.Height = 6;
  kqs.AddFrames(2);
  Bytes plane(72, 0);
  kqs.StoreFrame(0, plane, plane);
  plane[0] = 1;
  plane[71] = 1;
  kqs.StoreFrame(1, plane, plane);
  kqs.SaveToFile(dir / "shadow.kqs");
  std::unique_ptr<TKQF> shadows = LoadSpriteFile(dir / "shadow.kqs", false);
  ASSERT_EQ(shadows->Width, 12);
  ASSERT_EQ(shadows->GetFrame(1).Layers[1].Alpha[0], 127);

  // 12 wide on a 10-wide canvas: a column falls off each side.
  TShpExportOptions options;
  options.PaletteFile = PaletteFolder(dir, {"TS/anim.pal"}) / "TS/anim.pal";
  EXPECT_THROW(PrepareShpExport(*sprite, shadows.get(), dir / "out.shp", options), Error);

  plane.assign(72, 0);
  plane[1 * 12 + 1] = 1;  // (1, 1): canvas (0, 2)
  plane[5 * 12 + 10] = 1; // (10, 5): canvas (9, 6)
  kqs.StoreFrame(1, plane, plane);
  kqs.SaveToFile(dir / "shadow.kqs");
  shadows = LoadSpriteFile(dir / "shadow.kqs", false);
  const TShpExport exported = PrepareShpExport(*sprite, shadows.get(), dir / "out.shp", options);
  EXPECT_EQ(exported.ShadowFrames, 2);
  TSHP back;
  back.LoadFromMemory(exported.Bytes);
  ASSERT_EQ(back.FrameCount(), 4);
  EXPECT_TRUE(back.Frames[2].Pixels.empty());
  Bytes expected(80, 0);
  expected[2 * 10 + 0] = 1;
  expected[6 * 10 + 9] = 1;
  EXPECT_EQ(back.Frames[3].Pixels, expected);
  // The side-marked pixel took an index of the side range.
  const uint8_t side = back.Frames[1].Pixels[2 * 10 + 2];
  EXPECT_TRUE(side >= 16 && side <= 31) << int(side);

  // Another frame count, and the layout without shadows, are refused.
  const auto three = MakeSprite(10, 8, 3, {});
  EXPECT_THROW(PrepareShpExport(*three, shadows.get(), dir / "out.shp", options), Error);
  options.Layout = TShpLayout::TiberianDawn;
  EXPECT_THROW(PrepareShpExport(*sprite, shadows.get(), dir / "out.shp", options), Error);
}

TEST(ShpExport, BadPalettesAndSizesAreRefused) {
  kqtest::TempDir dir;
  const auto sprite = MakeSprite(4, 4, 1, {{0, 1, 1, 0xFFFF}});
  TShpExportOptions options;
  options.Layout = TShpLayout::TiberianSun;
  options.PaletteFile = dir / "missing.pal";
  EXPECT_THROW(PrepareShpExport(*sprite, nullptr, dir / "out.shp", options), Error);
  // A game palette is 768 bytes exactly: anything shorter or longer is refused by size.
  for (const size_t size : {size_t{700}, size_t{769}, size_t{8} << 20}) {
    kqtest::WriteAll(dir / "odd.pal", Bytes(size, 1));
    options.PaletteFile = dir / "odd.pal";
    try {
      PrepareShpExport(*sprite, nullptr, dir / "out.shp", options);
      ADD_FAILURE() << "a palette of " << size << " bytes was used";
    } catch (const Error &e) {
      EXPECT_NE(std::string(e.what()).find("exactly 768 bytes, this file " + std::to_string(size)),
                std::string::npos)
          << e.what();
    }
  }
  kqtest::WriteAll(dir / "grey.pal", Bytes(768, 20));
  options.PaletteFile = dir / "grey.pal";
  const auto empty = MakeSprite(0, 4, 1, {});
  EXPECT_THROW(PrepareShpExport(*empty, nullptr, dir / "out.shp", options), Error);
  const auto noFrames = MakeSprite(4, 4, 0, {});
  EXPECT_THROW(PrepareShpExport(*noFrames, nullptr, dir / "out.shp", options), Error);

  // The layout follows a palette's game folder; a palette elsewhere tells nothing.
  EXPECT_EQ(ShpLayoutOfPalette("pal/ra1/temperat.pal"), TShpLayout::TiberianDawn);
  EXPECT_EQ(ShpLayoutOfPalette("pal/TD/desert.pal"), TShpLayout::TiberianDawn);
  EXPECT_EQ(ShpLayoutOfPalette("pal/RA2/unittem.pal"), TShpLayout::TiberianSun);
  EXPECT_EQ(ShpLayoutOfPalette("elsewhere/my.pal"), std::nullopt);

  const TShpExport exported = PrepareShpExport(*sprite, nullptr, dir / "out.shp", options);
  kqtest::WriteAll(dir / "old.shp", Bytes{1, 2, 3});
  WriteShpExport(exported, dir / "old.shp");
  EXPECT_EQ(kqtest::ReadAll(dir / "old.shp"), exported.Bytes);
}

TEST(ShpExport, TheCompositeOfAllVisibleLayersIsExportedAndTheSpriteIsLeftAsItWas) {
  kqtest::TempDir dir;
  kqtest::WriteAll(dir / "ramp.pal", [] {
    Bytes pal(768);
    for (size_t i = 0; i < 256; ++i)
      pal[3 * i] = pal[3 * i + 1] = pal[3 * i + 2] = static_cast<uint8_t>(i / 4);
    return pal;
  }());
  auto sprite = MakeSprite(3, 1, 1, {{0, 0, 0, RGBToColor16(40, 40, 40)}});
  TKQFFrame &frame = sprite->GetFrame(0);
  sprite->AddLayers(frame, 2);
  sprite->EnsureLayerPlanes(frame.Layers[2]);
  sprite->EnsureLayerPlanes(frame.Layers[3]);
  frame.Layers[2].Visible = true;
  frame.Layers[2].Pixels[1] = RGBToColor16(80, 80, 80);
  frame.Layers[2].Alpha[1] = 60; // any alpha paints over, fully opaque
  frame.Layers[3].Visible = false;
  frame.Layers[3].Pixels[2] = RGBToColor16(120, 120, 120);
  frame.Layers[3].Alpha[2] = 255;
  frame.Dirty = true;
  TShpExportOptions options;
  options.Layout = TShpLayout::TiberianDawn;
  options.PaletteFile = dir / "ramp.pal";
  const TShpExport exported = PrepareShpExport(*sprite, nullptr, dir / "out.shp", options);
  TSHP back;
  back.LoadFromMemory(exported.Bytes);
  ASSERT_EQ(back.FrameCount(), 1);
  EXPECT_EQ(back.Frames[0].Pixels, (Bytes{40, 80, 0}));
  EXPECT_TRUE(frame.Dirty);
  EXPECT_TRUE(frame.Layers[0].Pixels.empty());
}

} // namespace
} // namespace kq
