/*
 * Collects level background pictures. The PNG files of the background folders are listed in a
 * fixed order, loaded through a caller-given loader into named pictures, and the unreadable ones
 * are recorded with their reasons; a grey tile stands in before any picture is chosen.
 */
#include "editor/core/Backgrounds.h"

#include "base/FileIO.h"
#include "base/PathText.h"

#include <algorithm>
#include <exception>
#include <system_error>

namespace kq {

namespace fs = std::filesystem;

std::vector<fs::path> ListBackgroundFiles(const std::vector<fs::path> &folders) {
  std::vector<fs::path> result;
  std::vector<fs::path> seen;
  for (const fs::path &folder : folders) {
    std::error_code ec;
    if (folder.empty() || !fs::is_directory(folder, ec))
      continue;
    // Folders are compared in canonical form, so two spellings of one folder list its files only
    // once.
    const fs::path canonical = fs::weakly_canonical(folder, ec);
    if (std::find(seen.begin(), seen.end(), canonical) != seen.end())
      continue;
    seen.push_back(canonical);
    std::vector<fs::path> files;
    // An iteration error ends this folder's listing and keeps the files found so far.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      std::error_code fileEc;
      if (LowerExtension(it->path()) == ".png" && !it->is_directory(fileEc))
        files.push_back(it->path());
    }
    // Each folder is sorted on its own: folder order comes first, and the list is the same on
    // every run.
    std::sort(files.begin(), files.end());
    result.insert(result.end(), files.begin(), files.end());
  }
  return result;
}

TBackgroundScan ScanBackgroundFiles(const std::vector<fs::path> &files, const TPictureLoader &load) {
  TBackgroundScan scan;
  for (const fs::path &file : files) {
    try {
      // The name is the stem: sand.png gives "sand".
      scan.Pictures.push_back({PathToUtf8(file.stem()), load(file)});
    } catch (const std::exception &e) {
      scan.Skipped.push_back(e.what());
    }
  }
  return scan;
}

Image BlankLevelBackground() {
  return Image(LevelBackgroundSize, LevelBackgroundSize, MakeARGB(255, 128, 128, 128));
}

} // namespace kq
