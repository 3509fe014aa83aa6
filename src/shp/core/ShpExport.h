#pragma once

// A sprite (and its shadow sprite) written as a game SHP file: the layout, the game
// palette, the mapping of the composite colours to palette indices and the file.
#include "colour/Palette16.h"
#include "raster/Image.h"
#include "shp/core/GamePalettes.h"
#include "shp/core/ShpWriter.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kq {

class TKQF;
struct TKQFFrame;

// The palette a file is mapped with.
struct TShpExportPalette {
  std::filesystem::path File;
  TTriplePalette Colours{};
  // Chosen from the palette folder by the reader's rules for the output; then also
  // what the reader will take the file for.
  bool Automatic = false;
  // The SHP file the reader chose this palette for, when it is that file's (the
  // defaults of an export); then Game, Kind and Theater are what it took that file for.
  std::filesystem::path ChosenFor;
  TSHPGame Game = TSHPGame::TiberianSun;
  TSHPPaletteKind Kind = TSHPPaletteKind::Unit;
  TSHPTheater Theater = TSHPTheater::Default;
  // The isometric palette the reader shows the fourth frame of an isometric building
  // with, when there is one; that frame is mapped with it.
  std::filesystem::path IsoFile;
  TTriplePalette IsoColours{};
};

// The SHP file whose layout and palette an export takes when they are not chosen: the
// file being replaced, or the one the sprite was imported from.
struct TShpExportDefaults {
  enum class TSource : uint8_t { None, ReplacedFile, FileBesideSprite };
  TSource Source = TSource::None;
  std::filesystem::path ShpFile;
  TShpLayout Layout = TShpLayout::TiberianSun;
  // The palette the reader chooses for ShpFile (read already); File is empty when it
  // finds none in the palette folder.
  TShpExportPalette Palette;
  // Why, in a few words: "out.shp is the file being replaced", "the sprite was
  // imported from unit.shp (unit.import lies beside it)"; empty without a file.
  std::string Why;
};

// The defaults of exporting spriteFile to outFile (a name IsShpFileName takes; the
// callers check it): when outFile exists and is an SHP file, the file being replaced,
// with the palette the reader chooses for it from paletteFolder; else an SHP file beside
// the sprite under its name (.shp or a theater's extension; where the SHP import wrote
// the sprite and its .import list); else none. Files that cannot be read as SHP files
// are passed over.
TShpExportDefaults FindShpExportDefaults(const std::filesystem::path &spriteFile,
                                         const std::filesystem::path &outFile,
                                         const std::filesystem::path &paletteFolder);

struct TShpExportOptions {
  // None: see ShpExportLayout.
  std::optional<TShpLayout> Layout;
  // A game palette (.pal) to map with. Empty: the palette of Defaults' file when the
  // layout is that file's, else the palette the reader chooses for the output's file
  // name, from PaletteFolder.
  std::filesystem::path PaletteFile;
  // Empty: the program's palette folder.
  std::filesystem::path PaletteFolder;
  // Tiberian Dawn / Red Alert layout: every frame a key frame, no Format40 deltas.
  bool KeyFramesOnly = false;
  TShpExportDefaults Defaults;
};

// The layout an export takes with these options: Layout when given; else Tiberian Sun
// / Red Alert 2 for one with shadows (the only layout that holds them); else that of a
// palette file in a game's folder; else that of the defaults' file. None when nothing
// tells it: the user must choose. fromDefaults, when given, says whether it is the
// defaults' layout.
std::optional<TShpLayout> ShpExportLayout(const TShpExportOptions &options, bool withShadows,
                                          bool *fromDefaults = nullptr);
// The layout that goes with a palette file: that of the game whose palette folder
// (TD, RA1: Tiberian Dawn / Red Alert; TS, RA2: Tiberian Sun / Red Alert 2; in any
// case) holds it; none for a palette elsewhere.
std::optional<TShpLayout> ShpLayoutOfPalette(const std::filesystem::path &paletteFile);

// An export worked out in full, ready to be written.
struct TShpExport {
  TShpLayout Layout = TShpLayout::TiberianSun;
  TShpExportPalette Palette;
  int Width = 0;
  int Height = 0;
  int Frames = 0;       // the sprite's; the shadow frames follow them in the file
  int ShadowFrames = 0; // 0 without a shadow sprite
  std::vector<uint8_t> Bytes;
};

// A name an SHP file can have: .shp or a theater's extension (.tem, .sno, .urb, .lun,
// .des, .ubn, .int, .win), in any case. The reader's theater rule itself compares the
// extension case included.
bool IsShpFileName(const std::filesystem::path &fileName);

// A .pal file as the reader converts it. Unlike the reader, which keeps its previous
// colours where a file is short, this refuses a missing file or one of any size but
// 768 bytes (kq::Error naming it and its size): an export must not map to colours
// nobody chose.
TTriplePalette ReadExportPalette(const std::filesystem::path &fileName);

// Maps the composite of every frame to palette indices: alpha below 128 is index 0,
// side-colour pixels take 16..31, other opaque pixels 1..15 and 32..255 (see
// TShpColourMap). With a shadow sprite its frames follow as the file's second half,
// every pixel with non-zero alpha as index 1 (shadow files hold alpha 127), centred on
// the sprite's canvas as the import centres them. Neither sprite is changed. Throws
// kq::Error, before anything is written: no layout (ShpExportLayout), a canvas or
// frame count the layout cannot hold, a shadow sprite in the Tiberian Dawn / Red Alert
// layout, of another frame count or with shadow pixels off the sprite's canvas, a
// missing or short palette, no palette in the folder for the output. Each palette file
// is read once.
TShpExport PrepareShpExport(const TKQF &sprite, const TKQF *shadows, const std::filesystem::path &outFile,
                            const TShpExportOptions &options, const TShpWriteProgress &progress = {});

// Writes the prepared bytes: a temporary file beside outFile replaces it only once it
// was written in full, so a failure leaves an existing file as it was.
void WriteShpExport(const TShpExport &prepared, const std::filesystem::path &outFile);

// The composite of a frame as the editor builds it (layer 1, then every visible layer
// painted over where its alpha is non-zero), without touching the frame: a frame of
// one layer gives that layer's planes, any other is built in the scratch planes.
struct TCompositeView {
  const uint16_t *Colours = nullptr;
  const uint8_t *Alpha = nullptr;
};
TCompositeView FrameComposite(const TKQF &sprite, const TKQFFrame &frame, std::vector<uint16_t> &colours,
                              std::vector<uint8_t> &alpha);

// Frame index of the sprite as the editor composes it (colours widened, its alpha).
Image SpriteFramePicture(const TKQF &sprite, int index);
// Frame index of the prepared file as the reader shows it with the export's palette
// (transparent where the index is 0). Throws kq::Error for a frame it does not hold.
Image ExportedFramePicture(const TShpExport &prepared, int index);

} // namespace kq
