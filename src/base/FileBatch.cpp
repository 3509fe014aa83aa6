/*
 * Writes a set of files so that either they all replace their targets or none does. Start, Add and
 * Open give each target its own writer into a temporary file. Commit finishes every writer, then
 * renames each over its target, keeping a second name for any old file. When a replacement fails,
 * PutBack undoes the ones before it and the error tells which could not be put back. On success
 * the backups are removed and each folder involved is flushed. A batch commits once; Start refuses
 * after that.
 */
#include "base/FileBatch.h"

#include "base/Error.h"
#include "base/FileSync.h"
#include "base/TempFiles.h"

#include <set>
#include <string>
#include <system_error>

namespace kq {

namespace fs = std::filesystem;

FileBatch::FileBatch() = default;

FileBatch::~FileBatch() {
  // Writers that were not committed remove their temporary files themselves.
  entries_.clear();
}

// Stale temporary files are scanned once per folder and cached in stale_. Those left for this
// target's name are removed here, before its writer is made with TKeepStale.
AtomicFileWriter &FileBatch::Start(const fs::path &target) {
  if (committed_)
    throw Error(target, "cannot add a file to a batch that was already written");
  // A second writer for the same target would rename over the first, and its backup would then
  // hold the batch's own file, not the old one.
  if (!targets_.insert(target).second)
    throw Error(target, "is written twice in one set of files");
  const fs::path folder = target.parent_path();
  auto found = stale_.find(folder);
  if (found == stale_.end())
    found = stale_.emplace(folder, FindStaleTempFiles(folder)).first;
  const auto [first, last] = found->second.equal_range(target.filename());
  for (auto it = first; it != last; ++it) {
    std::error_code ec;
    fs::remove(it->second, ec);
  }
  Entry entry;
  entry.Writer = std::make_unique<AtomicFileWriter>(target, AtomicFileWriter::TKeepStale{});
  entries_.push_back(std::move(entry));
  return *entries_.back().Writer;
}

void FileBatch::Add(const fs::path &target, std::span<const uint8_t> bytes) {
  AtomicFileWriter &writer = Start(target);
  writer.write(bytes.data(), bytes.size());
  // Closed at once: a series may hold thousands of files.
  writer.finish();
}

AtomicFileWriter &FileBatch::Open(const fs::path &target) {
  return Start(target);
}

void FileBatch::Replace(Entry &entry) {
  AtomicFileWriter &writer = *entry.Writer;
  const fs::path &target = writer.target();
  std::error_code ec;
  // symlink_status counts a dangling symlink as existing, so it gets a backup too. A failed status
  // counts as not existing.
  entry.Existed = fs::exists(fs::symlink_status(target, ec));
  if (entry.Existed) {
    // A second name for the old file, to put it back should a later file fail.
    entry.Backup = TempFileName(target);
    // When the copy fails, the part already written is removed and this target is left untouched.
    if (const std::error_code kept = KeepCopy(target, entry.Backup)) {
      fs::remove(entry.Backup, ec);
      entry.Backup.clear();
      throw IoError(target, "cannot keep the old file to put it back if needed: " + kept.message());
    }
  }
  // The rename failed, so the target is still the old file and its backup is not needed.
  if (const std::error_code renamed = RenameOver(writer.temp_, target)) {
    if (!entry.Backup.empty())
      fs::remove(entry.Backup, ec);
    entry.Backup.clear();
    throw IoError(target, "cannot replace the file: " + renamed.message());
  }
  // Marks the writer committed, so that, as an uncommitted writer would, it does not remove the
  // temporary file that now carries the target's name.
  writer.committed_ = true;
  entry.Replaced = true;
}

// failed is the index of the entry that failed, so with failed = 3, entries 0 to 2 are undone: old
// files are renamed back from their backups and new ones are removed. A backup that could not be
// restored is kept and named in the message.
std::string FileBatch::PutBack(size_t failed) {
  if (failed == 0)
    return " (no file was changed)";
  std::string lost;
  std::set<fs::path> folders;
  for (size_t i = 0; i < failed; ++i) {
    Entry &entry = entries_[i];
    const fs::path &target = entry.Writer->target();
    folders.insert(target.parent_path());
    std::error_code ec;
    if (entry.Existed) {
      ec = RenameOver(entry.Backup, target);
      if (!ec)
        entry.Backup.clear();
    } else {
      fs::remove(target, ec);
    }
    if (ec) {
      // Appended piece by piece: GCC 12 at -O3 warns wrongly about "literal" + string.
      lost += '\n';
      lost += PathToUtf8(target);
      lost += " could not be put back (";
      lost += ec.message();
      lost += ')';
      if (!entry.Backup.empty()) {
        lost += "; its old version is ";
        lost += PathToUtf8(entry.Backup);
      }
    }
  }
  // The flush is best effort: an error is already on its way to the caller.
  for (const fs::path &folder : folders)
    (void)SyncFolder(folder);
  if (lost.empty())
    return " (the " + std::to_string(failed) + (failed == 1 ? " file" : " files") +
           " replaced before it were put back: no file was changed)";
  return "; of the files replaced before it," + lost;
}

void FileBatch::RemoveBackups() {
  for (Entry &entry : entries_) {
    if (entry.Backup.empty())
      continue;
    std::error_code ec;
    fs::remove(entry.Backup, ec);
    entry.Backup.clear();
  }
}

void FileBatch::Commit() {
  if (committed_)
    return;
  // Every file is complete and on the disk before the first one replaces anything.
  for (Entry &entry : entries_)
    entry.Writer->finish();
  // Set before any rename, so a failed Commit is not retried and the batch takes no more files.
  committed_ = true;
  for (size_t i = 0; i < entries_.size(); ++i) {
    try {
      Replace(entries_[i]);
    } catch (const Error &e) {
      // The failure comes back as an IoError with PutBack's account of what was restored appended.
      throw IoError(e.what() + PutBack(i));
    }
  }
  std::set<fs::path> folders;
  for (const Entry &entry : entries_)
    folders.insert(entry.Writer->target().parent_path());
  // Backups go before the folders are flushed. A flush that fails throws only after every file is
  // in place.
  RemoveBackups();
  for (const fs::path &folder : folders)
    if (const std::error_code ec = SyncFolder(folder))
      throw IoError(folder, "the files were written, but the folder cannot be flushed to the disk: " +
                                ec.message() + " (the new files may not survive a power cut)");
}

} // namespace kq
