#pragma once

#include <filesystem>

namespace kq {

// What the editor remembers of its views between runs: the playback rate, whether the
// onion skin is on and the checkerboard's shade. Kept in the program's settings file
// (an INI file).
struct TAnimationSettings {
  static constexpr int DefaultFps = 10;
  static constexpr int MinFps = 1;
  static constexpr int MaxFps = 60;

  int Fps = DefaultFps;
  bool OnionSkin = false;
  bool DarkChecker = false;

  // The stored settings; the defaults for a missing file or values out of range.
  static TAnimationSettings Load(const std::filesystem::path &file);
  // Writes them into file, keeping the file's other settings. Nothing for an empty path.
  void Save(const std::filesystem::path &file) const;
};

} // namespace kq
