#pragma once

#include <filesystem>
#include <memory>
#include <system_error>

namespace kq {

// An exclusive lock on a file that the operating system drops when its process ends,
// however it ends (a crash, a kill, a power cut), so a folder whose lock can be taken
// belongs to no running editor. The file also holds the owner's process id, for people
// looking at the folder; liveness is decided by the lock alone, since a process id may
// be reused by an unrelated program once its owner died.
class TRecoveryLock {
  struct THandle;

public:
  enum class TResult { Acquired, HeldElsewhere, Failed };

  // Takes the lock on file (created when missing). result says why nothing was returned:
  // another process (or another lock object of this one) holds it, or the file could
  // not be opened or locked (error then says why).
  static std::unique_ptr<TRecoveryLock>
  TryAcquire(const std::filesystem::path &file, TResult *result = nullptr, std::error_code *error = nullptr);

  // Made by TryAcquire only (THandle is private).
  explicit TRecoveryLock(std::unique_ptr<THandle> handle);
  ~TRecoveryLock();
  TRecoveryLock(const TRecoveryLock &) = delete;
  TRecoveryLock &operator=(const TRecoveryLock &) = delete;

private:
  std::unique_ptr<THandle> handle_;
};

} // namespace kq
