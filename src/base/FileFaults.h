#pragma once

#include <filesystem>
#include <functional>

namespace kq {

// The steps of the file layer at which a test can make the system fail. A real disk
// cannot be made to fail a rename, an fsync or a lock at will (and tests run as root,
// where permissions do not stop anything), so these steps ask the one hook below first.
enum class TFileStep {
  Create,     // a temporary file beside a target
  Write,      // bytes into a temporary file
  Sync,       // a file's contents down to the disk (fsync / FlushFileBuffers)
  Rename,     // a finished file over its target
  Link,       // a second name for an existing file, to put it back later
  SyncFolder, // a folder's new names down to the disk
  Open,       // a file for reading
  Read,       // bytes from a file (ENOMEM: the memory to hold them is missing)
  List,       // the names in a folder
  LockOpen,   // a lock file
};

// Test-only: while one lives, every step of the file layer first calls fault with the
// step and the path it acts on; a non-zero result is the errno the step then fails with.
// The function may be called from any thread (recovery copies are written on their own)
// and must not outlive the scope. One scope at a time.
class TFileFaultScope {
public:
  using TFault = std::function<int(TFileStep step, const std::filesystem::path &path)>;
  explicit TFileFaultScope(TFault fault);
  ~TFileFaultScope();
  TFileFaultScope(const TFileFaultScope &) = delete;
  TFileFaultScope &operator=(const TFileFaultScope &) = delete;

private:
  TFault fault_;
};

// 0, or the errno that a test's fault gives this step. Costs one atomic load otherwise.
int InjectedFault(TFileStep step, const std::filesystem::path &path);

} // namespace kq
