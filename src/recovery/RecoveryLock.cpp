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

namespace {

// What each system gives for the three steps of taking a lock: open (or create) the
// file, lock it without waiting, write the owner's process id into it.
#ifdef _WIN32

using TNativeFile = HANDLE;
const TNativeFile kNoFile = INVALID_HANDLE_VALUE;

// The locked byte lies far past the text, so others can still read the process id.
constexpr DWORD kLockOffsetHigh = 1;

std::error_code LastError() {
  return {static_cast<int>(GetLastError()), std::system_category()};
}

void CloseNative(TNativeFile file) {
  CloseHandle(file); // drops the lock with the handle
}

std::error_code OpenNative(const std::filesystem::path &file, TNativeFile &out) {
  out = CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                    FILE_ATTRIBUTE_NORMAL, nullptr);
  return out == kNoFile ? LastError() : std::error_code();
}

std::error_code LockNative(TNativeFile file, bool &heldElsewhere) {
  OVERLAPPED where{};
  where.OffsetHigh = kLockOffsetHigh;
  if (LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &where))
    return {};
  const DWORD code = GetLastError();
  heldElsewhere = code == ERROR_LOCK_VIOLATION;
  return heldElsewhere ? std::error_code() : std::error_code(static_cast<int>(code), std::system_category());
}

void WriteOwner(TNativeFile file) {
  const std::string pid = std::to_string(GetCurrentProcessId()) + "\n";
  DWORD written = 0;
  SetFilePointer(file, 0, nullptr, FILE_BEGIN);
  WriteFile(file, pid.data(), static_cast<DWORD>(pid.size()), &written, nullptr);
  SetEndOfFile(file);
}

#else

using TNativeFile = int;
constexpr TNativeFile kNoFile = -1;

void CloseNative(TNativeFile file) {
  close(file); // drops the lock with the descriptor
}

std::error_code OpenNative(const std::filesystem::path &file, TNativeFile &out) {
  // Close-on-exec: a program started from the editor must not keep the lock alive.
  out = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  return out == kNoFile ? std::error_code(errno, std::generic_category()) : std::error_code();
}

std::error_code LockNative(TNativeFile file, bool &heldElsewhere) {
  // flock locks belong to the open file, so a second lock object of this very process
  // is refused too, just as another process is.
  if (flock(file, LOCK_EX | LOCK_NB) == 0)
    return {};
  heldElsewhere = errno == EWOULDBLOCK;
  return heldElsewhere ? std::error_code() : std::error_code(errno, std::generic_category());
}

void WriteOwner(TNativeFile file) {
  const std::string pid = std::to_string(getpid()) + "\n";
  if (ftruncate(file, 0) == 0) {
    const ssize_t written = pwrite(file, pid.data(), pid.size(), 0);
    (void)written;
  }
}

#endif

} // namespace

struct TRecoveryLock::THandle {
  TNativeFile File = kNoFile;
  ~THandle() {
    if (File != kNoFile)
      CloseNative(File);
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
  if (const std::error_code e = OpenNative(file, handle->File))
    return failed(e);
  bool heldElsewhere = false;
  if (const std::error_code e = LockNative(handle->File, heldElsewhere))
    return failed(e);
  if (heldElsewhere) {
    set(TResult::HeldElsewhere);
    return nullptr;
  }
  // The process id is information for people only; the lock is what counts.
  WriteOwner(handle->File);
  set(TResult::Acquired);
  return std::make_unique<TRecoveryLock>(std::move(handle));
}

TRecoveryLock::TRecoveryLock(std::unique_ptr<THandle> handle) : handle_(std::move(handle)) {}

TRecoveryLock::~TRecoveryLock() = default;

} // namespace kq
