#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kqtest {

// A fresh folder under the system temp folder, removed with everything in it.
class TempDir {
public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir &) = delete;
  TempDir &operator=(const TempDir &) = delete;
  const std::filesystem::path &path() const { return path_; }
  std::filesystem::path operator/(const std::filesystem::path &name) const { return path_ / name; }

private:
  std::filesystem::path path_;
};

std::vector<uint8_t> ReadAll(const std::filesystem::path &path);
void WriteAll(const std::filesystem::path &path, const std::vector<uint8_t> &bytes);

// Folder of the real game data, or empty when it is not there.
std::filesystem::path CorpusDir();

} // namespace kqtest
