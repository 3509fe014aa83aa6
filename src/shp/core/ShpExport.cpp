#include "shp/core/ShpExport.h"

#include "base/Error.h"
#include "base/FileIO.h"
#include "base/SystemMemory.h"
#include "document/KQF.h"
#include "shp/core/SHP.h"
#include "shp/core/ShpColourMap.h"
#include "shp/core/ShpFrameImage.h"

#include <algorithm>
#include <cctype>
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

// What the reader's rules choose for a file: a palette, or why there is none to use.
struct TReaderChoice {
  TShpExportPalette Palette;
  std::string Problem;
};

// The palette the reader will choose for a file of these frames under outFile's name,
// by asking its own rules: the layout's game, the guesses from size, frame count and
// indices, the theater of the extension, and the palette tables.
TReaderChoice ReaderChoice(TShpLayout layout, TShpIndexFrames &frames, const fs::path &outFile,
                           const fs::path &folder) {
  TSHP probe;
  probe.PaletteFolder = folder;
  probe.Width = frames.Width;
  probe.Height = frames.Height;
  probe.SHPType = static_cast<uint8_t>(layout);
  probe.Game = layout == TShpLayout::TiberianDawn ? TSHPGame::TiberianDawn : TSHPGame::TiberianSun;
  probe.PaletteKind = TSHPPaletteKind::Unit;
  probe.Theater = TheaterFromExtension(outFile);
  {
    const TLentPlanes lent(frames, probe);
    probe.GuessPaletteKind(probe.FrameCount());
    if (layout == TShpLayout::TiberianSun)
      probe.RefineTSGame();
  }
  probe.ChoosePalette(folder);
  TReaderChoice choice;
  TShpExportPalette &palette = choice.Palette;
  palette.Automatic = true;
  palette.Game = probe.Game;
  palette.Kind = probe.PaletteKind;
  palette.Theater = probe.Theater;
  const std::string described = "a " + std::string(SHPGameNames[static_cast<size_t>(probe.Game)]) + " " +
                                std::string(SHPPaletteKindNames[static_cast<size_t>(probe.PaletteKind)]) +
                                " file, theater " +
                                std::string(SHPTheaterNames[static_cast<size_t>(probe.Theater)]);
  if (probe.PaletteFileName.empty()) {
    choice.Problem = GamePalettePath(folder, probe.Game, "").parent_path().string() + ": no palette for " +
                     outFile.filename().string() + " (" + described + "), not even unittem.pal";
    return choice;
  }
  try {
    palette.File = probe.PaletteFileName;
    palette.Colours = ReadExportPalette(palette.File);
    if (IsIsoBuilding(probe.PaletteKind) && probe.FrameCount() > 3) {
      palette.IsoFile = probe.IsoPaletteFileName();
      if (!FileExists(palette.IsoFile))
        throw Error(palette.IsoFile, "missing, and the reader shows frame 4 of " +
                                         outFile.filename().string() + " (" + described + ") with it");
      palette.IsoColours = ReadExportPalette(palette.IsoFile);
    }
  } catch (const Error &e) {
    choice.Problem = e.what();
  }
  return choice;
}

// The palettes in the folders of the games a file of the layout may be read as.
std::vector<fs::path> GameFolderPalettes(const fs::path &folder, TShpLayout layout) {
  std::vector<fs::path> found;
  const std::vector<TSHPGame> games = layout == TShpLayout::TiberianDawn
                                          ? std::vector<TSHPGame>{TSHPGame::TiberianDawn}
                                          : std::vector<TSHPGame>{TSHPGame::TiberianSun, TSHPGame::RedAlert2};
  for (TSHPGame game : games) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (fs::directory_iterator it(GamePalettePath(folder, game, "").parent_path(), ec), end;
         !ec && it != end; it.increment(ec))
      if (LowerExtension(it->path()) == ".pal" && FileExists(it->path()))
        files.push_back(it->path());
    std::sort(files.begin(), files.end());
    found.insert(found.end(), files.begin(), files.end());
  }
  return found;
}

// The palette the reader will read the exported file with, and the frames mapped with
// it. The reader's choice may hang on the indices, which hang on the palette: from a
// first palette, map, ask the rules again, until the answer stays the same. The first
// palette is the one chosen for frames without any index; when the folder has none
// for that, or it leads nowhere, each palette of the layout's game folders in turn.
TShpExportPalette ChooseAndMap(const TKQF &sprite, TShpLayout layout, TShpIndexFrames &frames,
                               const fs::path &outFile, const fs::path &folder) {
  const TReaderChoice blank = ReaderChoice(layout, frames, outFile, folder);
  std::vector<TShpExportPalette> starts;
  if (blank.Problem.empty())
    starts.push_back(blank.Palette);
  for (const fs::path &file : GameFolderPalettes(folder, layout)) {
    if (blank.Problem.empty() && file == blank.Palette.File)
      continue;
    try {
      TShpExportPalette start;
      start.File = file;
      start.Colours = ReadExportPalette(file);
      starts.push_back(std::move(start));
    } catch (const Error &) {
      // A palette that cannot be read is no place to start from.
    }
  }
  std::string problem = blank.Problem;
  for (TShpExportPalette palette : starts) {
    for (int round = 0; round < kPaletteRounds; ++round) {
      MapSprite(sprite, palette, frames);
      TReaderChoice next = ReaderChoice(layout, frames, outFile, folder);
      if (!next.Problem.empty()) {
        if (problem.empty())
          problem = next.Problem;
        break;
      }
      if (next.Palette.File == palette.File && next.Palette.IsoFile == palette.IsoFile)
        return next.Palette;
      palette = std::move(next.Palette);
    }
  }
  if (problem.empty())
    problem = outFile.string() + ": no palette of " + folder.string() +
              " maps the sprite so that the reader chooses that palette again";
  throw Error(problem + "; choose a palette file");
}

} // namespace

bool IsShpFileName(const fs::path &fileName) {
  const std::string extension = LowerExtension(fileName);
  return std::any_of(ExtensionTheaterTable.begin(), ExtensionTheaterTable.end(),
                     [&](const TPalExt &entry) { return extension == entry.Extension; });
}

TShpLayout ShpLayoutOfPalette(const fs::path &paletteFile) {
  std::string folder = paletteFile.parent_path().filename().string();
  std::transform(folder.begin(), folder.end(), folder.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  if (folder == GameFolderNames[static_cast<size_t>(TSHPGame::TiberianDawn)] ||
      folder == GameFolderNames[static_cast<size_t>(TSHPGame::RedAlert)])
    return TShpLayout::TiberianDawn;
  return TShpLayout::TiberianSun;
}

TShpLayout ShpExportLayout(const TShpExportOptions &options) {
  if (options.Layout)
    return *options.Layout;
  if (!options.PaletteFile.empty())
    return ShpLayoutOfPalette(options.PaletteFile);
  return TShpLayout::TiberianSun;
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
  ReadGamePalette(fileName, palette);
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
  result.Layout = ShpExportLayout(options);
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

  if (!options.PaletteFile.empty()) {
    result.Palette.File = options.PaletteFile;
    result.Palette.Colours = ReadExportPalette(options.PaletteFile);
    MapSprite(sprite, result.Palette, frames);
  } else {
    const fs::path folder = options.PaletteFolder.empty() ? DefaultPaletteFolder() : options.PaletteFolder;
    result.Palette = ChooseAndMap(sprite, result.Layout, frames, outFile, folder);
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
