#include "base/FileBatch.h"

#include "base/Error.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <system_error>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#endif

namespace kq {

namespace fs = std::filesystem;

namespace {

std::FILE *OpenNew(const fs::path &path) {
#ifdef _WIN32
  // The Windows C runtime ignores fopen's "x", and would truncate a file of that name.
  const int fd = _wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
  if (fd < 0)
    return nullptr;
  std::FILE *file = _fdopen(fd, "wb");
  if (file == nullptr)
    _close(fd);
  return file;
#else
  return std::fopen(path.c_str(), "wbx");
#endif
}

} // namespace

FileBatch::~FileBatch() {
  if (!committed_)
    RemoveTemps(0);
}

void FileBatch::RemoveTemps(size_t from) {
  for (size_t i = from; i < entries_.size(); ++i) {
    std::error_code ec;
    fs::remove(entries_[i].Temp, ec);
  }
}

void FileBatch::Add(const fs::path &target, std::span<const uint8_t> bytes) {
  if (committed_)
    throw Error(target, "cannot add a file to a batch that was already written");
  std::error_code ec;
  const fs::path folder = target.parent_path();
  if (!folder.empty()) {
    fs::create_directories(folder, ec);
    if (ec)
      throw Error(target, "cannot create the folder: " + ec.message());
  }
  if (fs::is_directory(target, ec))
    throw Error(target, "is a folder, not a file");

  // The entry is recorded before the file is opened so that the destructor removes a
  // half-written temporary file too.
  std::random_device rd;
  std::FILE *file = nullptr;
  for (int attempt = 0; attempt < 16 && file == nullptr; ++attempt) {
    fs::path temp = target;
    temp += ".tmp" + std::to_string(rd() % 1000000);
    file = OpenNew(temp);
    if (file != nullptr)
      entries_.push_back({std::move(temp), target});
    else if (errno != EEXIST)
      break;
  }
  if (file == nullptr)
    throw Error(target, std::string("cannot create a file in that folder: ") + std::strerror(errno));
  const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  const bool flushed = written && std::fflush(file) == 0;
  const bool closed = std::fclose(file) == 0;
  if (!written || !flushed || !closed)
    throw Error(target, std::string("cannot write: ") + std::strerror(errno) + " (no file was changed)");
}

void FileBatch::Commit() {
  if (committed_)
    return;
  committed_ = true;
  for (size_t i = 0; i < entries_.size(); ++i) {
    std::error_code ec;
    fs::rename(entries_[i].Temp, entries_[i].Target, ec);
    if (ec) {
      RemoveTemps(i);
      throw Error(entries_[i].Target, "cannot replace the file: " + ec.message() + " (" + std::to_string(i) +
                                          " of " + std::to_string(entries_.size()) +
                                          " files were already written)");
    }
  }
}

} // namespace kq
