// Choosing the game, the kind of graphic and the palette of a loaded SHP file.
#include "shp/core/GamePalettes.h"

#include "base/AppPaths.h"
#include "base/FileIO.h"
#include "shp/core/SHP.h"

#include <algorithm>

namespace kq {

namespace {

// Room for 256 entries of three bytes each; a longer file is read only this far.
constexpr size_t kPalBytes = 768;

// Clamps an out-of-range game value to the last game, so indexing the per-game tables stays in
// bounds.
size_t GameIndex(TSHPGame game) {
  return std::min<size_t>(static_cast<size_t>(game), SHPGameCount - 1);
}

} // namespace

TSHPTheater TheaterFromExtension(const std::filesystem::path &fileName) {
  // extension() keeps the dot and the case, so "unit.SNO" gives ".SNO", which matches no entry and
  // yields Default.
  const std::string extension = fileName.extension().string();
  for (const TPalExt &entry : ExtensionTheaterTable)
    if (extension == entry.Extension)
      return entry.Theater;
  return TSHPTheater::Default;
}

std::filesystem::path DefaultPaletteFolder() {
  return FindDataFolder("palette");
}

std::filesystem::path GamePalettePath(const std::filesystem::path &folder, TSHPGame game,
                                      std::string_view name) {
  // Built as a string so that '/' is always the separator: "pal\" becomes "pal/", "pal" gains a
  // '/', and an empty folder gives a relative "TS/name.pal" for TiberianSun.
  std::string path = folder.string();
  if (!path.empty()) {
    if (path.back() == '\\')
      path.back() = '/';
    else if (path.back() != '/')
      path += '/';
  }
  path += GameFolderNames[GameIndex(game)];
  path += '/';
  path += name;
  path += ".pal";
  return std::filesystem::path(path);
}

void ReadGamePalette(const std::filesystem::path &fileName, TTriplePalette &palette) {
  FileReader reader(fileName);
  ReadGamePalette(reader, palette);
}

void ReadGamePalette(FileReader &reader, TTriplePalette &palette) {
  uint8_t bytes[kPalBytes] = {};
  // Reading no more than remains lets a short file load without failing; n / 3 drops a trailing
  // partial entry.
  const size_t n = static_cast<size_t>(std::min<uint64_t>(reader.remaining(), kPalBytes));
  reader.read(bytes, n, "palette");
  for (size_t i = 0; i < n / 3; ++i) {
    const auto widen = [](uint8_t v) { return static_cast<uint8_t>(v * 4); };
    // The file's order is reversed into the triple, so an entry of 63, 0, 10 becomes {40, 0, 252}.
    palette[i] = {widen(bytes[3 * i + 2]), widen(bytes[3 * i + 1]), widen(bytes[3 * i])};
  }
}

void TSHP::LoadPalette(const std::filesystem::path &fileName) {
  ReadGamePalette(fileName, Palette);
  PaletteFileName = fileName;
  MarkAllFramesDirty();
}

std::filesystem::path TSHP::IsoPaletteFileName() const {
  // Every kind except the two named iso building kinds, including non-building kinds, takes
  // "isourb".
  const char *name = PaletteKind == TSHPPaletteKind::BuildingIsoSnow        ? "isosno"
                     : PaletteKind == TSHPPaletteKind::BuildingIsoTemperate ? "isotem"
                                                                            : "isourb";
  return GamePalettePath(PaletteFolder.empty() ? DefaultPaletteFolder() : PaletteFolder, Game, name);
}

std::filesystem::path
ChooseGamePaletteFile(const std::filesystem::path &folder, TSHPGame game, TSHPPaletteKind kind,
                      TSHPTheater theater, const std::function<bool(const std::filesystem::path &)> &exists) {
  const size_t g = GameIndex(game);
  // The theater entry wins over the kind: RedAlert2 with Snow gives "isosno" for any kind, while
  // TiberianDawn Animation in Default finds both entries empty and takes the Unit entry
  // "temperat".
  std::string_view name = TheaterPaletteTable[g][static_cast<size_t>(theater)];
  if (name.empty())
    name = KindPaletteTable[g][static_cast<size_t>(kind)];
  if (name.empty())
    name = KindPaletteTable[g][static_cast<size_t>(TSHPPaletteKind::Unit)];
  std::filesystem::path chosen = GamePalettePath(folder, game, name);
  if (exists(chosen))
    return chosen;
  // Tried even when the chosen name was already "unittem", which then checks the same file twice.
  std::filesystem::path fallback = GamePalettePath(folder, game, "unittem");
  if (exists(fallback))
    return fallback;
  return {};
}

void TSHP::ChoosePalette(const std::filesystem::path &folder) {
  const std::filesystem::path chosen = ChooseGamePaletteFile(folder, Game, PaletteKind, Theater, FileExists);
  // When neither file exists, the palette and PaletteFileName keep their previous values.
  if (!chosen.empty())
    LoadPalette(chosen);
}

// The first rule that matches returns; the last two do not. For example, 64 frames become
// Animation and then Unit. 100 frames, which are even but not a multiple of 8, match nothing and
// leave PaletteKind as it was.
void TSHP::GuessPaletteKind(int count) {
  using G = TSHPGame;
  using K = TSHPPaletteKind;
  const bool tsOrRa2 = Game == G::TiberianSun || Game == G::RedAlert2;
  if ((count == 1 || count == 2) && Height == 48) {
    if (Width == 60 && tsOrRa2) {
      PaletteKind = K::Cameo;
      Game = G::RedAlert2;
      return;
    }
    if (Width == 64 && Game != G::RedAlert) {
      PaletteKind = K::Cameo;
      return;
    }
  }
  if (Width % 24 == 0 && Height % 24 == 0) {
    if (Game == G::TiberianSun) {
      // A TiberianSun canvas that is a multiple of 24 needs 2 to 6 frames or an even count;
      // TiberianDawn and RedAlert need none.
      if ((count >= 2 && count <= 6) || count % 2 == 0) {
        PaletteKind = K::Building;
        return;
      }
    } else if (Game == G::TiberianDawn || Game == G::RedAlert) {
      PaletteKind = K::Building;
      return;
    }
  }
  if (tsOrRa2 && (count == 6 || count == 8)) {
    Game = G::RedAlert2;
    PaletteKind = K::Building;
    return;
  }
  if ((count >= 4 && count <= 99) || count % 2 != 0)
    PaletteKind = K::Animation;
  if (count % 8 == 0 && count > 60)
    PaletteKind = K::Unit;
}

void TSHP::RefineTSGame() {
  using G = TSHPGame;
  using K = TSHPPaletteKind;
  if (PaletteKind == K::Unit && Game == G::TiberianSun && FrameContainsIndex(0, 12))
    Game = G::RedAlert2;
  // A kind turned into Building here can become BuildingIsoSnow on the next line only for
  // RedAlert2 with exactly 8 frames.
  if (PaletteKind == K::Animation && FrameContainsIndex(FrameCount() / 2, 1))
    PaletteKind = K::Building;
  if (Game == G::RedAlert2 && PaletteKind == K::Building && FrameCount() == 8)
    PaletteKind = K::BuildingIsoSnow;
}

bool TSHP::FrameContainsIndex(int index, uint8_t value) const {
  // An index out of range, or a pixel buffer that is not Width by Height, yields false instead of
  // reading out of bounds.
  if (index < 0 || index >= FrameCount())
    return false;
  const TSHPFrame &frame = Frames[static_cast<size_t>(index)];
  const size_t cw = static_cast<size_t>(Width);
  if (frame.Pixels.size() != cw * static_cast<size_t>(Height))
    return false;
  for (size_t r = 0; r < frame.FrameHeight; ++r) {
    // Only the frame's rectangle inside the canvas-sized buffer is searched; its row r starts at
    // (Y + r) * Width + X.
    const uint8_t *row = frame.Pixels.data() + (frame.Y + r) * cw + frame.X;
    if (std::find(row, row + frame.FrameWidth, value) != row + frame.FrameWidth)
      return true;
  }
  return false;
}

} // namespace kq
