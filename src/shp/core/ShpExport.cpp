#include "shp/core/ShpExport.h"

#include "base/Error.h"
#include "base/FileIO.h"
#include "base/PathText.h"
#include "base/SystemMemory.h"
#include "document/KQF.h"
#include "shp/core/SHP.h"
#include "shp/core/ShpColourMap.h"
#include "shp/core/ShpFrameImage.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <system_error>

namespace kq {

namespace fs = std::filesystem;

namespace {

constexpr size_t kPalBytes = 768;
// Rounds of mapping and asking the reader's rules which palette that gives, from one
// first palette; a choice that has not settled by then is given up.
constexpr int kPaletteRounds = 4;

bool IsIsoBuilding(TSHPPaletteKind kind) {
  return kind == TSHPPaletteKind::BuildingIsoSnow || kind == TSHPPaletteKind::BuildingIsoTemperate ||
         kind == TSHPPaletteKind::BuildingIsoUrban;
}

size_t PlaneSize(const TShpIndexFrames &frames) {
  return static_cast<size_t>(frames.Width) * static_cast<size_t>(frames.Height);
}

void MapSprite(const TKQF &sprite, const TShpExportPalette &palette, TShpIndexFrames &out) {
  const TShpColourMap map(palette.Colours);
  std::optional<TShpColourMap> iso;
  if (!palette.IsoFile.empty())
    iso.emplace(palette.IsoColours);
  const size_t n = PlaneSize(out);
  std::vector<uint16_t> colours;
  std::vector<uint8_t> alpha;
  for (int f = 0; f < sprite.FrameCount(); ++f) {
    const TKQFFrame &frame = sprite.GetFrame(f);
    const TCompositeView view = FrameComposite(sprite, frame, colours, alpha);
    const uint8_t *side = frame.SideCols.size() == n ? frame.SideCols.data() : nullptr;
    // The reader shows the fourth frame of an isometric building in its own palette.
    const TShpColourMap &frameMap = f == 3 && iso ? *iso : map;
    frameMap.MapPixels(view.Colours, view.Alpha, side, n, out.Frames[static_cast<size_t>(f)].data());
  }
}

// The shadow sprite's frames as index 1 wherever their alpha is not zero, each centred
// on the sprite's canvas, into the frames from first on.
void MapShadows(const TKQF &shadows, TShpIndexFrames &out, size_t first) {
  const int w = shadows.Width;
  const int h = shadows.Height;
  const int left = (out.Width - w) / 2;
  const int top = (out.Height - h) / 2;
  std::vector<uint16_t> colours;
  std::vector<uint8_t> alpha;
  for (int f = 0; f < shadows.FrameCount(); ++f) {
    const TCompositeView view = FrameComposite(shadows, shadows.GetFrame(f), colours, alpha);
    uint8_t *plane = out.Frames[first + static_cast<size_t>(f)].data();
    for (int y = 0; y < h; ++y) {
      const uint8_t *row = view.Alpha + static_cast<size_t>(y) * static_cast<size_t>(w);
      for (int x = 0; x < w; ++x) {
        if (row[x] == 0)
          continue;
        const int cx = x + left;
        const int cy = y + top;
        if (cx < 0 || cy < 0 || cx >= out.Width || cy >= out.Height)
          throw Error(shadows.FileName, "frame " + std::to_string(f + 1) + " has shadow pixels outside the " +
                                            std::to_string(out.Width) + " x " + std::to_string(out.Height) +
                                            " canvas of the sprite");
        plane[static_cast<size_t>(cy) * static_cast<size_t>(out.Width) + static_cast<size_t>(cx)] = 1;
      }
    }
  }
}

// Lends the index planes to a reader object for as long as it lives.
class TLentPlanes {
public:
  TLentPlanes(TShpIndexFrames &frames, TSHP &shp) : frames_(frames), shp_(shp) {
    shp.SetFrameCount(static_cast<int>(frames.Frames.size()));
    for (size_t f = 0; f < frames.Frames.size(); ++f) {
      TSHPFrame &frame = shp.Frames[f];
      frame.FrameWidth = static_cast<uint16_t>(frames.Width);
      frame.FrameHeight = static_cast<uint16_t>(frames.Height);
      frame.Pixels = std::move(frames.Frames[f]);
    }
  }
  ~TLentPlanes() {
    for (size_t f = 0; f < frames_.Frames.size(); ++f)
      frames_.Frames[f] = std::move(shp_.Frames[f].Pixels);
  }
  TLentPlanes(const TLentPlanes &) = delete;
  TLentPlanes &operator=(const TLentPlanes &) = delete;

private:
  TShpIndexFrames &frames_;
  TSHP &shp_;
};

// The palette files one export looks at: each is looked for and read at most once,
// however many rounds the choice takes.
class TPaletteFiles {
public:
  explicit TPaletteFiles(fs::path folder) : folder_(std::move(folder)) {}
  const fs::path &Folder() const { return folder_; }

