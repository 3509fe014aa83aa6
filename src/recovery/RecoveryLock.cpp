#include "recovery/RecoveryLock.h"

#include "base/FileFaults.h"

#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace kq {

#ifdef _WIN32

struct TRecoveryLock::THandle {
  HANDLE File = INVALID_HANDLE_VALUE;
  ~THandle() {
    if (File != INVALID_HANDLE_VALUE)
      CloseHandle(File); // drops the lock with the handle
  }
};

namespace {
// The locked byte lies far past the text, so others can still read the process id.
constexpr DWORD kLockOffsetHigh = 1;
} // namespace

std::unique_ptr<TRecoveryLock> TRecoveryLock::TryAcquire(const std::filesystem::path &file, TResult *result,
                                                         std::error_code *error) {
  auto set = [result](TResult r) {
    if (result != nullptr)
      *result = r;
  };
  auto failed = [&](std::error_code why) {
    set(TResult::Failed);
    if (error != nullptr)
      *error = why;
    return nullptr;
  };
  if (const int e = InjectedFault(TFileStep::LockOpen, file))
    return failed({e, std::generic_category()});
  auto handle = std::make_unique<THandle>();
  handle->File = CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle->File == INVALID_HANDLE_VALUE)
    return failed({static_cast<int>(GetLastError()), std::system_category()});
  OVERLAPPED where{};
  where.OffsetHigh = kLockOffsetHigh;
  if (!LockFileEx(handle->File, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &where)) {
    const DWORD code = GetLastError();
    if (code != ERROR_LOCK_VIOLATION)
      return failed({static_cast<int>(code), std::system_category()});
    set(TResult::HeldElsewhere);
    return nullptr;
  }
  const std::string pid = std::to_string(GetCurrentProcessId()) + "\n";
  DWORD written = 0;
  SetFilePointer(handle->File, 0, nullptr, FILE_BEGIN);
  WriteFile(handle->File, pid.data(), static_cast<DWORD>(pid.size()), &written, nullptr);
  SetEndOfFile(handle->File);
  set(TResult::Acquired);
  return std::make_unique<TRecoveryLock>(std::move(handle));
}

#else

struct TRecoveryLock::THandle {
  int Fd = -1;
  ~THandle() {
    if (Fd >= 0)
      close(Fd); // drops the lock with the descriptor
  }
};

std::unique_ptr<TRecoveryLock> TRecoveryLock::TryAcquire(const std::filesystem::path &file, TResult *result,
                                                         std::error_code *error) {
  auto set = [result](TResult r) {
    if (result != nullptr)
      *result = r;
  };
  auto failed = [&](std::error_code why) {
    set(TResult::Failed);
    if (error != nullptr)
      *error = why;
    return nullptr;
  };
  if (const int e = InjectedFault(TFileStep::LockOpen, file))
    return failed({e, std::generic_category()});
  auto handle = std::make_unique<THandle>();
  // Close-on-exec: a program started from the editor must not keep the lock alive.
  handle->Fd = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (handle->Fd < 0)
    return failed({errno, std::generic_category()});
  // flock locks belong to the open file, so a second lock object of this very process
  // is refused too, just as another process is.
  if (flock(handle->Fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK)
      return failed({errno, std::generic_category()});
    set(TResult::HeldElsewhere);
    return nullptr;
  }
  const std::string pid = std::to_string(getpid()) + "\n";
  // The process id is information for people only; the lock is what counts.
  if (ftruncate(handle->Fd, 0) == 0) {
    const ssize_t written = pwrite(handle->Fd, pid.data(), pid.size(), 0);
    (void)written;
  }
  set(TResult::Acquired);
  return std::make_unique<TRecoveryLock>(std::move(handle));
}

#endif

TRecoveryLock::TRecoveryLock(std::unique_ptr<THandle> handle) : handle_(std::move(handle)) {}

TRecoveryLock::~TRecoveryLock() = default;

} // namespace kq
