#pragma once

#include "raster/Image.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace kq {

// One level background: the file name without its extension and the loaded picture.
struct TBackgroundPicture {
  std::string Name;
  Image Picture;
};

// Loads one picture file; throws kq::Error when it cannot be read.
using TPictureLoader = std::function<Image(const std::filesystem::path &)>;

struct TBackgroundScan {
  std::vector<TBackgroundPicture> Pictures;
  // Files that matched but could not be loaded, with the reason: they get no menu item.
  std::vector<std::string> Skipped;
};

// The "*.png" files (extension in any letter case) of each folder in turn, each
// folder's files sorted by name; a folder named twice or missing adds nothing.
std::vector<std::filesystem::path> ListBackgroundFiles(const std::vector<std::filesystem::path> &folders);

// Loads every listed file; unreadable ones are skipped so that menu positions and
// pictures stay in step.
TBackgroundScan ScanBackgroundFiles(const std::vector<std::filesystem::path> &files,
                                    const TPictureLoader &load);

// The level background tile: 64 x 64, opaque.
constexpr int LevelBackgroundSize = 64;
// Its content before any picture was chosen: a plain mid grey, so that an empty
// background folder still shows that the level background is switched on.
Image BlankLevelBackground();

} // namespace kq