  bool Exists(const fs::path &file) {
    const auto [it, added] = exists_.try_emplace(file, false);
    if (added)
      it->second = FileExists(file);
    return it->second;
  }
  // ReadExportPalette, once per file; a file that cannot be used throws each time.
  const TTriplePalette &Read(const fs::path &file) {
    auto it = read_.find(file);
    if (it == read_.end()) {
      TRead entry;
      try {
        entry.Colours = ReadExportPalette(file);
      } catch (const Error &e) {
        entry.Problem = e.what();
      }
      it = read_.emplace(file, std::move(entry)).first;
    }
    if (!it->second.Problem.empty())
      throw Error(it->second.Problem);
    return it->second.Colours;
  }
  // The palettes in the folders of the games a file of the layout may be read as.
  const std::vector<fs::path> &GameFolderPalettes(TShpLayout layout) {
    std::optional<std::vector<fs::path>> &found = gameFolders_[layout == TShpLayout::TiberianDawn ? 0 : 1];
    if (found)
      return *found;
    found.emplace();
    const std::vector<TSHPGame> games =
        layout == TShpLayout::TiberianDawn
            ? std::vector<TSHPGame>{TSHPGame::TiberianDawn}
            : std::vector<TSHPGame>{TSHPGame::TiberianSun, TSHPGame::RedAlert2};
    for (TSHPGame game : games) {
      std::vector<fs::path> files;
      std::error_code ec;
      for (fs::directory_iterator it(GamePalettePath(folder_, game, "").parent_path(), ec), end;
           !ec && it != end; it.increment(ec))
        if (LowerExtension(it->path()) == ".pal" && Exists(it->path()))
          files.push_back(it->path());
      std::sort(files.begin(), files.end());
      found->insert(found->end(), files.begin(), files.end());
    }
    return *found;
  }

private:
  struct TRead {
    TTriplePalette Colours{};
    std::string Problem;
  };
  fs::path folder_;
  std::map<fs::path, bool> exists_;
  std::map<fs::path, TRead> read_;
  std::optional<std::vector<fs::path>> gameFolders_[2];
};

// The palette the reader chooses for an SHP file it took for shp's game, kind and
// theater, and, for the fourth frame of an isometric building, the isometric palette.
// Throws kq::Error when there is none, naming the file.
TShpExportPalette ReaderPalette(const TSHP &shp, const std::string &name, TPaletteFiles &files) {
  const std::string described = "a " + std::string(SHPGameNames[static_cast<size_t>(shp.Game)]) + " " +
                                std::string(SHPPaletteKindNames[static_cast<size_t>(shp.PaletteKind)]) +
                                " file, theater " +
                                std::string(SHPTheaterNames[static_cast<size_t>(shp.Theater)]);
  TShpExportPalette palette;
  palette.Game = shp.Game;
  palette.Kind = shp.PaletteKind;
  palette.Theater = shp.Theater;
  palette.File = ChooseGamePaletteFile(files.Folder(), shp.Game, shp.PaletteKind, shp.Theater,
                                       [&files](const fs::path &file) { return files.Exists(file); });
  if (palette.File.empty())
    throw Error(GamePalettePath(files.Folder(), shp.Game, "").parent_path().string() + ": no palette for " +
                name + " (" + described + "), not even unittem.pal");
  palette.Colours = files.Read(palette.File);
  if (IsIsoBuilding(shp.PaletteKind) && shp.FrameCount() > 3) {
    palette.IsoFile = shp.IsoPaletteFileName();
    if (!files.Exists(palette.IsoFile))
      throw Error(palette.IsoFile,
                  "missing, and the reader shows frame 4 of " + name + " (" + described + ") with it");
    palette.IsoColours = files.Read(palette.IsoFile);
  }
  return palette;
}

// What the reader's rules choose for a file: a palette, or why there is none to use.
struct TReaderChoice {
  TShpExportPalette Palette;
  std::string Problem;
};

// The palette the reader will choose for a file of these frames under outFile's name
// (whose theater is given), by asking its own rules: the layout's game, the guesses
// from size, frame count and indices, and the palette tables.
TReaderChoice ReaderChoice(TShpLayout layout, TShpIndexFrames &frames, const fs::path &outFile,
                           TSHPTheater theater, TPaletteFiles &files) {
  TSHP probe;
  probe.PaletteFolder = files.Folder();
  probe.Width = frames.Width;
  probe.Height = frames.Height;
  probe.SHPType = static_cast<uint8_t>(layout);
  probe.Game = layout == TShpLayout::TiberianDawn ? TSHPGame::TiberianDawn : TSHPGame::TiberianSun;
  probe.PaletteKind = TSHPPaletteKind::Unit;
  probe.Theater = theater;
  {
    const TLentPlanes lent(frames, probe);
    probe.GuessPaletteKind(probe.FrameCount());
    if (layout == TShpLayout::TiberianSun)
      probe.RefineTSGame();
  }
  TReaderChoice choice;
  try {
    choice.Palette = ReaderPalette(probe, outFile.filename().string(), files);
    choice.Palette.Automatic = true;
  } catch (const Error &e) {
    choice.Problem = e.what();
  }
  return choice;
}

// The palette the reader will read the exported file with, and the frames mapped with
// it. The reader's choice may hang on the indices, which hang on the palette: from a
// first palette, map, ask the rules again, until the answer stays the same. The first
// palette is the one chosen for frames without any index; when the folder has none
// for that, or it leads nowhere, each palette of the layout's game folders in turn.
TShpExportPalette ChooseAndMap(const TKQF &sprite, TShpLayout layout, TShpIndexFrames &frames,
                               const fs::path &outFile, TPaletteFiles &files) {
  const TSHPTheater theater = TheaterFromExtension(outFile);
  const TReaderChoice blank = ReaderChoice(layout, frames, outFile, theater, files);
  std::string problem = blank.Problem;
  // Rounds from one first palette: the palette they settle on, if any.
  const auto settle = [&](TShpExportPalette palette) -> std::optional<TShpExportPalette> {
    for (int round = 0; round < kPaletteRounds; ++round) {
      MapSprite(sprite, palette, frames);
      TReaderChoice next = ReaderChoice(layout, frames, outFile, theater, files);
      if (!next.Problem.empty()) {
        if (problem.empty())
          problem = next.Problem;
        return std::nullopt;
      }
      if (next.Palette.File == palette.File && next.Palette.IsoFile == palette.IsoFile)
        return next.Palette;
      palette = std::move(next.Palette);
    }
    return std::nullopt;
  };
  if (blank.Problem.empty())
    if (auto settled = settle(blank.Palette))
      return *settled;
  for (const fs::path &file : files.GameFolderPalettes(layout)) {
    if (blank.Problem.empty() && file == blank.Palette.File)
      continue;
    TShpExportPalette start;
    start.File = file;
    try {
      start.Colours = files.Read(file);
    } catch (const Error &) {
      continue; // a palette that cannot be read is no place to start from
    }
    if (auto settled = settle(std::move(start)))
      return *settled;
  }
  if (problem.empty())
    problem = outFile.string() + ": no palette of " + files.Folder().string() +
              " maps the sprite so that the reader chooses that palette again";
  throw Error(problem + "; choose a palette file");
}

// The layout of an SHP file and the palette the reader chooses for it, as defaults;
// false for a file it cannot read or in which it finds no layout.
bool ReadDefaults(const fs::path &shpFile, TPaletteFiles &files, TShpExportDefaults &out) {
  TSHP shp;
  shp.PaletteFolder = files.Folder();
  try {
    shp.LoadFromFile(shpFile);
  } catch (const Error &) {
    return false;
  }
  if (shp.SHPType == 0)
    return false;
  out.ShpFile = shpFile;
  out.Layout = static_cast<TShpLayout>(shp.SHPType);
  try {
    out.Palette = ReaderPalette(shp, PathToUtf8(shpFile.filename()), files);
    out.Palette.ChosenFor = shpFile;
  } catch (const Error &) {
    out.Palette = {}; // the layout alone: the palette is then chosen for the output
  }
  return true;
}

} // namespace

TShpExportDefaults FindShpExportDefaults(const fs::path &spriteFile, const fs::path &outFile,
                                         const fs::path &paletteFolder) {
  TPaletteFiles files(paletteFolder.empty() ? DefaultPaletteFolder() : paletteFolder);
  TShpExportDefaults defaults;
  if (FileExists(outFile) && ReadDefaults(outFile, files, defaults)) {
    defaults.Source = TShpExportDefaults::TSource::ReplacedFile;
    defaults.Why = PathToUtf8(outFile.filename()) + " is the file being replaced";
    return defaults;
  }
  if (spriteFile.empty() || spriteFile == UntitledFileName)
    return {};
  // The SHP import writes name.kqf and name.import beside name.shp (or name.tem, ...).
  const fs::path stem = spriteFile.parent_path() / spriteFile.stem();
  fs::path list = stem;
  list += ".import";
  for (const TPalExt &entry : ExtensionTheaterTable) {
    std::string upper(entry.Extension);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    for (const std::string &extension : {std::string(entry.Extension), upper}) {
      fs::path candidate = stem;
      candidate += extension;
      if (candidate == outFile || !FileExists(candidate) || !ReadDefaults(candidate, files, defaults))
        continue;
      defaults.Source = TShpExportDefaults::TSource::FileBesideSprite;
      const std::string name = PathToUtf8(candidate.filename());
      defaults.Why = FileExists(list) ? "the sprite was imported from " + name + " (" +
                                            PathToUtf8(list.filename()) + " lies beside it)"
                                      : name + " lies beside the sprite under its name";
      return defaults;
    }
  }
  return {};
}

bool IsShpFileName(const fs::path &fileName) {
  const std::string extension = LowerExtension(fileName);
  return std::any_of(ExtensionTheaterTable.begin(), ExtensionTheaterTable.end(),
                     [&](const TPalExt &entry) { return extension == entry.Extension; });
}

std::optional<TShpLayout> ShpLayoutOfPalette(const fs::path &paletteFile) {
  std::string folder = paletteFile.parent_path().filename().string();
  std::transform(folder.begin(), folder.end(), folder.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  const auto is = [&folder](TSHPGame game) { return folder == GameFolderNames[static_cast<size_t>(game)]; };
  if (is(TSHPGame::TiberianDawn) || is(TSHPGame::RedAlert))
    return TShpLayout::TiberianDawn;
  if (is(TSHPGame::TiberianSun) || is(TSHPGame::RedAlert2))
    return TShpLayout::TiberianSun;
  return std::nullopt;
}

std::optional<TShpLayout> ShpExportLayout(const TShpExportOptions &options, bool withShadows,
                                          bool *fromDefaults) {
  if (fromDefaults != nullptr)
    *fromDefaults = false;
  if (options.Layout)
    return options.Layout;
  if (withShadows)
    return TShpLayout::TiberianSun;
  if (!options.PaletteFile.empty())
    if (const auto layout = ShpLayoutOfPalette(options.PaletteFile))
      return layout;
  if (options.Defaults.Source == TShpExportDefaults::TSource::None)
    return std::nullopt;
  if (fromDefaults != nullptr)
    *fromDefaults = true;
  return options.Defaults.Layout;
}

TTriplePalette ReadExportPalette(const fs::path &fileName) {
  if (!FileExists(fileName))
    throw Error(fileName, "no such palette file");
  FileReader reader(fileName);
  // Any other size is some other file: mapping a sprite to it would write nonsense.
  if (reader.size() != kPalBytes)
    throw Error(fileName, "is no game palette: a palette holds exactly " + std::to_string(kPalBytes) +
                              " bytes, this file " + std::to_string(reader.size()));
  TTriplePalette palette{};
  ReadGamePalette(reader, palette);
  return palette;
}

TCompositeView FrameComposite(const TKQF &sprite, const TKQFFrame &frame, std::vector<uint16_t> &colours,
                              std::vector<uint8_t> &alpha) {
  const size_t n = sprite.PlaneSize();
  const auto complete = [n](const TKQFLayer &layer) {
    return layer.Pixels.size() == n && layer.Alpha.size() == n;
  };
  if (frame.Layers.size() == 2 && complete(frame.Layers[1]))
    return {frame.Layers[1].Pixels.data(), frame.Layers[1].Alpha.data()};
  // Layer 1 (absent planes read as zeros), then every visible layer painted over it.
  colours.assign(n, 0);
  alpha.assign(n, 0);
  if (frame.Layers.size() > 1) {
    const TKQFLayer &bottom = frame.Layers[1];
    if (bottom.Pixels.size() == n)
      std::copy(bottom.Pixels.begin(), bottom.Pixels.end(), colours.begin());
    if (bottom.Alpha.size() == n)
      std::copy(bottom.Alpha.begin(), bottom.Alpha.end(), alpha.begin());
  }
  for (size_t j = 2; j < frame.Layers.size(); ++j) {
    const TKQFLayer &layer = frame.Layers[j];
    if (!layer.Visible || !complete(layer))
      continue;
    for (size_t i = 0; i < n; ++i) {
      if (layer.Alpha[i] != 0) {
        colours[i] = layer.Pixels[i];
        alpha[i] = 255;
      }
    }
  }
  return {colours.data(), alpha.data()};
}

TShpExport PrepareShpExport(const TKQF &sprite, const TKQF *shadows, const fs::path &outFile,
                            const TShpExportOptions &options, const TShpWriteProgress &progress) {
  TShpExport result;
  const std::optional<TShpLayout> layout = ShpExportLayout(options, shadows != nullptr);
  if (!layout)
    throw Error(outFile, "no layout is chosen for it, and neither a palette nor an SHP file it replaces or "
                         "the sprite came from tells it");
  result.Layout = *layout;
  result.Width = sprite.Width;
  result.Height = sprite.Height;
  result.Frames = sprite.FrameCount();
  if (shadows != nullptr) {
    if (result.Layout != TShpLayout::TiberianSun)
      throw Error(shadows->FileName,
                  "shadow frames are written in the Tiberian Sun / Red Alert 2 layout only");
    if (shadows->FrameCount() != sprite.FrameCount())
      throw Error(shadows->FileName, "a shadow sprite needs one frame for each frame of the sprite: it has " +
                                         std::to_string(shadows->FrameCount()) + ", " + sprite.FileName +
                                         " has " + std::to_string(sprite.FrameCount()));
    result.ShadowFrames = shadows->FrameCount();
  }
  try {
    CheckShpFits(sprite.Width, sprite.Height, int64_t{result.Frames} + result.ShadowFrames, result.Layout);
  } catch (const Error &e) {
    throw Error(sprite.FileName, e.what());
  }

  // One byte per pixel and frame for the indices, before the file itself.
  const uint64_t indexBytes = static_cast<uint64_t>(result.Frames + result.ShadowFrames) * sprite.PlaneSize();
  const uint64_t memory = PhysicalMemoryBytes();
  if (memory != 0 && indexBytes > memory)
    throw Error(sprite.FileName, "its palette indices alone need " + std::to_string(indexBytes >> 20) +
                                     " MiB, more than this machine has (" + std::to_string(memory >> 20) +
                                     " MiB)");
  TShpIndexFrames frames;
  frames.Width = sprite.Width;
  frames.Height = sprite.Height;
  frames.Frames.assign(static_cast<size_t>(result.Frames + result.ShadowFrames),
                       std::vector<uint8_t>(sprite.PlaneSize(), 0));
  if (shadows != nullptr)
    MapShadows(*shadows, frames, static_cast<size_t>(result.Frames));

  const TShpExportDefaults &defaults = options.Defaults;
  if (!options.PaletteFile.empty()) {
    result.Palette.File = options.PaletteFile;
    result.Palette.Colours = ReadExportPalette(options.PaletteFile);
    MapSprite(sprite, result.Palette, frames);
  } else if (defaults.Source != TShpExportDefaults::TSource::None && !defaults.Palette.File.empty() &&
             defaults.Layout == result.Layout) {
    // The palette the reader chose for the file replaced, or the one the sprite came from.
    result.Palette = defaults.Palette;
    MapSprite(sprite, result.Palette, frames);
  } else {
    TPaletteFiles files(options.PaletteFolder.empty() ? DefaultPaletteFolder() : options.PaletteFolder);
    result.Palette = ChooseAndMap(sprite, result.Layout, frames, outFile, files);
  }
  result.Bytes = WriteShp(frames, result.Layout, options.KeyFramesOnly, progress);
  return result;
}

void WriteShpExport(const TShpExport &prepared, const fs::path &outFile) {
  WriteFileAtomic(outFile, prepared.Bytes.data(), prepared.Bytes.size());
}

Image SpriteFramePicture(const TKQF &sprite, int index) {
  std::vector<uint16_t> colours;
  std::vector<uint8_t> alpha;
  const TCompositeView view = FrameComposite(sprite, sprite.GetFrame(index), colours, alpha);
  Image image(sprite.Width, sprite.Height);
  uint32_t *out = image.data();
  for (size_t i = 0; i < image.pixelCount(); ++i) {
    const uint16_t c = view.Colours[i];
    out[i] = MakeARGB(view.Alpha[i], Red16(c), Green16(c), Blue16(c));
  }
  return image;
}

Image ExportedFramePicture(const TShpExport &prepared, int index) {
  TSHP shp;
  shp.LoadFromMemory(prepared.Bytes, "export.shp");
  shp.Palette = prepared.Palette.Colours;
  if (!prepared.Palette.IsoFile.empty())
    shp.IsoPalette = std::make_unique<TTriplePalette>(prepared.Palette.IsoColours);
  shp.MarkAllFramesDirty();
  return ShpFrameImage(shp, index);
}

} // namespace kq
