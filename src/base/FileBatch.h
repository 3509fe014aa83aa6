#pragma once

#include "base/FileIO.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <vector>

namespace kq {

// Writes a set of files as one (a sprite with its palette, the files of an SHP import, a
// PNG series): each goes to a temporary file beside its target, and only Commit() puts
// them in place, once every one of them is written and flushed to the disk. A failure
// while the set is being written leaves every existing file as it was; a target that
// cannot be replaced during Commit() gets the files replaced before it put back, so the
// set is replaced whole or not at all. Temporary files of a batch that was never
// committed are removed when it is destroyed. Missing folders are created. Failures of
// the system throw kq::IoError naming the file.
class FileBatch {
public:
  FileBatch();
  ~FileBatch();
  FileBatch(const FileBatch &) = delete;
  FileBatch &operator=(const FileBatch &) = delete;

  // Writes bytes to the temporary file of target, flushed and closed at once.
  void Add(const std::filesystem::path &target, std::span<const uint8_t> bytes);
  // The temporary file of target, for output too large to assemble in memory; the caller
  // writes it, Commit() finishes it. Valid until the batch is destroyed.
  AtomicFileWriter &Open(const std::filesystem::path &target);
  // Replaces the targets, in the order they were added, then flushes their folders.
  void Commit();
  size_t size() const { return entries_.size(); }

private:
  struct Entry {
    std::unique_ptr<AtomicFileWriter> Writer;
    std::filesystem::path Backup; // the target's old file under a second name
    bool Existed = false;
    bool Replaced = false;
  };
  AtomicFileWriter &Start(const std::filesystem::path &target);
  void Replace(Entry &entry);
  std::string PutBack(size_t failed);
  void RemoveBackups();

  std::vector<Entry> entries_;
  std::set<std::filesystem::path> targets_;
  // Stale temporary files of each folder written to, found once per folder.
  std::map<std::filesystem::path, std::multimap<std::filesystem::path, std::filesystem::path>> stale_;
  bool committed_ = false;
};

} // namespace kq
