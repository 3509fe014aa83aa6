#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace kq {

// Writes a set of files as one: each goes to a temporary file beside its target and
// only Commit() renames them into place, so a failure while the set is being written
// leaves every existing file as it was. Temporary files of a batch that was never
// committed are removed when it is destroyed. Missing folders are created.
class FileBatch {
public:
  FileBatch() = default;
  ~FileBatch();
  FileBatch(const FileBatch &) = delete;
  FileBatch &operator=(const FileBatch &) = delete;

  void Add(const std::filesystem::path &target, std::span<const uint8_t> bytes);
  // Renames every temporary file over its target, in the order they were added.
  void Commit();
  size_t size() const { return entries_.size(); }

private:
  struct Entry {
    std::filesystem::path Temp;
    std::filesystem::path Target;
  };
  void RemoveTemps(size_t from);
  std::vector<Entry> entries_;
  bool committed_ = false;
};

} // namespace kq
