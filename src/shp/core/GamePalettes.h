#pragma once

#include "colour/Palette16.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace kq {

class FileReader;

// The game an SHP file belongs to; also the index of its palette subfolder.
enum class TSHPGame : uint8_t { TiberianDawn = 0, RedAlert = 1, TiberianSun = 2, RedAlert2 = 3 };
inline constexpr int SHPGameCount = 4;

enum class TSHPPaletteKind : uint8_t {
  Animation = 0,
  Building = 1,
  BuildingIsoSnow = 2,
  BuildingIsoTemperate = 3,
  BuildingIsoUrban = 4,
  Cameo = 5,
  Unit = 6,
};
inline constexpr int SHPPaletteKindCount = 7;

// The theater named by the file's extension.
enum class TSHPTheater : uint8_t {
  Default = 0,
  Temperate = 1,
  Snow = 2,
  Urban = 3,
  Lunar = 4,
  Desert = 5,
  NewUrban = 6,
  Interior = 7,
  Winter = 8,
};
inline constexpr int SHPTheaterCount = 9;

// Display names, in the order of the enumerations.
inline constexpr std::array<std::string_view, SHPGameCount> SHPGameNames = {"Tiberian Dawn", "Red Alert",
                                                                            "Tiberian Sun", "Red Alert 2"};
inline constexpr std::array<std::string_view, SHPPaletteKindCount> SHPPaletteKindNames = {
    "Animation", "Building", "Building (IsoSnow)", "Building (IsoTemperate)", "Building (IsoUrban)",
    "Cameo",     "Unit"};
inline constexpr std::array<std::string_view, SHPTheaterCount> SHPTheaterNames = {
    "Default", "Temperate", "Snow", "Urban", "Lunar", "Desert", "New Urban", "Interior", "Winter"};

// Palette subfolder of each game inside the palette folder.
inline constexpr std::array<std::string_view, SHPGameCount> GameFolderNames = {"TD", "RA1", "TS", "RA2"};

struct TPalExt {
  std::string_view Extension; // with its dot, compared case included
  TSHPTheater Theater;
};

inline constexpr std::array<TPalExt, 9> ExtensionTheaterTable = {{
    {".shp", TSHPTheater::Default},
    {".tem", TSHPTheater::Temperate},
    {".sno", TSHPTheater::Snow},
    {".urb", TSHPTheater::Urban},
    {".lun", TSHPTheater::Lunar},
    {".des", TSHPTheater::Desert},
    {".ubn", TSHPTheater::NewUrban},
    {".int", TSHPTheater::Interior},
    {".win", TSHPTheater::Winter},
}};

// Palette file names without ".pal"; an empty entry means "no palette of its own".
inline constexpr std::array<std::array<std::string_view, SHPPaletteKindCount>, SHPGameCount>
    KindPaletteTable = {{
        {"", "", "", "", "", "", "temperat"},
        {"temperat", "temperat", "", "", "", "temperat", "temperat"},
        {"anim", "unittem", "", "", "", "cameo", "unittem"},
        {"anim", "unittem", "", "", "", "cameo", "unittem"},
    }};

inline constexpr std::array<std::array<std::string_view, SHPTheaterCount>, SHPGameCount> TheaterPaletteTable =
    {{
        {"", "temperat", "", "", "", "desert", "", "", "winter"},
        {"", "temperat", "snow", "", "", "", "", "interior", ""},
        {"", "isotem", "isosno", "", "", "", "", "", ""},
        {"", "isotem", "isosno", "isourb", "isolun", "isodes", "isourn", "", ""},
    }};

// Theater of a file name's extension: exact comparison, first match, else Default.
TSHPTheater TheaterFromExtension(const std::filesystem::path &fileName);

// The program's palette folder ("palette" beside the executable or in the user's data).
std::filesystem::path DefaultPaletteFolder();

// Folder + game subfolder + name + ".pal". The folder may end in "/" or "\" or
// neither; "/" is the separator used.
std::filesystem::path GamePalettePath(const std::filesystem::path &folder, TSHPGame game,
                                      std::string_view name);

// The .pal file the reader chooses for a file of this game, kind and theater from
// folder: the theater's palette, else the kind's, else the unit palette, falling back
// to the game's unittem.pal when the file chosen is not there; empty when that is
// missing too. exists tells whether a file is there.
std::filesystem::path ChooseGamePaletteFile(const std::filesystem::path &folder, TSHPGame game,
                                            TSHPPaletteKind kind, TSHPTheater theater,
                                            const std::function<bool(const std::filesystem::path &)> &exists);

// Reads a 6-bit .pal file (red, green, blue per entry) into palette as blue, green,
// red with each value times 4 (kept to 8 bits). Only whole entries the file holds
// are replaced; the rest keep their colours. Throws kq::Error when it cannot be read.
void ReadGamePalette(const std::filesystem::path &fileName, TTriplePalette &palette);
// The same from a file opened already, from its present position.
void ReadGamePalette(FileReader &reader, TTriplePalette &palette);

} // namespace kq
