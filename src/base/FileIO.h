#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace kq {

// Reads a whole file. Refuses files larger than maxBytes before allocating.
std::vector<uint8_t> ReadFileBytes(const std::filesystem::path &path, uint64_t maxBytes = uint64_t{1} << 31);

// Sequential reads of a file with a known size; every short read is an error that
// names the file and the part that was being read.
class FileReader {
public:
  explicit FileReader(const std::filesystem::path &path);
  // Reads from bytes held in memory (fuzzers, previews); path only names them in errors.
  FileReader(const uint8_t *data, size_t size, std::filesystem::path name);
  ~FileReader();
  FileReader(const FileReader &) = delete;
  FileReader &operator=(const FileReader &) = delete;

  uint64_t size() const { return size_; }
  uint64_t pos() const { return pos_; }
  uint64_t remaining() const { return size_ - pos_; }
  const std::filesystem::path &path() const { return path_; }

  void read(void *dst, size_t n, const char *what);
  void seek(uint64_t pos);
  void skip(uint64_t n) { seek(pos_ + n); }

private:
  std::filesystem::path path_;
  std::FILE *file_ = nullptr;
  const uint8_t *memory_ = nullptr;
  uint64_t size_ = 0;
  uint64_t pos_ = 0;
};

// Writes a file so that a failure never destroys the old one: everything goes to a
// temporary file beside the target (named for its writer, see TempFiles.h), which
// replaces the target only once it was written, flushed to the disk and closed without
// error; the folder is flushed after the rename, so a save that returned survives a power
// cut. Missing folders are created, and temporary files that killed writers left for the
// same target are removed. If commit() is never reached (an exception), the temporary
// file is removed. Failures of the system throw kq::IoError.
class AtomicFileWriter {
public:
  explicit AtomicFileWriter(std::filesystem::path target);
  ~AtomicFileWriter();
  AtomicFileWriter(const AtomicFileWriter &) = delete;
  AtomicFileWriter &operator=(const AtomicFileWriter &) = delete;

  // For FileBatch, which removes stale temporary files once per folder.
  class TKeepStale {
    TKeepStale() = default;
    friend class FileBatch;
  };
  AtomicFileWriter(std::filesystem::path target, TKeepStale);

  void write(const void *data, size_t n);
  void write(const std::string &bytes) { write(bytes.data(), bytes.size()); }
  // Writes at an offset of the new file; a gap left before it reads as zeros.
  void writeAt(uint64_t offset, const void *data, size_t n);
  // Flushes the new file to the disk and closes it; the target is not touched yet.
  void finish();
  // finish(), then the new file replaces the target and the folder is flushed.
  void commit();
  const std::filesystem::path &target() const { return target_; }

private:
  friend class FileBatch;
  void open();
  [[noreturn]] void fail(const std::string &what, const std::string &reason);
  std::filesystem::path target_;
  std::filesystem::path temp_;
  std::FILE *file_ = nullptr;
  std::unique_ptr<char[]> buffer_;
  uint64_t pos_ = 0;
  bool finished_ = false;
  bool committed_ = false;
};

// One-call form of AtomicFileWriter for output assembled in memory.
void WriteFileAtomic(const std::filesystem::path &target, const void *data, size_t n);
inline void WriteFileAtomic(const std::filesystem::path &target, const std::string &bytes) {
  WriteFileAtomic(target, bytes.data(), bytes.size());
}

// Lower-case extension including the dot ("" when there is none), as every
// format decision of the program compares it: everything from the last dot of the
// file name on, also for a name that starts with it (".kqf" is a .kqf file).
std::string LowerExtension(const std::filesystem::path &path);
// The path with its extension (as LowerExtension finds it) replaced by newExt, which
// is appended as given: ".p16" gives hero.p16, "0000.png" gives hero0000.png.
std::filesystem::path ChangeExtension(const std::filesystem::path &path, const std::string &newExt);

// Whether path names a regular file (links followed); a path that cannot be examined
// names none. A folder of that name is no file: std::filesystem::exists would pass it.
bool FileExists(const std::filesystem::path &path);

} // namespace kq
