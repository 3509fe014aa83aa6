/*
 * Wraps the platform calls that a durable save needs: an exclusive create, a flush of a file or of
 * a folder to the disk, a rename that replaces its target, and a further name for an existing
 * file. Each asks InjectedFault first and reports failure as a return value (an error_code, or a
 * null stream with errno set) instead of throwing, with separate Windows and POSIX branches.
 */
#include "base/FileSync.h"

#include "base/FileFaults.h"

#include <cerrno>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace kq {

namespace fs = std::filesystem;

namespace {

std::error_code Errno(int e) {
  return {e, std::generic_category()};
}

} // namespace

std::FILE *CreateNewFile(const fs::path &path) {
  if (const int e = InjectedFault(TFileStep::Create, path)) {
    errno = e;
    return nullptr;
  }
#ifdef _WIN32
  // The Windows C runtime ignores fopen's "x" and would truncate a file of that name.
  const int fd = _wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
  if (fd < 0)
    return nullptr;
  // If no stream can be made from the descriptor, nothing else owns it, so it is closed here.
  std::FILE *file = _fdopen(fd, "wb");
  if (file == nullptr)
    _close(fd);
  return file;
#else
  // The "x" mode makes fopen fail with EEXIST when the name exists, which the writer's retry loop
  // depends on.
  return std::fopen(path.c_str(), "wbx");
#endif
}

std::error_code SyncFile(std::FILE *f, const fs::path &path) {
  if (const int e = InjectedFault(TFileStep::Sync, path))
    return Errno(e);
#ifdef _WIN32
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(f)));
  if (handle == INVALID_HANDLE_VALUE || !FlushFileBuffers(handle))
    return {static_cast<int>(GetLastError()), std::system_category()};
#else
  if (fsync(fileno(f)) != 0)
    return Errno(errno);
#endif
  return {};
}

std::error_code SyncFolder(const fs::path &folder) {
  if (const int e = InjectedFault(TFileStep::SyncFolder, folder))
    return Errno(e);
#ifdef _WIN32
  (void)folder;
  return {};
#else
  // An empty folder comes from a target given without one and means the current folder.
  const fs::path where = folder.empty() ? fs::path(".") : folder;
  const int fd = open(where.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0)
    return Errno(errno);
  std::error_code result;
  // EINVAL: the file system does not flush folders; nothing more can be done.
  if (fsync(fd) != 0 && errno != EINVAL && errno != ENOTSUP)
    result = Errno(errno);
  close(fd);
  return result;
#endif
}

std::error_code RenameOver(const fs::path &from, const fs::path &to) {
  // The fault is keyed to the destination, the path tests know.
  if (const int e = InjectedFault(TFileStep::Rename, to))
    return Errno(e);
#ifdef _WIN32
  if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return {static_cast<int>(GetLastError()), std::system_category()};
  return {};
#else
  std::error_code ec;
  fs::rename(from, to, ec);
  return ec;
#endif
}

std::error_code KeepCopy(const fs::path &existing, const fs::path &copy) {
  if (const int e = InjectedFault(TFileStep::Link, existing))
    return Errno(e);
  std::error_code ec;
  // A hard link costs no copying and shares the blocks already on the disk.
  fs::create_hard_link(existing, copy, ec);
  if (!ec)
    return {};
  ec.clear();
  // With copy_options::none the copy fails rather than overwrite an existing file of that name.
  fs::copy_file(existing, copy, fs::copy_options::none, ec);
  if (ec)
    return ec;
#ifdef _WIN32
  std::FILE *f = _wfopen(copy.c_str(), L"r+b");
#else
  std::FILE *f = std::fopen(copy.c_str(), "r+b");
#endif
  if (f == nullptr)
    return Errno(errno);
  // A copy, unlike a link, has blocks of its own that must reach the disk too.
  ec = SyncFile(f, copy);
  std::fclose(f);
  return ec;
}

} // namespace kq
